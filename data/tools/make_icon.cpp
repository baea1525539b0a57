// Draws the program's icon (a film strip with an arrow turning it into a sound wave) as a PNG:
// the desktop entry's icon and the window and tray icon. The same build always writes the
// same bytes.
//
//   make_icon <output.png> <size>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icon <output.png> <size>\n");
        return 2;
    }
    const int size = std::atoi(argv[2]);
    if (size < 16 || size > 1024) {
        std::fprintf(stderr, "make_icon: size must be 16 .. 1024\n");
        return 2;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);

    // Rounded tile in the program's blue.
    QLinearGradient tile(0, 0, 0, 256);
    tile.setColorAt(0, QColor(72, 146, 232));
    tile.setColorAt(1, QColor(28, 88, 168));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 44, 44);

    // Film strip on the left.
    p.setBrush(QColor(245, 248, 252));
    p.drawRoundedRect(QRectF(36, 52, 78, 152), 10, 10);
    p.setBrush(QColor(28, 88, 168));
    for (int i = 0; i < 5; ++i) {
        p.drawRect(QRectF(43, 62 + i * 28, 12, 14));
        p.drawRect(QRectF(95, 62 + i * 28, 12, 14));
    }
    p.drawRect(QRectF(61, 64, 28, 56));
    p.drawRect(QRectF(61, 136, 28, 56));

    // Arrow to the right.
    QPainterPath arrow;
    arrow.moveTo(124, 112);
    arrow.lineTo(160, 112);
    arrow.lineTo(160, 92);
    arrow.lineTo(196, 128);
    arrow.lineTo(160, 164);
    arrow.lineTo(160, 144);
    arrow.lineTo(124, 144);
    arrow.closeSubpath();
    p.setBrush(QColor(255, 196, 64));
    p.drawPath(arrow);

    // Sound bars at the far right.
    p.setBrush(QColor(245, 248, 252));
    const int bars[] = {40, 72, 52};
    for (int i = 0; i < 3; ++i)
        p.drawRoundedRect(QRectF(204 + i * 12, 128 - bars[i] / 2.0, 8, bars[i]), 3, 3);
    p.end();

    if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
