#pragma once

#include "controls/SorbFade.h"

#include <QImage>
#include <QWidget>

class QPixmap;
class QTimer;

// The program's picture button. Its picture is a strip of four frames side by side (normal,
// hover, pressed, disabled; see controls/ui/ButtonArt.h for the program's strips). It swaps
// frames on mouse enter, leave, press and release and, with Ani set, cross-fades between the
// normal and the hover frame on a 10 ms timer. Frames are drawn 1:1 at the top-left corner;
// the parent's background shows wherever the picture is transparent or absent.
//
// Tab reaches it (a click leaves the focus where it was); Space presses it, and a ring in the
// skin's accent shows the focus.
//
// Events (the OnXxx events of the button) are Qt signals. mouseEnter and mouseLeave are emitted
// after the button has changed its own frame.
class TSorbButton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QImage Picture READ Picture WRITE setPicture)
    Q_PROPERTY(bool Ani READ Ani WRITE setAni)

public:
    // A new button is 105 x 105 pixels, without picture, Ani off.
    explicit TSorbButton(QWidget* parent = nullptr);
    ~TSorbButton() override;

    const QImage& Picture() const { return picture_; }
    // Copies the picture; a non-empty one also sizes the button to one frame (w/4 x h) and
    // switches Ani on.
    void setPicture(const QImage& picture);
    void setPicture(const QPixmap& picture);
    // Copies the picture only, keeping size and Ani (for buttons laid out at a chosen size).
    void loadPicture(const QImage& picture);

    bool Ani() const { return fade_.Ani(); }
    void setAni(bool ani) { fade_.SetAni(ani); }

    // Width of one frame: picture width / 4, 0 without a picture.
    int FrameWidth() const { return SorbFrameWidth(picture_.isNull() ? 0 : picture_.width()); }

    // Fade state, for callers that need to know what the button shows (and for tests).
    const TSorbFade& Fade() const { return fade_; }
    int FadeLevel() const { return fade_.FadeLevel(); }
    QTimer* FadeTimer() const { return fadeTimer_; }
    // The blended normal frame shown while a fade runs (empty at rest).
    const QImage& NormalBuffer() const { return normalBuffer_; }

    QSize sizeHint() const override;

public slots:
    // One tick of the fade timer; the timer calls it every 10 ms while a fade runs.
    void FadeStep();

signals:
    void clicked();
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    void mouseMove(Qt::KeyboardModifiers modifiers, QPoint pos);
    void mouseEnter();
    void mouseLeave();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Makes the widget show what the fade logic decided and runs the timer as it says.
    void follow();
    QImage frame(int k) const;

    QImage picture_;
    TSorbFade fade_;
    QTimer* fadeTimer_;
    QImage normalBuffer_;
    QImage hoverBuffer_;
};
