/*
 * Draws and caches the 32×32 badges shown for format and device tags. ProfileIcon looks a tag up
 * in kStyles and falls back to kUnknown. draw paints the style's glyph in the upper part through
 * drawGlyph, then a rounded strip in the style's colour that holds its label in the largest bold
 * size that fits. Each pixmap is kept in a cache keyed by the tag text, so a tag is painted at
 * most once, unknown tags included.
 */
#include "profiles/ui/ProfileIcon.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace {

// The picture kinds. Each Hd variant keeps its base shape but fills the frame or disc with the
// full style colour instead of its light tint, and stamps "HD" on it.
enum class Glyph {
    Film, HdFilm, Note, Disc, HdDisc, Camera, Phone, Player, Nano, Tablet, Tv, Console,
    Handheld, DualScreen, Pda, Web
};

// name is matched exactly against the tag passed to ProfileIcon, and label is the strip text.
// colour is an 0xRRGGBB value; QColor::fromRgb ignores its alpha byte, so the colour is opaque.
struct Style {
    const char* name;
    const char* label;
    QRgb colour;
    Glyph glyph;
};

// One badge per format or device tag: what kind of target it is (the picture) and which one
// (colour and label).
const Style kStyles[] = {
    {"ICON3GP", "3GP", 0x16a085, Glyph::Film},
    {"ICON3GP2", "3G2", 0x0e6655, Glyph::Film},
    {"ICONAAC", "AAC", 0xd35400, Glyph::Note},
    {"ICONAC3", "AC3", 0x34495e, Glyph::Note},
    {"ICONAIFF", "AIFF", 0x707b7c, Glyph::Note},
    {"ICONANDROIDPHONE", "ANDR", 0x5f9e2f, Glyph::Phone},
    {"ICONAPE", "APE", 0x8e6c3a, Glyph::Note},
    {"ICONAPPLETV", "ATV", 0x4d4d4d, Glyph::Tv},
    {"ICONARCHOS", "ARC", 0xb03a2e, Glyph::Tablet},
    {"ICONASF", "ASF", 0x2a8bc4, Glyph::Film},
    {"ICONAV", "AV", 0x7f8c8d, Glyph::Film},
    {"ICONAVI", "AVI", 0x7b3fa0, Glyph::Film},
    {"ICONBLACKBERRY", "BB", 0x222222, Glyph::Pda},
    {"ICONDELL", "DELL", 0x0076ce, Glyph::Tablet},
    {"ICONDROID", "DRD", 0xc0392b, Glyph::Phone},
    {"ICONDV", "DV", 0x566573, Glyph::Camera},
    {"ICONF4V", "F4V", 0xa93226, Glyph::Film},
    {"ICONFLAC", "FLAC", 0x229954, Glyph::Note},
    {"ICONFLV", "FLV", 0xe74c3c, Glyph::Film},
    {"ICONGPHONE", "G1", 0x5d6d7e, Glyph::Phone},
    {"ICONHDASF", "ASF", 0x2a8bc4, Glyph::HdFilm},
    {"ICONHDAVI", "AVI", 0x7b3fa0, Glyph::HdFilm},
    {"ICONHDMOV", "MOV", 0x5b5ea6, Glyph::HdFilm},
    {"ICONHDMP4", "MP4", 0x2d7dd2, Glyph::HdFilm},
    {"ICONHDMPG", "MPG", 0x4b7f1b, Glyph::HdFilm},
    {"ICONHDTS", "TS", 0x2c3e50, Glyph::HdFilm},
    {"ICONHDVOB", "VOB", 0x8e44ad, Glyph::HdDisc},
    {"ICONHDWMV", "WMV", 0x1f6fb2, Glyph::HdFilm},
    {"ICONHP", "HP", 0x0096d6, Glyph::Pda},
    {"ICONHTCG2MAGIC", "G2", 0x7d8a4b, Glyph::Phone},
    {"ICONHTCHERO", "HERO", 0x7d6608, Glyph::Phone},
    {"ICONHTCTATTOO", "TAT", 0xa04000, Glyph::Phone},
    {"ICONI7500", "7500", 0x1428a0, Glyph::Phone},
    {"ICONIPAD", "iPad", 0x3d3d3d, Glyph::Tablet},
    {"ICONIPHONE", "iPh", 0x1c1c1c, Glyph::Phone},
    {"ICONIPODCLASSIC", "CLS", 0x808b96, Glyph::Player},
    {"ICONIPODNANO", "nano", 0xd63384, Glyph::Nano},
    {"ICONIPODNANOD", "nano", 0x0984e3, Glyph::Nano},
    {"ICONIPODTOUCH", "TCH", 0x2f3640, Glyph::Phone},
    {"ICONIPODTOUCHB", "TCH", 0x6c5ce7, Glyph::Phone},
    {"ICONIPODVIDEO", "iPod", 0x34495e, Glyph::Player},
    {"ICONIRIVER", "iRV", 0xe67e22, Glyph::Player},
    {"ICONM4A", "M4A", 0x9b59b6, Glyph::Note},
    {"ICONM4V", "M4V", 0x3274a8, Glyph::Film},
    {"ICONMKA", "MKA", 0x2e8b57, Glyph::Note},
    {"ICONMKV", "MKV", 0x3f8f3f, Glyph::Film},
    {"ICONMOBILEPHONE", "MOB", 0x16a085, Glyph::Phone},
    {"ICONMOTOROLA", "MOTO", 0x1b4f72, Glyph::Phone},
    {"ICONMOTOROLACLIQ", "CLIQ", 0x117864, Glyph::Phone},
    {"ICONMOV", "MOV", 0x5b5ea6, Glyph::Film},
    {"ICONMP3", "MP3", 0xe67e22, Glyph::Note},
    {"ICONMP4", "MP4", 0x2d7dd2, Glyph::Film},
    {"ICONMPEG1", "MPG1", 0x6b8e23, Glyph::Film},
    {"ICONMPEG2", "MPG2", 0x3d6b14, Glyph::Film},
    {"ICONMYTOUCH3G", "MT3G", 0x6c3483, Glyph::Phone},
    {"ICONNDS", "DS", 0x566573, Glyph::DualScreen},
    {"ICONNEXUS", "NXS", 0x4a235a, Glyph::Phone},
    {"ICONNOKIA", "NOK", 0x124191, Glyph::Phone},
    {"ICONOGG", "OGG", 0xc27c0e, Glyph::Note},
    {"ICONPALM", "PALM", 0x5d4037, Glyph::Phone},
    {"ICONPOCKETPC", "PPC", 0x2874a6, Glyph::Pda},
    {"ICONPS3", "PS3", 0x1a1a1a, Glyph::Console},
    {"ICONPSP", "PSP", 0x2c3e50, Glyph::Handheld},
    {"ICONSWF", "SWF", 0xb03a2e, Glyph::Film},
    {"ICONVOB", "VOB", 0x8e44ad, Glyph::Disc},
    {"ICONWALKMAN", "WALK", 0xb7950b, Glyph::Player},
    {"ICONWAV", "WAV", 0x2980b9, Glyph::Note},
    {"ICONWMA", "WMA", 0x1a5276, Glyph::Note},
    {"ICONWMV", "WMV", 0x1f6fb2, Glyph::Film},
    {"ICONXBOX", "XBOX", 0x107c10, Glyph::Console},
    {"ICONYTB", "TUBE", 0xe62117, Glyph::Web},
    {"ICONZEN", "ZEN", 0x922b21, Glyph::Player},
    {"ICONZUNE", "ZUNE", 0x6e2c00, Glyph::Player},
};

