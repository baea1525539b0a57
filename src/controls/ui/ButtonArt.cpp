/*
 * Draws the picture-button strips in code and caches them. Each name in kEntries fixes a frame
 * size and a face style. drawStrip paints four frames side by side, clipping and translating for
 * each one so that drawFrame works in frame-local coordinates. drawFrame takes its colours from
 * lookOf, draws the rounded face, then the glyph, the caption or the panel's ring. Strip draws a
 * name's strip on its first request and returns the cached image after that, with a mutex guarding
 * the cache.
 */
#include "controls/ui/ButtonArt.h"

#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QLinearGradient>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace {

// Faces: plain light buttons, the accented start button, the start panel's drop area, and bare
// glyphs without a face (the clip markers).
enum class Face { Plain, Accent, Panel, Bare };

// One row per strip: the lookup name, the size of a single frame, the face style and an optional
// caption.
struct Entry {
    const char* name;
    int width;
    int height;
    Face face;
    const char* text;  // caption drawn beside the glyph, or nullptr
};

// The accent matches the selection colour of the profile menu (40, 118, 212).
constexpr Entry kEntries[] = {
    {"start", 128, 44, Face::Accent, "Start"},
    {"add", 104, 30, Face::Plain, "Add Files"},
    {"add_big", 200, 150, Face::Panel, "Add Files"},
    {"remove", 104, 30, Face::Plain, "Remove"},
    {"play", 33, 31, Face::Plain, nullptr},
    {"pause", 33, 31, Face::Plain, nullptr},
    {"stop", 33, 31, Face::Plain, nullptr},
    {"snapshot", 33, 31, Face::Plain, nullptr},
    {"open", 33, 31, Face::Plain, nullptr},
    {"browse", 26, 22, Face::Plain, nullptr},
    {"play_selection", 33, 31, Face::Plain, nullptr},
    {"set_start", 33, 31, Face::Plain, nullptr},
    {"set_end", 33, 31, Face::Plain, nullptr},
    {"marker_start", 9, 13, Face::Bare, nullptr},
    {"marker_end", 9, 13, Face::Bare, nullptr},
    {"arrow_right", 33, 31, Face::Plain, nullptr},
    {"arrow_left", 33, 31, Face::Plain, nullptr},
};

const Entry* find(const QString& name)
{
    // Linear search with an exact, case-sensitive comparison; an unknown name gives null, which
    // FrameSize and Strip turn into an invalid size or a null image.
    for (const Entry& e : kEntries)
        if (name == QLatin1String(e.name))
            return &e;
    return nullptr;
}

// Colours of one frame: the gradient's top and bottom, the outline, the glyph fill and the caption
// text.
struct Look {
    QColor top, bottom, border, glyph, text;
    bool shifted = false;   // pressed: the content moves down and right by one pixel
    bool dashed = false;
};

// Frames 0, 1 and 2 are normal, hover and pressed. Any other index, including 3, takes the default
// branch, which is the disabled look. Bare entries share the Plain colours.
Look lookOf(Face face, int frame)
{
    switch (face) {
    case Face::Accent:
        switch (frame) {
        case 0: return {QColor(74, 151, 232), QColor(36, 102, 192), QColor(29, 86, 163), Qt::white, Qt::white};
        case 1: return {QColor(104, 172, 242), QColor(47, 122, 214), QColor(29, 86, 163), Qt::white, Qt::white};
        // The sixth positional value sets shifted, so the pressed accent frame moves its content.
        case 2: return {QColor(29, 88, 166), QColor(44, 110, 200), QColor(22, 70, 135), QColor(235, 242, 250), QColor(235, 242, 250), true};
        default: return {QColor(232, 232, 232), QColor(214, 214, 214), QColor(196, 196, 196), QColor(168, 168, 168), QColor(168, 168, 168)};
        }
    case Face::Panel:
        switch (frame) {
        // The trailing false and true leave shifted off and turn dashed on, giving the idle drop
        // area a dashed outline; the disabled panel frame does the same.
        case 0: return {QColor(255, 255, 255), QColor(250, 251, 253), QColor(176, 190, 206), QColor(40, 118, 212), QColor(52, 80, 110), false, true};
        case 1: return {QColor(244, 249, 255), QColor(228, 239, 252), QColor(40, 118, 212), QColor(40, 118, 212), QColor(40, 118, 212)};
        case 2: return {QColor(214, 230, 249), QColor(226, 237, 251), QColor(29, 92, 171), QColor(29, 92, 171), QColor(29, 92, 171), true};
        default: return {QColor(248, 248, 248), QColor(244, 244, 244), QColor(212, 212, 212), QColor(190, 190, 190), QColor(176, 176, 176), false, true};
        }
    case Face::Plain:
    case Face::Bare:
        break;
    }
    switch (frame) {
    case 0: return {QColor(255, 255, 255), QColor(232, 236, 241), QColor(170, 182, 196), QColor(52, 80, 110), QColor(40, 61, 81)};
    case 1: return {QColor(245, 250, 255), QColor(217, 233, 251), QColor(40, 118, 212), QColor(40, 118, 212), QColor(40, 118, 212)};
    case 2: return {QColor(201, 222, 247), QColor(220, 234, 249), QColor(29, 92, 171), QColor(29, 92, 171), QColor(29, 92, 171), true};
    default: return {QColor(246, 246, 246), QColor(238, 238, 238), QColor(208, 208, 208), QColor(184, 184, 184), QColor(170, 170, 170)};
    }
}

