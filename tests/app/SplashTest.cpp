#include "app/SplashFader.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

struct FadeRun {
    std::vector<int> opacities;  // what each Timer1 tick showed
    int holds = 0;               // Timer2 ticks
};

// Drives the fade as the timers would (Timer1 while it runs, else Timer2), until it closes.
FadeRun untilClosed(SplashFader& f)
{
    FadeRun run;
    for (int guard = 0; guard < 1000 && !f.Closed; ++guard) {
        if (f.Timer1Running) {
            f.Timer1Timer();
            run.opacities.push_back(f.Opacity);
        } else if (f.Timer2Running) {
            f.Timer2Timer();
            ++run.holds;
        } else {
            break;
        }
    }
    return run;
}

std::vector<int> range(int from, int to, int step)
{
    std::vector<int> v;
    for (int x = from; step > 0 ? x <= to : x >= to; x += step)
        v.push_back(x);
    return v;
}

}  // namespace

// Without mouse input: fade in by 15 from 0 to 255, hold for two Timer2 periods, fade out by
// 10 from 245 until the value drops below 0, then close.
TEST(Splash, FadesInHoldsTwiceAndFadesOut)
{
    SplashFader f;
    EXPECT_FALSE(f.Timer1Running);
    EXPECT_FALSE(f.Timer2Running);
    f.FormShow();
    EXPECT_TRUE(f.Timer1Running);

    const FadeRun run = untilClosed(f);
    std::vector<int> expected = range(0, 255, 15);  // 0, 15, ..., 255
    expected.push_back(255);                          // 270 found: back to 255, hold
    expected.push_back(255);                          // after hold 1: 270 again, hold again
    for (int v : range(245, 5, -10))
        expected.push_back(v);
    EXPECT_EQ(run.opacities, expected);
    EXPECT_EQ(run.holds, 2);
    EXPECT_TRUE(f.Closed);
    EXPECT_FALSE(f.Timer1Running);
    EXPECT_FALSE(f.Timer2Running);

    // The fade-in is 18 ticks of 30 ms, the holds two of 2000 ms, the fade-out 26 ticks:
    // about 5 seconds in all.
    const int ms = 30 * static_cast<int>(run.opacities.size()) + 2000 * run.holds;
    EXPECT_GT(ms, 4500);
    EXPECT_LT(ms, 6500);
}

// A click (press and release) during the fade-in jumps to full opacity and starts the
// fade-out at once.
TEST(Splash, ClickDuringFadeInJumpsToFullAndFadesOut)
{
    SplashFader f;
    f.FormShow();
    for (int i = 0; i < 4; ++i)
        f.Timer1Timer();
    EXPECT_EQ(f.Opacity, 45);

    f.Image1MouseDown();
    EXPECT_EQ(f.Opacity, 255);
    EXPECT_EQ(f.SplashAlpha, 255);
    EXPECT_FALSE(f.Timer1Running);
    EXPECT_TRUE(f.Timer2Running);

    f.Image1MouseUp();
    EXPECT_TRUE(f.SplashFadingOut);
    EXPECT_TRUE(f.Timer1Running);
    EXPECT_FALSE(f.Timer2Running);

    const FadeRun run = untilClosed(f);
    std::vector<int> expected = {255};
    for (int v : range(245, 5, -10))
        expected.push_back(v);
    EXPECT_EQ(run.opacities, expected);
    EXPECT_EQ(run.holds, 0);
}

// A click while fading out changes nothing; a click during the hold starts the fade-out.
TEST(Splash, ClickWhileHoldingStartsFadeOutAndIsIgnoredWhileFading)
{
    SplashFader f;
    f.FormShow();
    while (!f.Timer2Running)
        f.Timer1Timer();
    f.Image1MouseDown();
    EXPECT_TRUE(f.SplashFadingOut);
    EXPECT_TRUE(f.Timer1Running);

    f.Timer1Timer();  // 270 is still above 255: hold once more
    EXPECT_TRUE(f.Timer2Running);
    f.Timer2Timer();
    f.Timer1Timer();
    const SplashFader before = f;
    f.Image1MouseUp();
    EXPECT_EQ(f.SplashAlpha, before.SplashAlpha);
    EXPECT_EQ(f.Timer1Running, before.Timer1Running);
    EXPECT_EQ(f.Timer2Running, before.Timer2Running);
}
