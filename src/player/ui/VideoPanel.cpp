/*
 * Shows pictures that arrive as custom events. event() takes ownership of each picture and wraps
 * its pixels in a QImage without copying them. paintEvent draws that image centred on black and
 * emits picturePainted once for each new picture.
 */
#include "player/ui/VideoPanel.h"

#include "media/FFPlayer.h"

#include <QPainter>

TVideoPanel::TVideoPanel(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool TVideoPanel::event(QEvent* e)
{
    if (e->type() != TPictureEvent::Type())
        return QWidget::event(e);
    auto* p = static_cast<TPictureEvent*>(e);
    // The QImage built below points into these pixels, so picture_ must live as long as image_
    // uses them.
    picture_ = std::move(p->Picture);
    pts_ = picture_.Pts;
    image_ = picture_.Width > 0 ? QImage(picture_.Bits.data(), picture_.Width, picture_.Height, picture_.Stride,
                                         QImage::Format_RGB32)
                                : QImage();
    // A black (null) picture counts as already painted, so picturePainted fires only after a real
    // picture has been drawn.
    painted_ = image_.isNull();
    update();
    return true;
}

void TVideoPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (image_.isNull())
        return;
    const QPoint at((width() - image_.width()) / 2, (height() - image_.height()) / 2);
    p.drawImage(at, image_);
    if (!painted_) {
        painted_ = true;
        emit picturePainted(pts_);
    }
}
