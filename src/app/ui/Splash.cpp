/*
 * Draws the splash picture and runs the dialog from a SplashFader. Each event is passed to the
 * fader first: the show, either timer, or a mouse press or release on the picture. follow then
 * copies the fader's opacity to the window, starts or stops both timers to match its flags, and
 * accepts the dialog once the fader reports Closed. The fader holds all the fade state; this class
 * only mirrors it onto the widgets.
 */
#include "app/ui/Splash.h"

#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

Tlogo_flash::Tlogo_flash(QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName("logo_flash");
    setWindowTitle("Zandoval");
    const QPixmap picture = Picture();
    setFixedSize(picture.size());
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setPixmap(picture);
    Image1->setGeometry(rect());
    Image1->installEventFilter(this);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(30);
    Timer2 = new QTimer(this);
    Timer2->setObjectName("Timer2");
    Timer2->setInterval(2000);
    connect(Timer1, &QTimer::timeout, this, &Tlogo_flash::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &Tlogo_flash::Timer2Timer);
    // Starts invisible; the first non-spontaneous show hands control to the fader.
    setWindowOpacity(0.0);
}

QPixmap Tlogo_flash::Picture()
{
    QPixmap pm(440, 260);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 440, 260);
    ground.setColorAt(0, QColor(24, 52, 86));
    ground.setColorAt(1, QColor(40, 118, 212));
    p.fillRect(pm.rect(), ground);

    // A film strip running across.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(10, 20, 32, 170));
    p.drawRect(QRectF(0, 150, 440, 44));
    p.setBrush(QColor(255, 255, 255, 200));
    // Sprocket holes every 18 pixels at x = 6, 24, … 438: 25 per row, along the top and bottom of
    // the strip.
    for (int x = 6; x < 440; x += 18) {
        p.drawRoundedRect(QRectF(x, 154, 9, 6), 1.5, 1.5);
        p.drawRoundedRect(QRectF(x, 184, 9, 6), 1.5, 1.5);
    }
    for (int i = 0; i < 6; ++i) {
        QLinearGradient frame(0, 162, 0, 182);
        // Six frames 72 pixels apart, with hues 190, 230, 270, 310, 350 and 30 (390 wraps to 30).
        frame.setColorAt(0, QColor::fromHsv((i * 40 + 190) % 360, 120, 240));
        frame.setColorAt(1, QColor::fromHsv((i * 40 + 190) % 360, 160, 170));
        p.setBrush(frame);
        p.drawRect(QRectF(14 + i * 72, 163, 60, 18));
    }

    // A play triangle and the name.
    QPainterPath play;
    play.moveTo(40, 48);
    play.lineTo(40, 112);
    play.lineTo(94, 80);
    play.closeSubpath();
    p.setBrush(QColor(250, 200, 40));
    p.drawPath(play);

    p.setPen(Qt::white);
    QFont title = p.font();
    title.setPointSize(30);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(112, 40, 320, 56), Qt::AlignLeft | Qt::AlignVCenter, "Zandoval");
    QFont sub = p.font();
    sub.setPointSize(11);
    sub.setBold(false);
    p.setFont(sub);
    p.setPen(QColor(220, 232, 246));
    p.drawText(QRect(114, 94, 320, 24), Qt::AlignLeft | Qt::AlignVCenter,
               "Video and audio converter");
    p.setPen(QColor(200, 215, 235));
    p.drawText(QRect(0, 220, 428, 24), Qt::AlignRight | Qt::AlignVCenter, "Loading...");
    return pm;
}

void Tlogo_flash::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system and do not restart the fade.
    if (event->spontaneous())
        return;
    fader_.FormShow();
    follow();
}

void Tlogo_flash::Timer1Timer()
{
    fader_.Timer1Timer();
    follow();
}

void Tlogo_flash::Timer2Timer()
{
    fader_.Timer2Timer();
    follow();
}

void Tlogo_flash::Image1MouseDown()
{
    fader_.Image1MouseDown();
    follow();
}

void Tlogo_flash::Image1MouseUp()
{
    fader_.Image1MouseUp();
    follow();
}

bool Tlogo_flash::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Image1) {
        if (event->type() == QEvent::MouseButtonPress) {
            Image1MouseDown();
            // Presses and releases on the picture are consumed, so they go no further than the
            // fader.
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            Image1MouseUp();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tlogo_flash::follow()
{
    // The fader's opacity runs from 0 to 255; for example, 128 gives about 0.50.
    setWindowOpacity(fader_.Opacity / 255.0);
    auto run = [](QTimer* t, bool on) {
        // State is changed only when needed, because start on a running timer would restart its
        // interval.
        if (on && !t->isActive())
            t->start();
        else if (!on && t->isActive())
            t->stop();
    };
    run(Timer1, fader_.Timer1Running);
    run(Timer2, fader_.Timer2Running);
    // accept ends the modal dialog.
    if (fader_.Closed)
        accept();
}
