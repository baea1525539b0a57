/*
 * Holds the splash fade as plain state; the window calls these methods on its timer ticks and
 * clicks, then reads the Running flags and Opacity.
 */
#include "app/SplashFader.h"

void SplashFader::FormShow()
{
    Timer1Running = true;
    SplashAlpha = 0;
    SplashFadingOut = false;
}

void SplashFader::Timer1Timer()
{
    if (Closed)
        return;
    if (SplashAlpha > 255) {
        SplashAlpha = 255;
        Timer1Running = false;
        Timer2Running = true;
    }
    // The mask keeps the value within 0 .. 255.
    Opacity = SplashAlpha & 0xFF;
    SplashAlpha += SplashFadingOut ? -10 : 15;
    // The fade-out ends on the tick that takes alpha below zero, for example 5 - 10 = -5.
    if (SplashAlpha < 0) {
        Closed = true;
        // Closing ends the splash; no later tick may show it again.
        Timer1Running = Timer2Running = false;
    }
}

void SplashFader::Timer2Timer()
{
    if (Closed)
        return;
    SplashFadingOut = true;
    Timer2Running = false;
    Timer1Running = true;
}

void SplashFader::click()
{
    if (Closed)
        return;
    // A click while fading out does nothing.
    if (Timer1Running && !SplashFadingOut) {
        SplashAlpha = 255;
        Timer1Running = false;
        Timer2Running = true;
        Opacity = 255;
    } else if (Timer2Running) {
        SplashFadingOut = true;
        Timer2Running = false;
        Timer1Running = true;
    }
}
