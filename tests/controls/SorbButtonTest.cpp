/*
 * Drives TSorbButton and TSorbImage as real widgets. Each test loads a synthetic strip of four
 * solid-colour frames and sends enter, leave and mouse events. It steps the fade by hand with
 * FadeStep, then checks the signals and the colour grabbed from the widget. Because every frame is
 * one flat colour, a single grabbed pixel tells which frame is shown, or which blend level between
 * normal and hover.
 */
#include "controls/ui/SorbButton.h"
#include "controls/ui/SorbImage.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEnterEvent>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// The frame colours in strip order: normal, hover, pressed, disabled. Normal and hover differ in
// every channel, so a blend shows in all three.
const QColor kNormal(100, 10, 200);
const QColor kHover(200, 110, 0);
const QColor kPressed(0, 255, 0);
const QColor kDisabled(128, 128, 128);

// A strip of four solid 6 x 4 frames.
QImage strip()
{
    QImage img(24, 4, QImage::Format_RGB32);
    const QColor colours[] = {kNormal, kHover, kPressed, kDisabled};
    QPainter p(&img);
    for (int k = 0; k < 4; ++k)
        p.fillRect(QRect(6 * k, 0, 6, 4), colours[k]);
    return img;
}

// The default point (2, 2) lies inside the 6 x 4 frame the button takes from the strip.
QColor shownColour(QWidget& w, QPoint at = {2, 2})
{
    return w.grab().toImage().pixelColor(at);
}

// The blend rule on one channel: n + ((level * (v - n)) >> 8).
int blend(int n, int v, int level) { return n + ((level * (v - n)) >> 8); }

// Example at level 120: red is 100 + (12000 >> 8) = 146, green is 10 + 46 = 56, and blue is 200 +
// (-24000 >> 8) = 200 - 94 = 106.
QColor blended(int level)
{
    return QColor(blend(kNormal.red(), kHover.red(), level), blend(kNormal.green(), kHover.green(), level),
                  blend(kNormal.blue(), kHover.blue(), level));
}

// The local, scene and global positions are all (1, 1). sendEvent delivers at once, so the
// button's reaction is complete when it returns.
void enter(QWidget& w)
{
    QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(&w, &e);
}

void leave(QWidget& w)
{
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(&w, &e);
}

TEST(SorbButton, NewButtonIs105SquareWithoutPictureAndDrawsNothing)
{
    QWidget parent;
    parent.setAutoFillBackground(true);
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, QColor(1, 2, 3));
    parent.setPalette(pal);
    parent.resize(120, 120);
    TSorbButton b(&parent);
    EXPECT_EQ(b.size(), QSize(105, 105));
    EXPECT_FALSE(b.Ani());
    EXPECT_EQ(b.FrameWidth(), 0);
    // Grabbing the parent also renders the child. The parent's own colour at (50, 50) therefore
    // means the button painted nothing over it.
    EXPECT_EQ(parent.grab().toImage().pixelColor(50, 50), QColor(1, 2, 3));
    QSignalSpy clicks(&b, &TSorbButton::clicked);
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
}

TEST(SorbButton, SettingThePictureSizesToOneFrameAndSwitchesAniOn)
{
    TSorbButton b;
    b.setPicture(strip());
    // The size is one frame: a width of 24 / 4 = 6 and the full height of 4.
    EXPECT_EQ(b.size(), QSize(6, 4));
    EXPECT_EQ(b.sizeHint(), QSize(6, 4));
    EXPECT_TRUE(b.Ani());
    EXPECT_EQ(b.FrameWidth(), 6);
    EXPECT_EQ(shownColour(b), kNormal);
    EXPECT_EQ(b.FadeTimer()->interval(), 10);
    EXPECT_FALSE(b.FadeTimer()->isActive());

    TSorbButton kept;
    kept.setAni(false);
    // With Ani switched off first, loadPicture keeps the 105 square and leaves Ani off, unlike
    // setPicture.
    kept.loadPicture(strip());
    EXPECT_EQ(kept.size(), QSize(105, 105));
    EXPECT_FALSE(kept.Ani());
    EXPECT_EQ(shownColour(kept), kNormal);
}

