/*
 * Shows a bottom-first BGR picture, converted once into a top-first RGB image, on a black
 * background inside the rectangle from PictureRect, drawn without smoothing. TBandView paints a
 * selection band over that picture and lets the left mouse button drag it. A press records the
 * grip hit, the press position and the band at that moment. Each move recomputes the band with
 * DragBand from those three values, bounded by the view, and repaints. A release ends the drag.
 */
#include "editors/ui/ImageView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPen>

TImageView::TImageView(QWidget* parent) : QWidget(parent)
{
    // paintEvent fills every pixel with black before drawing, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QImage TImageView::ImageOf(const TFastDIB& p)
{
    // An empty size, or fewer than three bytes a pixel, gives a null image, which paintEvent draws
    // as plain black.
    if (p.Width <= 0 || p.Height <= 0 || p.BytesPerPixel < 3)
        return {};
    QImage image(p.Width, p.Height, QImage::Format_RGB888);
    for (int32_t y = 0; y < p.Height; ++y) {
        // Source rows run bottom first, so image row y reads source row Height - 1 - y; with
        // Height 4, image row 0 comes from source row 3.
        const uint8_t* src = p.Row(p.Height - 1 - y);
        uchar* dst = image.scanLine(y);
        for (int32_t x = 0; x < p.Width; ++x, src += p.BytesPerPixel, dst += 3) {
            // The source bytes are blue, green, red and are written as red, green, blue; any
            // further bytes of a wider pixel are stepped over.
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
        }
    }
    return image;
}

void TImageView::SetPicture(const TFastDIB& picture)
{
    picture_ = ImageOf(picture);
    update();
}

TIntRect TImageView::PictureRect() const
{
    return FitPicture(width(), height(), picture_.width(), picture_.height());
}

void TImageView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (picture_.isNull())
        return;
    const TIntRect r = PictureRect();
    // No smoothing: nearest-neighbour.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QRect(r.Left, r.Top, r.Width(), r.Height()), picture_);
}

TBandView::TBandView(QWidget* parent) : TImageView(parent)
{
    // Moves then arrive with no button held, so hovering over a grip can set its cursor.
    setMouseTracking(true);
}

void TBandView::SetBand(const QRectF& band)
{
    band_ = band;
    update();
}

void TBandView::ResetBand()
{
    SetBand(QRectF(0, 0, width(), height()));
}

void TBandView::paintEvent(QPaintEvent* event)
{
    TImageView::paintEvent(event);
    QPainter p(this);
    // The half-pixel inset puts the 1-pixel pen on whole pixels just inside the band instead of
    // across its edge.
    const QRectF frame = band_.adjusted(0.5, 0.5, -0.5, -0.5);
    // A dashed frame that shows on light and dark pictures alike.
    p.setPen(QPen(Qt::white, 1));
    p.drawRect(frame);
    // The dashes are drawn over the white line, so their gaps show white.
    p.setPen(QPen(Qt::black, 1, Qt::DashLine));
    p.drawRect(frame);
    // Grips at the corners and the middles of the edges.
    const double cx = band_.center().x(), cy = band_.center().y();
    const QPointF grips[] = {band_.topLeft(),    QPointF(cx, band_.top()), band_.topRight(),
                             QPointF(band_.right(), cy), band_.bottomRight(),
                             QPointF(cx, band_.bottom()), band_.bottomLeft(),
                             QPointF(band_.left(), cy)};
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    for (const QPointF& g : grips)
        p.drawRect(QRectF(g.x() - 2.5, g.y() - 2.5, 5, 5));
}

void TBandView::updateCursor(QPointF pos)
{
    // While a grip is held, it keeps deciding the cursor even after the pointer leaves it.
    switch (grip_ != TBandGrip::None ? grip_ : BandGripAt(band_, pos)) {
    case TBandGrip::Left:
    case TBandGrip::Right: setCursor(Qt::SizeHorCursor); break;
    case TBandGrip::Top:
    case TBandGrip::Bottom: setCursor(Qt::SizeVerCursor); break;
    case TBandGrip::TopLeft:
    case TBandGrip::BottomRight: setCursor(Qt::SizeFDiagCursor); break;
    case TBandGrip::TopRight:
    case TBandGrip::BottomLeft: setCursor(Qt::SizeBDiagCursor); break;
    case TBandGrip::Move: setCursor(Qt::SizeAllCursor); break;
    case TBandGrip::None: unsetCursor(); break;
    }
}

void TBandView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A press away from the band and its grips gives None, so later moves only update the cursor.
    grip_ = BandGripAt(band_, event->position());
    pressPos_ = event->position();
    pressBand_ = band_;
    updateCursor(event->position());
}

void TBandView::mouseMoveEvent(QMouseEvent* event)
{
    if (grip_ == TBandGrip::None) {
        updateCursor(event->position());
        return;
    }
    // The offset from the press is applied to the band as it was at the press, not step by step,
    // and the view rectangle bounds the result.
    const QRectF moved = DragBand(pressBand_, grip_, event->position() - pressPos_,
                                  QRectF(0, 0, width(), height()));
    // When the band does not change, for example when it is held at the view's edge, there is no
    // repaint and no signal.
    if (moved == band_)
        return;
    SetBand(moved);
    emit bandResizing();
}

void TBandView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    grip_ = TBandGrip::None;
    updateCursor(event->position());
}
