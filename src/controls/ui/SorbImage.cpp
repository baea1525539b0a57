/*
 * Shows a picture 1:1 and reports mouse activity as signals, with no frames or fade. Presses and
 * releases are accepted so that they stay with this control, and a click is a left release inside
 * its rectangle.
 */
#include "controls/ui/SorbImage.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

TSorbImage::TSorbImage(QWidget* parent) : QWidget(parent)
{
    resize(105, 105);
}

void TSorbImage::setPicture(const QImage& picture)
{
    picture_ = picture;
    // Only a non-null picture resizes the control, so clearing the picture keeps its current size.
    if (autoSize_ && !picture_.isNull())
        resize(picture_.size());
    updateGeometry();
    update();
}

void TSorbImage::setPicture(const QPixmap& picture)
{
    setPicture(picture.toImage());
}

QSize TSorbImage::sizeHint() const
{
    return size();
}

void TSorbImage::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    QPainter p(this);
    p.drawImage(QPoint(0, 0), picture_);
}

void TSorbImage::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    emit mouseEnter();
}

void TSorbImage::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    emit mouseLeave();
}

void TSorbImage::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    emit mouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

void TSorbImage::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && rect().contains(pos))
        emit clicked();
    emit mouseUp(event->button(), event->modifiers(), pos);
}