void drawFace(QPainter& p, const QRectF& r, const Look& look)
{
    // The corner radius is at most 6 and a quarter of the shorter side. For 33 x 31, min(6, 7.75)
    // gives 6; for 26 x 22, the radius is 5.5.
    const qreal radius = std::min<qreal>(6, std::min(r.width(), r.height()) / 4);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, look.top);
    g.setColorAt(1, look.bottom);
    QPen pen(look.border, 1);
    if (look.dashed) {
        // The dashed outline is drawn half a pixel thicker than the solid one.
        pen.setWidthF(1.5);
        pen.setStyle(Qt::DashLine);
    }
    p.setPen(pen);
    p.setBrush(g);
    // Insetting by half a pixel puts the 1 px outline on whole pixels instead of spreading it over
    // two.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

QPolygonF triangleRight(const QRectF& a)
{
    // The tip sits at the right middle, and the base stands 18% of the width in from the left
    // edge. triangleLeft mirrors this.
    return QPolygonF({QPointF(a.left() + a.width() * 0.18, a.top()), QPointF(a.right(), a.center().y()),
                      QPointF(a.left() + a.width() * 0.18, a.bottom())});
}

QPolygonF triangleLeft(const QRectF& a)
{
    return QPolygonF({QPointF(a.right() - a.width() * 0.18, a.top()), QPointF(a.left(), a.center().y()),
                      QPointF(a.right() - a.width() * 0.18, a.bottom())});
}

void drawFolder(QPainter& p, const QRectF& a, const QColor& c, bool open)
{
    const qreal w = a.width(), h = a.height();
    QPainterPath back;
    // The back outline has a tab on the upper left, from 0 to 38% of the width. The tab slopes
    // down to the body's top edge at 26% of the height.
    back.moveTo(a.left(), a.top() + h * 0.12);
    back.lineTo(a.left() + w * 0.38, a.top() + h * 0.12);
    back.lineTo(a.left() + w * 0.48, a.top() + h * 0.26);
    back.lineTo(a.right(), a.top() + h * 0.26);
    back.lineTo(a.right(), a.bottom());
    back.lineTo(a.left(), a.bottom());
    back.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(back);
    if (open) {
        // The front flap, lighter and tilted, shows the folder open.
        QPainterPath front;
        front.moveTo(a.left() + w * 0.14, a.top() + h * 0.46);
        // The flap's top runs 6% of the width past the right edge and its bottom stops 8% short,
        // which slants its right side.
        front.lineTo(a.right() + w * 0.06, a.top() + h * 0.46);
        front.lineTo(a.right() - w * 0.08, a.bottom());
        front.lineTo(a.left(), a.bottom());
        front.closeSubpath();
        p.setBrush(QColor(255, 255, 255, 150));
        p.drawPath(front);
    } else {
        // A closed folder gets a translucent band across it instead of a flap.
        p.setBrush(QColor(255, 255, 255, 110));
        p.drawRect(QRectF(a.left() + w * 0.08, a.top() + h * 0.42, w * 0.84, h * 0.1));
    }
}

