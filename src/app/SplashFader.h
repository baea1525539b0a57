#pragma once

// The splash window's fade: in from transparent in steps of 15 every Timer1 tick (30 ms), a
// hold at full opacity (Timer2, 2000 ms), then out in steps of 10 until it closes. A click
// during the fade-in jumps to full opacity; a click while holding starts the fade-out.
// The window runs the timers as Timer1Running / Timer2Running say after each call and shows
// Opacity; a test drives it tick by tick.
class SplashFader {
public:
    int SplashAlpha = 0;          // the next opacity value
    bool SplashFadingOut = false;
    bool Timer1Running = false;
    bool Timer2Running = false;
    int Opacity = 0;              // 0..255, as last set
    bool Closed = false;          // the splash asked to close

    void FormShow();
    void Timer1Timer();
    void Timer2Timer();
    // Press and release over the picture do the same.
    void Image1MouseDown() { click(); }
    void Image1MouseUp() { click(); }

private:
    void click();
};