// The style for any tag not in kStyles: a grey film badge labelled "?". Only kStyles is searched,
// so its own name is never compared.
const Style kUnknown{"", "?", 0x95a5a6, Glyph::Film};

// The dark body colour shared by the film and device shapes.
const QColor kBody(0x37, 0x41, 0x4b);

// Writes "HD" in 7-pixel bold yellow, centred in r, then sets the pen back to none because
// drawGlyph fills every shape without an outline. The font stays set, and draw sets its own font
// before the label.
void hdMark(QPainter& p, const QRectF& r)
{
    QFont f;
    f.setStyleHint(QFont::SansSerif);
    f.setBold(true);
    f.setPixelSize(7);
    p.setFont(f);
    p.setPen(QColor(0xff, 0xd7, 0x00));
    p.drawText(r, Qt::AlignCenter, QStringLiteral("HD"));
    p.setPen(Qt::NoPen);
}

void drawGlyph(QPainter& p, Glyph g, const QColor& colour)
{
    // tint is the style colour lightened to 170 % and is used for screens and frames; the full
    // colour marks HD variants and small accents.
    const QColor tint = colour.lighter(170);
    p.setPen(Qt::NoPen);
    // Every shape stays between y 0 and 18.5 in the 32×32 canvas, above the label strip that draw
    // puts at 19.5.
    switch (g) {
    case Glyph::Film:
    case Glyph::HdFilm: {
        p.setBrush(kBody);
        p.drawRoundedRect(QRectF(3, 1, 26, 16), 2, 2);
        p.setBrush(Qt::white);
        // Four sprocket holes along each of the top and bottom edges of the film body.
        for (int x : {5, 11, 17, 23}) {
            p.drawRect(QRectF(x + 0.5, 2.5, 3, 2));
            p.drawRect(QRectF(x + 0.5, 13.5, 3, 2));
        }
        // The frame is the picture area between the two rows of holes.
        const QRectF frame(5, 5.5, 22, 7);
        p.setBrush(g == Glyph::HdFilm ? colour : tint);
        p.drawRect(frame);
        if (g == Glyph::HdFilm)
            hdMark(p, frame);
        break;
    }
    case Glyph::Note: {
        p.setBrush(kBody);
        // A beamed pair of notes, built from a beam, two stems and two heads, plus a small dot in
        // the style colour at the right.
        QPainterPath beam;
        beam.moveTo(11.5, 3.5);
        beam.lineTo(23.5, 1);
        beam.lineTo(23.5, 4);
        beam.lineTo(11.5, 6.5);
        beam.closeSubpath();
        p.drawPath(beam);
        p.drawRect(QRectF(11.5, 4, 1.8, 10));
        p.drawRect(QRectF(21.7, 2, 1.8, 10));
        p.drawEllipse(QPointF(9.3, 14.2), 3.6, 2.7);
        p.drawEllipse(QPointF(19.5, 12.2), 3.6, 2.7);
        p.setBrush(colour);
        p.drawEllipse(QPointF(27, 15), 2, 2);
        break;
    }
    case Glyph::Disc:
    case Glyph::HdDisc:
        p.setBrush(kBody);
        // Three concentric circles: the body rim, the coloured face and a white hub.
        p.drawEllipse(QPointF(16, 9), 8.8, 8.8);
        p.setBrush(g == Glyph::HdDisc ? colour : tint);
        p.drawEllipse(QPointF(16, 9), 7.4, 7.4);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(16, 9), 2, 2);
        if (g == Glyph::HdDisc)
            hdMark(p, QRectF(8, 10.5, 16, 7));
        break;
    case Glyph::Camera: {
        p.setBrush(kBody);
        // A camcorder body with a trapezoid lens hood opening to the right.
        p.drawRoundedRect(QRectF(3, 4, 18, 11), 2, 2);
        QPainterPath lens;
        lens.moveTo(21, 8);
        lens.lineTo(29, 4);
        lens.lineTo(29, 15);
        lens.lineTo(21, 11);
        lens.closeSubpath();
        p.drawPath(lens);
        p.setBrush(tint);
        p.drawEllipse(QPointF(9, 9.5), 3, 3);
        p.setBrush(colour);
        p.drawRect(QRectF(14, 6, 4, 2));
        break;
    }
    case Glyph::Phone:
        p.setBrush(kBody);
        p.drawRoundedRect(QRectF(10, 0.5, 12, 18), 2.5, 2.5);
        p.setBrush(tint);
        p.drawRect(QRectF(11.5, 2.5, 9, 12));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(16, 16.6), 1, 1);
        break;
    case Glyph::Player:
    case Glyph::Nano: {
        // The nano is narrower: a width of 10 gives x 11 and a wheel radius of 2.8, and a width of
        // 14 gives x 9 and a radius of 4.8, both centred on x 16.
        const qreal w = g == Glyph::Nano ? 10 : 14;
        const qreal x = 16 - w / 2;
        p.setBrush(g == Glyph::Nano ? colour.darker(130) : kBody);
        p.drawRoundedRect(QRectF(x, 0.5, w, 18), 3, 3);
        p.setBrush(tint);
        p.drawRect(QRectF(x + 1.5, 2, w - 3, 6.5));
        p.setBrush(QColor(0xdd, 0xdd, 0xdd));
        p.drawEllipse(QPointF(16, 13.5), w / 2 - 2.2, w / 2 - 2.2);
        p.setBrush(kBody);
        p.drawEllipse(QPointF(16, 13.5), 1.3, 1.3);
        break;
    }
    case Glyph::Tablet:
        p.setBrush(kBody);
        p.drawRoundedRect(QRectF(4, 0.5, 24, 18), 2.5, 2.5);
        p.setBrush(tint);
        p.drawRect(QRectF(6, 2.5, 20, 14));
        break;
    case Glyph::Tv:
        p.setBrush(kBody);
        p.drawRoundedRect(QRectF(3, 0.5, 26, 14), 1.5, 1.5);
        p.setBrush(tint);
        p.drawRect(QRectF(4.5, 2, 23, 11));
        p.setBrush(kBody);
        p.drawRect(QRectF(13, 15, 6, 1.5));
        p.drawRect(QRectF(10, 16.5, 12, 1.5));
        break;
    case Glyph::Console:
        p.setBrush(kBody);
        p.drawRoundedRect(QRectF(2, 4, 28, 12), 6, 6);
        // The two white rectangles cross at (9, 10) and form a direction pad; three round buttons
        // sit at the right.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6, 9, 6, 2));
        p.drawRect(QRectF(8, 7, 2, 6));
        p.setBrush(tint);
        p.drawEllipse(QPointF(22, 8), 1.6, 1.6);
        p.drawEllipse(QPointF(25.5, 11), 1.6, 1.6);
        p.setBrush(colour.lighter(130));
        p.drawEllipse(QPointF(22, 13.5), 1.4, 1.4);
        break;
    case Glyph::Handheld:
        p.setBrush(kBody);
        p.drawRoundedRect(QRectF(1, 3.5, 30, 12), 6, 6);
        p.setBrush(tint);
        p.drawRect(QRectF(8.5, 5, 15, 9));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(4.8, 9.5), 1.7, 1.7);
        p.drawEllipse(QPointF(27.2, 9.5), 1.7, 1.7);
        break;
    case Glyph::DualScreen:
        p.setBrush(kBody);
        // Two stacked screens with a small gap between y 9 and 9.8.
        p.drawRoundedRect(QRectF(7, 0.5, 18, 8.5), 1.5, 1.5);
        p.drawRoundedRect(QRectF(7, 9.8, 18, 8.5), 1.5, 1.5);
        p.setBrush(tint);
        p.drawRect(QRectF(10, 1.8, 12, 6));
        p.drawRect(QRectF(10, 11.1, 12, 6));
        break;
    case Glyph::Pda:
        p.setBrush(kBody);
        p.drawRoundedRect(QRectF(8.5, 0.5, 15, 18), 2, 2);
        p.setBrush(tint);
        p.drawRect(QRectF(10, 2, 12, 9));
        p.setBrush(Qt::white);
        // Four columns of two keys each below the screen.
        for (qreal x : {11.5, 14.5, 17.5, 20.5}) {
            p.drawRect(QRectF(x - 0.8, 12.5, 1.6, 1.6));
            p.drawRect(QRectF(x - 0.8, 15, 1.6, 1.6));
        }
        break;
    case Glyph::Web: {
        // The body here is the style colour itself, with a white play triangle on it.
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(4, 1, 24, 17), 5, 5);
        p.setBrush(Qt::white);
        QPainterPath play;
        play.moveTo(13, 5);
        play.lineTo(13, 14);
        play.lineTo(21, 9.5);
        play.closeSubpath();
        p.drawPath(play);
        break;
    }
    }
}

