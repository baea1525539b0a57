#pragma once

#include <QImage>
#include <QWidget>

class QPixmap;

// A picture control that reports the mouse entering and leaving it (the profile bar). The
// picture is drawn 1:1 at the top-left corner; callers redraw it by setting a new picture.
class TSorbImage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QImage Picture READ Picture WRITE setPicture)

public:
    explicit TSorbImage(QWidget* parent = nullptr);

    const QImage& Picture() const { return picture_; }
    void setPicture(const QImage& picture);
    void setPicture(const QPixmap& picture);

    // With AutoSize set (the default is off) a new picture resizes the control to it.
    bool AutoSize() const { return autoSize_; }
    void setAutoSize(bool on) { autoSize_ = on; }

    QSize sizeHint() const override;

signals:
    void mouseEnter();
    void mouseLeave();
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage picture_;
    bool autoSize_ = false;
};
