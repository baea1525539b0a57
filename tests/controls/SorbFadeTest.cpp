/*
 * Tests TSorbFade, the state behind the button's cross-fade, without any widget. MouseEnter,
 * MouseLeave, LeftDown, LeftUp and SetEnabled change the state. Each FadeStep returns the level to
 * draw or nothing, and the level moves by 10 per tick until the fade ends at 255 or 0. shown()
 * tells whether a blend or a plain frame is displayed. Also checks SorbFrameWidth, the
 * shifted-product BlendTable, and BlendFrames, which blends a normal picture toward a hover
 * picture in place, channel by channel.
 */
#include "controls/SorbFade.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Ticks until the fade timer stops; returns the level drawn in each tick.
std::vector<int> runFade(TSorbFade& f, int maxTicks = 100)
{
    // Only ticks that return a level are kept. maxTicks ends the loop if the timer never stops.
    std::vector<int> levels;
    for (int i = 0; i < maxTicks && f.timerRunning(); ++i)
        if (auto l = f.FadeStep())
            levels.push_back(*l);
    return levels;
}

std::vector<int> range(int from, int to, int step)
{
    std::vector<int> v;
    for (int x = from; step > 0 ? x <= to : x >= to; x += step)
        v.push_back(x);
    return v;
}

TEST(SorbFade, FadeInFromRestDrawsZeroToTwoFiftyThenTheHoverFrame)
{
    TSorbFade f;
    f.SetAni(true);
    f.MouseEnter();
    EXPECT_TRUE(f.timerRunning());
    EXPECT_TRUE(f.FadingIn());
    const auto levels = runFade(f);
    // Twenty-six levels, 0 through 250, are drawn. The fade then ends on the plain hover frame
    // with level 255 instead of drawing a blend at 255.
    EXPECT_EQ(levels, range(0, 250, 10));
    EXPECT_EQ(levels.size(), 26u);
    EXPECT_EQ(f.shown(), (TSorbShown{false, SorbHover, 0}));
    EXPECT_EQ(f.FadeLevel(), 255);
    EXPECT_FALSE(f.FadingIn());
    EXPECT_FALSE(f.FadingOut());
}

TEST(SorbFade, FadeOutFromTheHoverFrameDrawsTwoFiftyFiveDownToFive)
{
    TSorbFade f;
    f.SetAni(true);
    f.MouseEnter();
    runFade(f);
    f.MouseLeave();
    EXPECT_TRUE(f.FadingOut());
    // Counting down from 255 by 10 gives 255, 245, ..., 5. The next value would be -5, so the fade
    // ends on plain normal with level 0.
    EXPECT_EQ(runFade(f), range(255, 5, -10));
    EXPECT_EQ(f.shown(), (TSorbShown{false, SorbNormal, 0}));
    EXPECT_EQ(f.FadeLevel(), 0);
    EXPECT_FALSE(f.timerRunning());
}

TEST(SorbFade, EachTickShowsTheBlendUntilTheLastOne)
{
    TSorbFade f;
    f.SetAni(true);
    f.MouseEnter();
    f.FadeStep();
    f.FadeStep();
    // The last blend shown is at 10 while FadeLevel already reads 20, so the level is the one the
    // next tick will draw.
    EXPECT_EQ(f.shown(), (TSorbShown{true, SorbNormal, 10}));
    EXPECT_EQ(f.FadeLevel(), 20);
    EXPECT_TRUE(f.timerRunning());
}