QPixmap draw(const Style& s)
{
    // Premultiplied ARGB filled with transparency, so only the glyph and the strip are opaque;
    // antialiasing smooths the fractional coordinates.
    QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = QColor::fromRgb(s.colour);
    drawGlyph(p, s.glyph, colour);

    // The strip spans 0.5 to 31.5 across and 19.5 to 31.5 down. With a 1-pixel pen, these
    // half-pixel edges put the outline on whole pixels.
    const QRectF strip(0.5, 19.5, 31, 12);
    p.setPen(QPen(colour.darker(140), 1));
    p.setBrush(colour);
    p.drawRoundedRect(strip, 3, 3);

    const QString label = QString::fromLatin1(s.label);
    QFont f;
    f.setStyleHint(QFont::SansSerif);
    f.setBold(true);
    // Sizes 10 down to 6 are tried, and the first whose text fits 29 pixels (the strip less 2) is
    // kept. If none fits, the loop ends at 6 and the label is drawn at 6 anyway.
    for (int px = 10; px >= 6; --px) {  // the largest size that fits the strip
        f.setPixelSize(px);
        if (QFontMetricsF(f).horizontalAdvance(label) <= strip.width() - 2)
            break;
    }
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(strip, Qt::AlignCenter, label);
    // The painter is ended so that the image is no longer being painted when it is copied into the
    // pixmap.
    p.end();
    return QPixmap::fromImage(img);
}

}  // namespace

QPixmap ProfileIcon(std::string_view iconName)
{
    // A function-local cache keyed by the tag's Latin-1 text. It is never cleared, so every
    // distinct tag asked for keeps its pixmap in memory.
    static QHash<QString, QPixmap> cache;
    const QString key = QString::fromLatin1(iconName.data(), static_cast<qsizetype>(iconName.size()));
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    const Style* style = &kUnknown;
    // Tags are compared exactly, case included. The scan has no break, so if a name were repeated,
    // the last entry would be used.
    for (const Style& s : kStyles)
        if (iconName == s.name)
            style = &s;
    const QPixmap pixmap = draw(*style);
    // Unknown tags are cached too, each under its own key, even though they all share the same
    // picture.
    cache.insert(key, pixmap);
    return pixmap;
}
