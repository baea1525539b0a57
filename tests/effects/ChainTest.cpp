// The fixed order of the chain, and ApplyEffects with its region of the frame.

#include <gtest/gtest.h>

#include "effects/EffectState.h"
#include "effects/Effects.h"
#include "effects/OldFilm.h"
#include "effects/Random.h"
#include "tasks/TaskRecord.h"
#include "Pictures.h"

namespace {

std::array<int, 3> FirstPixel(const TFastDIB& p) { return {p.Bits[0], p.Bits[1], p.Bits[2]}; }

TFastDIB Pixel(int b, int g, int r)
{
    return fx::Flat(1, 1, static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r));
}

TEST(RunEffectChain, AllLevelsZeroChangeNothingAndTakeNoTextureFrame)
{
    TEffectState state;
    fx::MemoryTexture texture;
    texture.Frames.push_back(fx::Flat(2, 2, 0, 0, 0));
    state.Texture = &texture;
    TFastDIB p = fx::Noisy(9, 7, 1);
    const TFastDIB before = p;
    RunEffectChain(p, {}, state);
    EXPECT_EQ(p.Bits, before.Bits);
    EXPECT_EQ(texture.Decodes, 0);
}

TEST(RunEffectChain, HandWorkedOrderOfSteps)
{
    TEffectState state;
    struct Case {
        const char* what;
        TEffectLevels levels;
        std::array<int, 3> in, out;
    };
    auto L = [](auto set) {
        TEffectLevels l;
        set(l);
        return l;
    };
    const std::vector<Case> cases = {
        // Brightness before contrast: 127 -> 128 -> 255 (the other way round it would end at 1).
        {"brightness, contrast", L([](TEffectLevels& l) { l.Brightness = 1; l.Contrast = 127; }), {127, 127, 127}, {255, 255, 255}},
        // Contrast before saturation: inverted first (10 -> 245 ...), then made grey plus one: 645 / 3 + 1.
        {"contrast, saturation", L([](TEffectLevels& l) { l.Contrast = -255; l.Saturation = -255; }), {10, 20, 90}, {216, 216, 216}},
        // The colour channels come last, each on its own channel.
        {"saturation, colours", L([](TEffectLevels& l) { l.Saturation = -255; l.Red = 255; l.Green = -255; l.Blue = 100; }),
         {10, 20, 90}, {125, 0, 255}},
        // Old Film replaces the saturation by its own desaturation, 128 - 4 x 30 = 8.
        {"old film, saturation", L([](TEffectLevels& l) { l.OldFilm = 30; l.Saturation = 255; }), {10, 20, 90}, {40, 40, 42}},
        {"old film 1", L([](TEffectLevels& l) { l.OldFilm = 1; }), {10, 20, 90}, {27, 32, 66}},
    };
    for (const auto& c : cases) {
        TFastDIB p = Pixel(c.in[0], c.in[1], c.in[2]);
        RunEffectChain(p, c.levels, state);
        EXPECT_EQ(FirstPixel(p), c.out) << c.what;
    }
}

TEST(RunEffectChain, EveryStepWithItsOwnParameters)
{
    TEffectState state;
    // The chain against its building blocks called one by one in the fixed order.
    TEffectLevels l;
    l.Brightness = -20;
    l.Mosaic = 2;
    l.Contrast = 40;
    l.Saturation = 70;
    l.Blur = 3;
    l.Sharpen = 2;
    l.Emboss = 1;
    l.Noise = 30;
    l.Red = 10;
    l.Green = -30;
    l.Blue = 50;
    const TFastDIB src = fx::Noisy(17, 12, 5);
    TFastDIB chain = src;
    state.Random.SetSeed(77);
    RunEffectChain(chain, l, state);

    TFastDIB p = src;
    const TByteTable id = IdentityTable();
    auto all = [&](const TByteTable& t) { ApplyChannelTables(p, t, t, t); };
    all(LightnessTable(-20));
    Mosaic(p, 2);
    all(ContrastTable(40));
    Saturate(p, 70 + 256);
    BlurPass(p, 1);
    BlurPass(p, 2);
    BlurPass(p, 3);
    Convolve5(p, 2, SharpenWeights);
    Convolve5(p, 1, EmbossWeights);
    TRandom random;
    random.SetSeed(77);
    AddNoise(p, 30, random);
    ApplyChannelTables(p, LightnessTable(10), id, id);
    ApplyChannelTables(p, id, LightnessTable(-30), id);
    ApplyChannelTables(p, id, id, LightnessTable(50));
    EXPECT_EQ(chain.Bits, p.Bits);
}

