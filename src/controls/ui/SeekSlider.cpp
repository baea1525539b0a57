/*
 * Turns a left press on the track into a grab of the handle: the press is mapped to a value, the
 * held handle is moved there, and the same press is replayed at the handle's new centre so that
 * QSlider's own drag takes over from that point.
 */
#include "controls/ui/SeekSlider.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

TSeekSlider::TSeekSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {}

void TSeekSlider::mousePressEvent(QMouseEvent* event)
{
    // Other buttons, chords and a range holding a single value have no track position to seek to,
    // so QSlider handles them as usual.
    if (event->button() != Qt::LeftButton || event->buttons() != Qt::LeftButton || minimum() == maximum()) {
        QSlider::mousePressEvent(event);
        return;
    }
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    const QPoint at = event->position().toPoint();
    if (handle.contains(at)) {
        QSlider::mousePressEvent(event);
        return;
    }
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    const bool across = orientation() == Qt::Horizontal;
    // The span is the groove less one handle, and pos is measured to the handle's centre: with a
    // 200 px groove at x 0 and a 20 px handle, span is 180 and a click at x 110 gives pos 100, or
    // 100/180 of the range.
    const int length = across ? handle.width() : handle.height();
    const int span = (across ? groove.width() : groove.height()) - length;
    const int pos = (across ? at.x() - groove.x() : at.y() - groove.y()) - length / 2;
    // Held first, so that the move is one of the held handle's.
    setSliderDown(true);
    setSliderPosition(QStyle::sliderValueFromPosition(minimum(), maximum(), pos, span, opt.upsideDown));
    // The handle now lies under the cursor: the press takes hold of it there.
    initStyleOption(&opt);
    const QPoint centre =
        style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this).center();
    QMouseEvent onHandle(event->type(), QPointF(centre), event->scenePosition(), event->globalPosition(),
                         event->button(), event->buttons(), event->modifiers());
    QSlider::mousePressEvent(&onHandle);
    event->setAccepted(onHandle.isAccepted());
}