void drawGlyph(QPainter& p, const QString& name, const QRectF& a, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const qreal w = a.width(), h = a.height();
    // "start" uses the same triangle as "play".
    if (name == "play" || name == "start") {
        p.drawPolygon(triangleRight(a));
    } else if (name == "pause") {
        p.drawRect(QRectF(a.left() + w * 0.12, a.top(), w * 0.28, h));
        p.drawRect(QRectF(a.right() - w * 0.4, a.top(), w * 0.28, h));
    } else if (name == "stop") {
        p.drawRect(a.adjusted(w * 0.06, h * 0.06, -w * 0.06, -h * 0.06));
    } else if (name == "snapshot") {
        QPainterPath body;
        body.addRoundedRect(QRectF(a.left(), a.top() + h * 0.2, w, h * 0.72), 2, 2);
        QPainterPath bump;
        bump.addRect(QRectF(a.left() + w * 0.3, a.top() + h * 0.05, w * 0.4, h * 0.2));
        const QPointF lens(a.center().x(), a.top() + h * 0.56);
        const qreal r = std::min(w, h) * 0.24;
        QPainterPath ring;
        ring.addEllipse(lens, r, r);
        // The ring is cut out of the body and its bump, leaving a hole around the lens. A smaller
        // solid disc, 0.55 of the ring's radius, is then drawn inside the hole.
        p.drawPath(body.united(bump).subtracted(ring));
        p.drawEllipse(lens, r * 0.55, r * 0.55);
    } else if (name == "open") {
        drawFolder(p, a, c, true);
    } else if (name == "browse") {
        drawFolder(p, a, c, false);
    } else if (name == "add" || name == "add_big" || name == "remove") {
        // Bar thickness is at least 2 px. The "add" glyph square of 10.8 gives 2.16; the "add_big"
        // glyph inside the panel ring is 27.72 square and gives about 5.5.
        const qreal t = std::max<qreal>(2, std::min(w, h) * 0.2);
        p.drawRect(QRectF(a.left(), a.center().y() - t / 2, w, t));
        // "remove" keeps only the horizontal bar, which makes a minus.
        if (name != "remove")
            p.drawRect(QRectF(a.center().x() - t / 2, a.top(), t, h));
    } else if (name == "play_selection") {
        QPen pen(c, 1.6);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Brackets on both sides, each arm 18% of the width long, with a smaller filled triangle
        // between them.
        p.drawPolyline(QPolygonF({QPointF(a.left() + w * 0.18, a.top()), QPointF(a.left(), a.top()),
                                  QPointF(a.left(), a.bottom()), QPointF(a.left() + w * 0.18, a.bottom())}));
        p.drawPolyline(QPolygonF({QPointF(a.right() - w * 0.18, a.top()), QPointF(a.right(), a.top()),
                                  QPointF(a.right(), a.bottom()), QPointF(a.right() - w * 0.18, a.bottom())}));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPolygon(triangleRight(a.adjusted(w * 0.28, h * 0.2, -w * 0.2, -h * 0.2)));
    } else if (name == "set_start" || name == "set_end") {
        const bool start = name == "set_start";
        // The bar is at least 2 px wide. The 14 px glyph gives 1.96, so the bar is 2.
        const qreal bar = std::max<qreal>(2, w * 0.14);
        const qreal x = start ? a.left() : a.right() - bar;
        p.drawRect(QRectF(x, a.top(), bar, h));
        // The triangle takes the 70% away from the bar and points back at it: left for set_start,
        // right for set_end.
        const QRectF tri = start ? a.adjusted(w * 0.3, h * 0.15, 0, -h * 0.15)
                                 : a.adjusted(0, h * 0.15, -w * 0.3, -h * 0.15);
        p.drawPolygon(start ? triangleLeft(tri) : triangleRight(tri));
    } else if (name == "marker_start" || name == "marker_end") {
        // A pointer with its tip at the top, pointing at the position on the bar above.
        QPainterPath m;
        m.moveTo(a.center().x(), a.top());
        m.lineTo(a.right(), a.top() + h * 0.45);
        m.lineTo(a.right(), a.bottom());
        m.lineTo(a.left(), a.bottom());
        m.lineTo(a.left(), a.top() + h * 0.45);
        m.closeSubpath();
        p.drawPath(m);
    } else if (name == "arrow_right" || name == "arrow_left") {
        const bool right = name == "arrow_right";
        // Shaft thickness is at least 2 px; the 14 px glyph gives 4.2.
        const qreal t = std::max<qreal>(2, h * 0.3);
        const QRectF shaft = right ? QRectF(a.left(), a.center().y() - t / 2, w * 0.55, t)
                                   : QRectF(a.right() - w * 0.55, a.center().y() - t / 2, w * 0.55, t);
        p.drawRect(shaft);
        // The shaft covers 55% of the width and the head starts at 45%, so the two overlap by 10%.
        const QRectF head = right ? a.adjusted(w * 0.45, 0, 0, 0) : a.adjusted(0, 0, -w * 0.45, 0);
        p.drawPolygon(right ? QPolygonF({head.topLeft(), QPointF(head.right(), head.center().y()), head.bottomLeft()})
                            : QPolygonF({head.topRight(), QPointF(head.left(), head.center().y()), head.bottomRight()}));
    }
}