TEST(RunEffectChain, LevelsOutsideTheSliderRangesAreHeldToThem)
{
    TEffectState state;
    TFastDIB p = fx::Noisy(6, 6, 2);
    const TFastDIB before = p;
    TEffectLevels neg;
    neg.Mosaic = -3;
    neg.Blur = -1;
    neg.Noise = -8;
    RunEffectChain(p, neg, state);
    EXPECT_EQ(p.Bits, before.Bits);

    TEffectLevels huge, max;
    huge.Blur = 1000;
    huge.Brightness = 999;
    max.Blur = 10;
    max.Brightness = 255;
    TFastDIB a = before, b = before;
    RunEffectChain(a, huge, state);
    RunEffectChain(b, max, state);
    EXPECT_EQ(a.Bits, b.Bits);
}

TEST(RunEffectChain, PicturesWithoutThreeColourBytesAreLeftAlone)
{
    TEffectState state;
    TEffectLevels l;
    l.Brightness = 50;
    l.Blur = 2;
    l.Mosaic = 3;
    l.Noise = 9;
    l.OldFilm = 4;
    for (int bpp : {1, 2}) {
        TFastDIB p = fx::Noisy(5, 4, 1, bpp);
        const TFastDIB before = p;
        RunEffectChain(p, l, state);
        EXPECT_EQ(p.Bits, before.Bits) << bpp << " bytes a pixel";
    }
}

// ---- ApplyEffects and the region ----

// Value 10 x row + column, rows counted from the top as the region is.
const fx::Rows Grid = {
    {0, 1, 2, 3, 4},
    {10, 11, 12, 13, 14},
    {20, 21, 22, 23, 24},
    {30, 31, 32, 33, 34},
    {40, 41, 42, 43, 44},
};

TTree Task(int left, int top, int right, int bottom)
{
    TTree t;
    t.EffectOn = true;
    t.EffectLeft = left;
    t.EffectTop = top;
    t.EffectRight = right;
    t.EffectBottom = bottom;
    return t;
}

TEST(ApplyEffects, WholeFrameWritesTheRegionAndTakesEveryPixel)
{
    TEffectState state;
    // The region from the dialog's smaller frame is replaced by the whole of this larger one.
    TFastDIB frame = fx::Noisy(8, 6, 4);
    fx::MarkPadding(frame);
    TTree t = Task(1, 1, 4, 3);
    t.EffectWholeFrame = true;
    t.Brightness = -255;
    ApplyEffects(frame, t, state);
    EXPECT_EQ(std::vector<int>({t.EffectLeft, t.EffectTop, t.EffectRight, t.EffectBottom}), (std::vector<int>{0, 0, 8, 6}));
    EXPECT_EQ(fx::Channel(frame, 1), fx::Rows(6, std::vector<int>(8, 0)));
    EXPECT_TRUE(fx::PaddingIs(frame));
}

TEST(ApplyEffects, OnlyTheRegionCountedFromTheTopChanges)
{
    TEffectState state;
    TFastDIB frame = fx::Grey(Grid);
    TTree t = Task(1, 1, 4, 3);  // columns 1 .. 3, rows 1 .. 2 from the top
    t.Contrast = -255;            // 10 -> 245-ish: easy to tell apart
    ApplyEffects(frame, t, state);
    const TByteTable inv = ContrastTable(-255);
    fx::Rows expected = Grid;
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 4; ++x)
            expected[y][x] = inv[Grid[y][x]];
    EXPECT_EQ(fx::Channel(frame, 0), expected);
}

