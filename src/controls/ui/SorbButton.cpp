/*
 * Draws a four-frame picture strip as a button and drives it from a TSorbFade object. Each mouse,
 * enable and timer event goes to the fade object first; follow() then makes the widget match it by
 * starting or stopping the 10 ms timer and dropping the blend buffers when no blend is shown.
 * While a blend runs, FadeStep cuts the normal and hover frames into two buffers and blends them,
 * and paintEvent draws the blended buffer; otherwise it draws one frame cut from the strip.
 */
#include "controls/ui/SorbButton.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <algorithm>

namespace {

// Gives BlendFrames the image's bytes with bytes per pixel taken from its depth, which is 4 for
// the premultiplied ARGB32 frames; a null image gives an empty view.
TPixelView viewOf(QImage& image)
{
    if (image.isNull())
        return {};
    return {image.bits(), image.width(), image.height(), static_cast<std::ptrdiff_t>(image.bytesPerLine()),
            image.depth() / 8};
}

}  // namespace

TSorbButton::TSorbButton(QWidget* parent) : QWidget(parent), fadeTimer_(new QTimer(this))
{
    resize(105, 105);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMouseTracking(true);
    // Reached by Tab (a click leaves the focus where it was), pressed by Space.
    setFocusPolicy(Qt::TabFocus);
    fadeTimer_->setInterval(10);
    fadeTimer_->setTimerType(Qt::PreciseTimer);
    connect(fadeTimer_, &QTimer::timeout, this, &TSorbButton::FadeStep);
}

TSorbButton::~TSorbButton() = default;

void TSorbButton::loadPicture(const QImage& picture)
{
    // The blend works on the bytes of both frames alike: one 32-bit layout with premultiplied
    // alpha keeps transparent corners transparent while fading.
    picture_ = picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The old buffers were cut from the previous picture, so they are dropped and paintEvent falls
    // back to the strip until the next FadeStep.
    normalBuffer_ = QImage();
    hoverBuffer_ = QImage();
    updateGeometry();
    update();
}

void TSorbButton::setPicture(const QImage& picture)
{
    loadPicture(picture);
    if (picture_.isNull())
        return;
    // One frame wide and as high as the whole strip, so the button shows exactly one frame.
    resize(FrameWidth(), picture_.height());
    setAni(true);
    updateGeometry();
}

void TSorbButton::setPicture(const QPixmap& picture)
{
    setPicture(picture.toImage());
}

QSize TSorbButton::sizeHint() const
{
    return size();
}

QImage TSorbButton::frame(int k) const
{
    const int fw = FrameWidth();
    // Clipped to the widget's size, so a button that loadPicture left smaller than a frame gets
    // buffers no larger than itself.
    return picture_.copy(fw * k, 0, std::min(fw, width()), std::min(picture_.height(), height()));
}

void TSorbButton::FadeStep()
{
    fade_.FadeStep();
    // Fresh copies on each tick, because the blend writes its result into normalBuffer_, which is
    // what paintEvent draws.
    if (fade_.shown().blend) {
        normalBuffer_ = frame(SorbNormal);
        hoverBuffer_ = frame(SorbHover);
        BlendFrames(viewOf(normalBuffer_), viewOf(hoverBuffer_), fade_.shown().level);
    } else {
        normalBuffer_ = QImage();
        hoverBuffer_ = QImage();
    }
    follow();
}

void TSorbButton::follow()
{
    // Started only when idle: calling start() on a running QTimer restarts its interval and would
    // put off the next tick.
    if (fade_.timerRunning()) {
        if (!fadeTimer_->isActive())
            fadeTimer_->start();
    } else {
        fadeTimer_->stop();
    }
    if (!fade_.shown().blend) {
        normalBuffer_ = QImage();
        hoverBuffer_ = QImage();
    }
    update();
}

void TSorbButton::paintEvent(QPaintEvent*)
{
    if (picture_.isNull() || FrameWidth() == 0)
        return;
    QPainter p(this);
    const TSorbShown& shown = fade_.shown();
    // A blend that has no buffer yet, before its first tick, shows the plain normal frame.
    if (shown.blend && !normalBuffer_.isNull()) {
        p.drawImage(QPoint(0, 0), normalBuffer_);
    } else {
        const int k = shown.blend ? SorbNormal : shown.frame;
        const int fw = FrameWidth();
        p.drawImage(QPoint(0, 0), picture_, QRect(fw * k, 0, fw, picture_.height()));
    }
    if (hasFocus()) {
        // The focus ring inside the button's own rectangle: dark slate with a white line inside
        // it, seen on light pictures and on the blue ones alike.
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(40, 61, 81), 2));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 3, 3);
        p.setPen(QPen(Qt::white, 1));
        p.drawRoundedRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5), 2, 2);
    }
}

void TSorbButton::keyPressEvent(QKeyEvent* event)
{
    // Enter stays the window's: in a dialog it presses the default button.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        event->accept();
        // A held Space clicks once, not on each auto-repeat; a disabled button still takes the key
        // but emits nothing.
        if (!event->isAutoRepeat() && isEnabled())
            emit clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TSorbButton::focusInEvent(QFocusEvent* event)
{
    update();
    QWidget::focusInEvent(event);
}

void TSorbButton::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

void TSorbButton::enterEvent(QEnterEvent* event)
{
    fade_.MouseEnter();
    follow();
    QWidget::enterEvent(event);
    emit mouseEnter();
}

void TSorbButton::leaveEvent(QEvent* event)
{
    fade_.MouseLeave();
    follow();
    QWidget::leaveEvent(event);
    emit mouseLeave();
}

void TSorbButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        fade_.LeftDown();
        follow();
    }
    // Accepted for every button so that the press does not pass on to the parent; only the left
    // button changes the frame.
    event->accept();
    emit mouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

void TSorbButton::mouseReleaseEvent(QMouseEvent* event)
{
    const bool left = event->button() == Qt::LeftButton;
    if (left) {
        fade_.LeftUp();
        follow();
    }
    event->accept();
    const QPoint pos = event->position().toPoint();
    // A release outside the button's rectangle ends the press without a click.
    if (left && rect().contains(pos))
        emit clicked();
    emit mouseUp(event->button(), event->modifiers(), pos);
}

void TSorbButton::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    emit mouseMove(event->modifiers(), event->position().toPoint());
}

void TSorbButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        // Keeps the fade state's idea of enabled in step with the widget's, so the right frame is
        // shown.
        fade_.SetEnabled(isEnabled());
        follow();
    }
    QWidget::changeEvent(event);
}