TEST(SorbButton, CrossFadesOnTicksAndShowsTheBlendedPixels)
{
    TSorbButton b;
    b.setPicture(strip());
    enter(b);
    EXPECT_TRUE(b.FadeTimer()->isActive());
    // Thirteen steps draw levels 0, 10, ..., 120, so the last painted blend is level 120.
    // Twenty-six steps finish the fade on the plain hover frame with level 255 and the timer
    // stopped.
    for (int i = 0; i < 13; ++i)
        b.FadeStep();  // last drawn level: 120
    EXPECT_EQ(shownColour(b), blended(120));
    for (int i = 13; i < 26; ++i)
        b.FadeStep();
    EXPECT_FALSE(b.FadeTimer()->isActive());
    EXPECT_EQ(shownColour(b), kHover);
    EXPECT_EQ(b.FadeLevel(), 255);

    leave(b);
    EXPECT_TRUE(b.FadeTimer()->isActive());
    b.FadeStep();
    // The first fade-out step paints the level-255 blend, which is not kHover. Red is 100 + (25500
    // >> 8) = 199 against 200.
    EXPECT_EQ(shownColour(b), blended(255));
    // The cap of 30 steps ends the loop even if the timer never stops.
    for (int i = 0; i < 30 && b.FadeTimer()->isActive(); ++i)
        b.FadeStep();
    EXPECT_EQ(shownColour(b), kNormal);
    EXPECT_EQ(b.FadeLevel(), 0);
}

TEST(SorbButton, PressShowsPressedFrameAndReleaseClicksWithHoverFrame)
{
    TSorbButton b;
    b.setPicture(strip());
    enter(b);
    b.FadeStep();
    QSignalSpy clicks(&b, &TSorbButton::clicked);
    QSignalSpy downs(&b, &TSorbButton::mouseDown);
    // A press while hovered stops the fade, sets level 255 and shows the pressed frame. It emits
    // mouseDown but not yet clicked.
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(b.FadeTimer()->isActive());
    EXPECT_EQ(b.FadeLevel(), 255);
    EXPECT_EQ(shownColour(b), kPressed);
    EXPECT_EQ(downs.count(), 1);
    EXPECT_EQ(clicks.count(), 0);
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(shownColour(b), kHover);

    // Released outside: no click.
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(2, 2));
    // (50, 50) lies outside the 6 x 4 button, so this release gives no click.
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(clicks.count(), 1);
}

TEST(SorbButton, DisabledShowsFrameThreeIgnoresHoverButStillReportsIt)
{
    TSorbButton b;
    b.setPicture(strip());
    b.setEnabled(false);
    EXPECT_EQ(shownColour(b), kDisabled);
    QSignalSpy entered(&b, &TSorbButton::mouseEnter);
    // While disabled, enter starts no fade and keeps frame three, yet mouseEnter is still emitted.
    enter(b);
    EXPECT_FALSE(b.FadeTimer()->isActive());
    EXPECT_EQ(shownColour(b), kDisabled);
    EXPECT_EQ(entered.count(), 1);
    QSignalSpy clicks(&b, &TSorbButton::clicked);
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 0);
    b.setEnabled(true);
    EXPECT_EQ(shownColour(b), kNormal);
}

TEST(SorbButton, EnterAndLeaveAreReportedAfterTheButtonsOwnReaction)
{
    TSorbButton b;
    b.setPicture(strip());
    b.setAni(false);
    QColor atEnter, atLeave;
    // These slots grab the widget when the signals arrive, so they see the state after the button
    // has reacted to enter and leave.
    QObject::connect(&b, &TSorbButton::mouseEnter, [&] { atEnter = shownColour(b); });
    QObject::connect(&b, &TSorbButton::mouseLeave, [&] { atLeave = shownColour(b); });
    enter(b);
    EXPECT_EQ(atEnter, kHover);
    leave(b);
    EXPECT_EQ(atLeave, kNormal);

    b.setAni(true);
    bool fadingWhenReported = false;
    // This is added alongside the earlier lambdas, which also run on this enter.
    QObject::connect(&b, &TSorbButton::mouseEnter, [&] { fadingWhenReported = b.FadeTimer()->isActive(); });
    enter(b);
    EXPECT_TRUE(fadingWhenReported);
}

TEST(SorbImage, ReportsEnterLeaveAndDrawsItsPicture)
{
    TSorbImage img;
    img.setAutoSize(true);
    QImage pic(20, 5, QImage::Format_RGB32);
    pic.fill(QColor(9, 8, 7));
    img.setPicture(pic);
    EXPECT_EQ(img.size(), QSize(20, 5));
    EXPECT_EQ(img.grab().toImage().pixelColor(10, 2), QColor(9, 8, 7));
    QSignalSpy entered(&img, &TSorbImage::mouseEnter);
    QSignalSpy left(&img, &TSorbImage::mouseLeave);
    QSignalSpy downs(&img, &TSorbImage::mouseDown);
    enter(img);
    leave(img);
    QTest::mousePress(&img, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(left.count(), 1);
    ASSERT_EQ(downs.count(), 1);
    // Index 2 is the signal's third argument, which carries the press position.
    EXPECT_EQ(downs.at(0).at(2).toPoint(), QPoint(3, 3));
}

}  // namespace