TEST(ApplyEffects, TheWorkingPictureStartsAtTheRegionsBottomLeft)
{
    TEffectState state;
    // Mosaic 2 on the 3 x 3 region at (1, 1): its blocks start at the region's bottom-left pixel
    // (frame row 3, column 1) and sample one up and one right of it.
    TFastDIB frame = fx::Grey(Grid);
    TTree t = Task(1, 1, 4, 4);
    t.Mosaic = 2;
    ApplyEffects(frame, t, state);
    EXPECT_EQ(fx::Channel(frame, 2), (fx::Rows{
                                         {0, 1, 2, 3, 4},
                                         {10, 12, 12, 13, 14},
                                         {20, 22, 22, 23, 24},
                                         {30, 22, 22, 23, 34},
                                         {40, 41, 42, 43, 44},
                                     }));
}

TEST(ApplyEffects, RegionReachingOutsideIsCutToTheFrame)
{
    TEffectState state;
    struct Case {
        int l, t, r, b;
        int x0, y0, x1, y1;  // the part of the frame that changes
    };
    const std::vector<Case> cases = {
        {-2, 3, 100, 100, 0, 3, 5, 5},
        {-10, -10, 2, 1, 0, 0, 2, 1},
        {4, -1, 9, 9, 4, 0, 5, 5},
    };
    for (const auto& c : cases) {
        TFastDIB frame = fx::Grey(Grid);
        TTree t = Task(c.l, c.t, c.r, c.b);
        t.Brightness = 255;
        ApplyEffects(frame, t, state);
        fx::Rows expected = Grid;
        for (int y = c.y0; y < c.y1; ++y)
            for (int x = c.x0; x < c.x1; ++x)
                expected[y][x] = 255;
        EXPECT_EQ(fx::Channel(frame, 1), expected) << c.l << "," << c.t << "," << c.r << "," << c.b;
        EXPECT_EQ(t.EffectLeft, c.l) << "the task keeps its own region";
    }
}

TEST(ApplyEffects, EmptyRegionLeavesTheFrameAndTheOldFilmStateAlone)
{
    TEffectState state;
    fx::MemoryTexture texture;
    texture.Frames.assign(4, fx::Flat(2, 2, 0, 0, 0));
    state.Texture = &texture;
    ResetOldFilmLines(state, 0, 5);
    const double x = state.Lines[0]->X;
    const std::vector<std::array<int, 4>> regions = {
        {2, 2, 2, 4}, {3, 1, 1, 4}, {1, 3, 4, 3}, {5, 0, 9, 5}, {0, 5, 5, 9}, {-9, -9, 0, 0}};
    for (const auto& [l, tp, r, b] : regions) {
        TFastDIB frame = fx::Grey(Grid);
        TTree t = Task(l, tp, r, b);
        t.OldFilm = 10;
        t.Brightness = 255;
        ApplyEffects(frame, t, state);
        EXPECT_EQ(fx::Channel(frame, 0), Grid) << l << "," << tp << "," << r << "," << b;
    }
    EXPECT_EQ(texture.Decodes, 0);
    EXPECT_EQ(state.Lines[0]->X, x);
}

TEST(ApplyEffects, FourBytePixelsAndRowsTopFirst)
{
    TEffectState state;
    // A 4-byte frame keeps its fourth byte.
    TFastDIB frame = fx::Grey(Grid, 4);
    TTree t = Task(0, 0, 5, 5);
    t.Brightness = -255;
    ApplyEffects(frame, t, state);
    EXPECT_EQ(fx::Channel(frame, 0), fx::Rows(5, std::vector<int>(5, 0)));
    EXPECT_EQ(fx::Channel(frame, 3), fx::Rows(5, std::vector<int>(5, 0x5A)));

    // A decoder's buffer: rows top first with a gap after each row; the gaps are not touched.
    const int w = 4, h = 3, stride = w * 3 + 5;
    std::vector<uint8_t> buf(static_cast<size_t>(stride) * h, 7);
    TFrameView view{buf.data(), stride, w, h, 3};
    TTree u = Task(1, 0, 3, 2);  // columns 1 .. 2 of the two top rows
    u.Brightness = 255;
    ApplyEffects(view, u, state);
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < stride; ++i) {
            const bool inside = y < 2 && i >= 3 && i < 9;
            ASSERT_EQ(buf[static_cast<size_t>(y) * stride + i], inside ? 255 : 7) << "row " << y << " byte " << i;
        }
}

}  // namespace