TEST(SorbFade, LeavingDuringAFadeInReversesFromTheLevelReached)
{
    TSorbFade f;
    f.SetAni(true);
    f.MouseEnter();
    for (int i = 0; i < 5; ++i)
        f.FadeStep();  // drew 0..40, level now 50
    f.MouseLeave();
    EXPECT_TRUE(f.FadingOut());
    EXPECT_FALSE(f.FadingIn());
    // This reversal starts at the level reached, 50, and reaches 0 exactly, so 0 is drawn, unlike
    // the run from 255 that stops at 5.
    EXPECT_EQ(runFade(f), (std::vector<int>{50, 40, 30, 20, 10, 0}));
    EXPECT_EQ(f.shown().frame, SorbNormal);

    // And entering again during a fade out turns back up.
    f.MouseEnter();
    runFade(f);
    f.MouseLeave();
    for (int i = 0; i < 3; ++i)
        f.FadeStep();  // 255, 245, 235 -> level 225
    f.MouseEnter();
    // Going up from 225, the value 255 is hit exactly and drawn, unlike the run from 0 whose last
    // drawn level is 250.
    EXPECT_EQ(runFade(f), (std::vector<int>{225, 235, 245, 255}));
    EXPECT_EQ(f.shown().frame, SorbHover);
}

TEST(SorbFade, PressInterruptsAFadeShowsPressedAndLeavesLevelAt255)
{
    TSorbFade f;
    f.SetAni(true);
    f.MouseEnter();
    for (int i = 0; i < 4; ++i)
        f.FadeStep();
    // A press mid-fade stops the timer and sets the level to 255, which is why the later leave
    // fades out from 255.
    f.LeftDown();
    EXPECT_FALSE(f.timerRunning());
    EXPECT_FALSE(f.FadingIn());
    EXPECT_EQ(f.FadeLevel(), 255);
    EXPECT_EQ(f.shown(), (TSorbShown{false, SorbPressed, 0}));
    f.LeftUp();
    EXPECT_EQ(f.shown(), (TSorbShown{false, SorbHover, 0}));
    EXPECT_FALSE(f.timerRunning());
    f.MouseLeave();
    EXPECT_EQ(runFade(f), range(255, 5, -10));
}

TEST(SorbFade, WithoutAniFramesSwapAtOnce)
{
    TSorbFade f;
    f.MouseEnter();
    EXPECT_FALSE(f.timerRunning());
    EXPECT_EQ(f.shown(), (TSorbShown{false, SorbHover, 0}));
    f.MouseLeave();
    EXPECT_EQ(f.shown(), (TSorbShown{false, SorbNormal, 0}));
    // Without Ani no fade runs, so FadeStep gives no level.
    EXPECT_FALSE(f.FadeStep().has_value());
}

TEST(SorbFade, DisabledShowsItsFrameAndIgnoresHover)
{
    // Disabled behaviour must match with and without Ani.
    for (bool ani : {false, true}) {
        TSorbFade f;
        f.SetAni(ani);
        f.SetEnabled(false);
        EXPECT_EQ(f.shown(), (TSorbShown{false, SorbDisabled, 0}));
        EXPECT_EQ(f.PaintFrame(), SorbDisabled);
        f.MouseEnter();
        EXPECT_FALSE(f.timerRunning());
        EXPECT_EQ(f.shown().frame, SorbDisabled);
        f.MouseLeave();
        EXPECT_EQ(f.shown().frame, SorbDisabled);
    }
}

TEST(SorbFade, DisablingStopsARunningFade)
{
    TSorbFade f;
    f.SetAni(true);
    f.MouseEnter();
    f.FadeStep();
    f.SetEnabled(false);
    EXPECT_FALSE(f.timerRunning());
    // Disabling replaces a running blend with the plain disabled frame. Enabling again shows
    // normal even though the mouse last entered.
    EXPECT_EQ(f.shown(), (TSorbShown{false, SorbDisabled, 0}));
    f.SetEnabled(true);
    EXPECT_EQ(f.shown(), (TSorbShown{false, SorbNormal, 0}));
}

TEST(SorbFade, FrameWidthIsAQuarterOfThePicture)
{
    // The frame width is integer division by 4: 135 / 4 = 33 and 3 / 4 = 0.
    EXPECT_EQ(SorbFrameWidth(0), 0);
    EXPECT_EQ(SorbFrameWidth(132), 33);
    EXPECT_EQ(SorbFrameWidth(135), 33);
    EXPECT_EQ(SorbFrameWidth(3), 0);
}