void drawFrame(QPainter& p, const Entry& e, int frame)
{
    const Look look = lookOf(e.face, frame);
    const QRectF face(0, 0, e.width, e.height);
    // Bare entries (the markers) get no face; their glyph fills the whole 9 x 13 frame.
    if (e.face != Face::Bare)
        drawFace(p, face, look);
    p.save();
    // Pressed frames move their content one pixel down and right. Bare markers never move, even
    // though the Plain colours they use mark frame 2 as shifted.
    if (look.shifted && e.face != Face::Bare)
        p.translate(1, 1);
    const QString name = QLatin1String(e.name);
    if (e.face == Face::Bare) {
        drawGlyph(p, name, face.adjusted(0.5, 0.5, -0.5, -0.5), look.glyph);
    } else if (e.face == Face::Panel) {
        // A plus in a ring above the caption.
        const qreal d = e.height * 0.42;
        // For "add_big", d is 63, so the ring spans y 24 to 87 and the caption box starts at 95
        // and is 24 px high.
        const QRectF ring(face.center().x() - d / 2, face.top() + e.height * 0.16, d, d);
        p.setPen(Qt::NoPen);
        p.setBrush(look.glyph);
        p.drawEllipse(ring);
        // The inner glyph is inset by 28% of d on each side, leaving 27.72 px, and is always drawn
        // white on the ring.
        drawGlyph(p, name, ring.adjusted(d * 0.28, d * 0.28, -d * 0.28, -d * 0.28), Qt::white);
        QFont f = QGuiApplication::font();
        f.setPixelSize(16);
        f.setBold(true);
        p.setFont(f);
        p.setPen(look.text);
        p.drawText(QRectF(0, ring.bottom() + 8, e.width, 24), Qt::AlignHCenter | Qt::AlignTop,
                   QString::fromLatin1(e.text));
    } else if (e.text) {
        // For "start", g is 16.72 at x 20 and the caption starts at 44.72. For "add", g is 10.8 at
        // x 10, and the caption box runs from 28.8 to 100, 4 px from the right edge.
        const qreal g = e.height * (e.face == Face::Accent ? 0.38 : 0.36);
        const qreal left = e.face == Face::Accent ? 20 : 10;
        const QRectF glyph(left, (e.height - g) / 2, g, g);
        drawGlyph(p, name, glyph, look.glyph);
        QFont f = QGuiApplication::font();
        f.setPixelSize(e.face == Face::Accent ? 16 : 12);
        f.setBold(true);
        p.setFont(f);
        p.setPen(look.text);
        p.drawText(QRectF(glyph.right() + 8, 0, e.width - glyph.right() - 12, e.height),
                   Qt::AlignVCenter | Qt::AlignLeft, QString::fromLatin1(e.text));
    } else {
        // For 33 x 31, round(14.26) gives a 14 px glyph placed at 9.5, 8.5, centred in the frame.
        const qreal g = std::round(std::min(e.width, e.height) * 0.46);
        const QRectF glyph((e.width - g) / 2, (e.height - g) / 2, g, g);
        drawGlyph(p, name, glyph, look.glyph);
    }
    p.restore();
}

QImage drawStrip(const Entry& e)
{
    // The strip is filled transparent so the corners outside the rounded face stay see-through.
    QImage strip(e.width * 4, e.height, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    for (int k = 0; k < 4; ++k) {
        p.save();
        // The clip keeps each frame's antialiased edges inside its own quarter. The translation
        // lets drawFrame draw at the origin.
        p.setClipRect(QRect(e.width * k, 0, e.width, e.height));
        p.translate(e.width * k, 0);
        drawFrame(p, e, k);
        p.restore();
    }
    return strip;
}

}  // namespace

namespace ButtonArt {

QStringList Names()
{
    QStringList names;
    // Names come out in table order.
    for (const Entry& e : kEntries)
        names << QLatin1String(e.name);
    return names;
}

QSize FrameSize(const QString& name)
{
    const Entry* e = find(name);
    return e ? QSize(e->width, e->height) : QSize();
}

QImage Strip(const QString& name)
{
    const Entry* e = find(name);
    if (!e)
        return {};
    // One cache shared by all callers. The lock covers both the lookup and the first drawing, so a
    // strip is drawn once even when two threads ask for it together. The returned QImage shares
    // its pixels with the cached one until either is modified.
    static QMutex lock;
    static QHash<QString, QImage> cache;
    QMutexLocker locker(&lock);
    auto it = cache.find(name);
    if (it == cache.end())
        it = cache.insert(name, drawStrip(*e));
    return *it;
}

}  // namespace ButtonArt