TEST(BlendTable, HoldsTheFlooredProductShiftedBy8)
{
    const TBlendTable& t = BlendTable();
    struct Case { int i, j, value; };
    for (const Case& c : {Case{0, 255, 0}, Case{255, 255, 254}, Case{128, 100, 50}, Case{128, -100, -50},
                          Case{10, -4, -1}, Case{255, -255, -255}, Case{1, -1, -1}, Case{250, -10, -10}}) {
        // At(i, j) is (i * j) >> 8 rounded toward minus infinity: 255 * 255 = 65025 gives 254, and
        // 10 * -4 = -40 gives -1, not 0.
        EXPECT_EQ(t.At(c.i, c.j), c.value) << c.i << " x " << c.j;
    }
}

TEST(BlendFrames, MatchesHandComputedChannels)
{
    // Normal and hover channel pairs with the level and the expected result.
    struct Case { uint8_t n, v; int level; uint8_t out; };
    const Case cases[] = {
        {100, 200, 128, 150},  // 100 + (12800 >> 8)
        {200, 100, 128, 150},  // 200 + (-12800 >> 8) = 200 - 50
        {7, 3, 10, 6},         // -40 >> 8 is -1 (floor), not 0
        {0, 255, 250, 249},    // 63750 >> 8
        {10, 0, 250, 0},       // -2500 >> 8 = -10
        {255, 0, 255, 0},      // low byte of -255 is 1; 255 + 1 wraps to 0
        {42, 99, 0, 42},       // level 0 keeps the normal frame
        {80, 80, 200, 80},
    };
    for (const Case& c : cases) {
        uint8_t n = c.n, v = c.v;
        // The descriptor follows the next test's layout: data, two sizes of 1, one byte per row
        // and one byte per pixel, so there is a single one-byte pixel. The result is written back
        // into n.
        BlendFrames({&n, 1, 1, 1, 1}, {&v, 1, 1, 1, 1}, c.level);
        EXPECT_EQ(int(n), int(c.out)) << int(c.n) << "->" << int(c.v) << " at " << c.level;
    }
}

TEST(BlendFrames, WorksPerChannelAndLeavesRowPaddingAlone)
{
    // Two 2x2 BGR pictures with rows padded to 8 bytes; padding bytes hold 0xEE.
    uint8_t normal[16], hover[16];
    std::fill(std::begin(normal), std::end(normal), 0xEE);
    std::fill(std::begin(hover), std::end(hover), 0xEE);
    const uint8_t n[2][6] = {{0, 50, 100, 150, 200, 250}, {10, 20, 30, 40, 50, 60}};
    const uint8_t v[2][6] = {{255, 50, 0, 0, 255, 200}, {60, 50, 40, 30, 20, 10}};
    for (int y = 0; y < 2; ++y)
        for (int c = 0; c < 6; ++c) {
            normal[y * 8 + c] = n[y][c];
            hover[y * 8 + c] = v[y][c];
        }
    // At level 100, each row's first six bytes are blended. Bytes 6 and 7 are row padding and must
    // still hold 0xEE afterwards.
    BlendFrames({normal, 2, 2, 8, 3}, {hover, 2, 2, 8, 3}, 100);
    const uint8_t expected[2][6] = {
        // 0+(25500>>8)=99, 50, 100+(-10000>>8)=60, 150+(-15000>>8)=91, 200+(5500>>8)=221, 250+(-5000>>8)=230
        {99, 50, 60, 91, 221, 230},
        // 10+19, 20+11, 30+3, 40+(-1000>>8)=36, 50+(-3000>>8)=38, 60+(-5000>>8)=40
        {29, 31, 33, 36, 38, 40},
    };
    for (int y = 0; y < 2; ++y) {
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(int(normal[y * 8 + c]), int(expected[y][c])) << "row " << y << " byte " << c;
        EXPECT_EQ(normal[y * 8 + 6], 0xEE);
        EXPECT_EQ(normal[y * 8 + 7], 0xEE);
    }
}

}  // namespace
