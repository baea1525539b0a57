// Blur, sharpen, emboss and mosaic: effects that read other pixels, in place.

#include <gtest/gtest.h>

#include "effects/Effects.h"
#include "Pictures.h"

namespace {

// The in-place passes read straight from the definition: rows bottom first, columns left to
// right, every sample read from the picture as it stands. Slow and plain on purpose.
TFastDIB ReferenceConvolve(TFastDIB p, int r, const TConvolveWeights& w, bool blur)
{
    auto at = [&](int x, int y, int c) {
        x = std::clamp(x, 0, p.Width - 1);
        y = std::clamp(y, 0, p.Height - 1);
        return static_cast<int>(p.Pixel(x, y)[c]);
    };
    const int d = (w.LB + w.RB + w.LA + w.RA + w.C) == 0 ? 1 : w.LB + w.RB + w.LA + w.RA + w.C;
    for (int y = 0; y < p.Height; ++y)
        for (int x = 0; x < p.Width; ++x)
            for (int c = 0; c < 3; ++c) {
                int v;
                if (blur) {
                    v = (at(x - r, y - r, c) + at(x + r, y - r, c) + at(x - r, y + r, c) + at(x + r, y + r, c)) >> 2;
                } else {
                    v = (w.LB * at(x - r, y - r, c) + w.RB * at(x + r, y - r, c) + w.LA * at(x - r, y + r, c)
                         + w.RA * at(x + r, y + r, c) + w.C * at(x, y, c)) / d;
                    v = std::clamp(v, 0, 255);
                }
                p.Pixel(x, y)[c] = static_cast<uint8_t>(v);
            }
    return p;
}

const fx::Rows SingleWhite = {
    {0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0},
    {0, 0, 255, 0, 0},
    {0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0},
};

TEST(BlurPass, InPlacePassIsNotSymmetric)
{
    // Rows nearer the bottom are passed first and their new values feed the rows above; the top
    // row samples itself (clamped) and so picks up its own new left neighbours.
    TFastDIB p = fx::Grey(SingleWhite);
    BlurPass(p, 1);
    EXPECT_EQ(fx::Channel(p, 0), (fx::Rows{
                                     {3, 1, 5, 2, 4},
                                     {3, 11, 0, 11, 3},
                                     {15, 0, 31, 0, 15},
                                     {0, 63, 0, 63, 0},
                                     {0, 0, 0, 0, 0},
                                 }));
    TFastDIB q = fx::Grey(SingleWhite);
    BlurPass(q, 2);
    EXPECT_EQ(fx::Channel(q, 2), (fx::Rows{
                                     {12, 12, 12, 12, 16},
                                     {12, 9, 9, 9, 13},
                                     {19, 16, 32, 20, 20},
                                     {19, 16, 32, 20, 20},
                                     {63, 15, 15, 3, 67},
                                 }));
}

TEST(Convolve5, HandWorkedSharpenAndEmboss)
{
    const fx::Rows spot = {{100, 100, 100}, {100, 200, 100}, {100, 100, 100}};
    TFastDIB s = fx::Grey(spot);
    Convolve5(s, 1, SharpenWeights);
    EXPECT_EQ(fx::Channel(s, 0), (fx::Rows{{73, 103, 73}, {102, 255, 102}, {83, 102, 83}}));
    TFastDIB e = fx::Grey(spot);
    Convolve5(e, 1, EmbossWeights);
    EXPECT_EQ(fx::Channel(e, 1), (fx::Rows{{116, 74, 126}, {77, 165, 74}, {60, 84, 53}}));

    // Negative sums divided by -6 and by 10 truncate towards zero, then clamp.
    const fx::Rows ramp = {{80, 90, 100, 110}, {40, 50, 60, 70}, {0, 10, 20, 30}};
    TFastDIB rs = fx::Grey(ramp);
    Convolve5(rs, 1, SharpenWeights);
    EXPECT_EQ(fx::Channel(rs, 2), (fx::Rows{{90, 101, 110, 123}, {38, 52, 63, 76}, {0, 0, 8, 22}}));
    TFastDIB re = fx::Grey(ramp);
    Convolve5(re, 1, EmbossWeights);
    EXPECT_EQ(fx::Channel(re, 2), (fx::Rows{{12, 45, 38, 50}, {0, 0, 0, 0}, {0, 0, 0, 0}}));
}

TEST(Convolve5, FlatPicturesStayFlat)
{
    for (int v : {0, 1, 77, 128, 254, 255})
        for (int r : {1, 3, 10})
            for (const auto& w : {SharpenWeights, EmbossWeights}) {
                TFastDIB p = fx::Flat(13, 11, static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v));
                fx::MarkPadding(p);
                const TFastDIB before = p;
                Convolve5(p, r, w);
                ASSERT_EQ(p.Bits, before.Bits) << "value " << v << " radius " << r << " centre weight " << w.C;
            }
}

TEST(Convolve5, OtherWeightsAndAZeroSum)
{
    // Weights summing to 0 divide by 1: an edge detector that clamps its negative side.
    const TConvolveWeights edge{1, 1, -1, -1, 0};
    TFastDIB p = fx::Grey({{10, 10}, {30, 30}});
    Convolve5(p, 1, edge);
    // Both rows sample themselves (clamped), so each right pixel sees its left one's new value.
    EXPECT_EQ(fx::Channel(p, 0), (fx::Rows{{70, 10}, {40, 50}}));
}

// The row-at-a-time passes against the plain definition on pictures of awkward sizes, where the
// clamped rows and columns, the in-place reads and the layout all come into play.
TEST(NeighbourPasses, MatchThePlainDefinitionOnAwkwardSizes)
{
    const std::vector<std::pair<int, int>> sizes = {{1, 1}, {1, 6}, {6, 1}, {2, 2}, {5, 3}, {7, 9}, {23, 17}, {41, 8}};
    for (const auto& [w, h] : sizes)
        for (int bpp : {3, 4})
            for (int r : {1, 2, 3, 10}) {
                const TFastDIB src = fx::Noisy(w, h, static_cast<uint32_t>(w * 131 + h * 7 + r), bpp);
                TFastDIB b = src;
                BlurPass(b, r);
                ASSERT_EQ(b.Bits, ReferenceConvolve(src, r, {}, true).Bits) << "blur " << w << "x" << h << " r " << r << " bpp " << bpp;
                for (const auto& wt : {SharpenWeights, EmbossWeights, TConvolveWeights{2, -1, 3, 0, 1}}) {
                    TFastDIB c = src;
                    Convolve5(c, r, wt);
                    ASSERT_EQ(c.Bits, ReferenceConvolve(src, r, wt, false).Bits)
                        << "convolve " << w << "x" << h << " r " << r << " bpp " << bpp << " centre " << wt.C;
                }
            }
}

TEST(Mosaic, HandWorkedBlocksOnFiveByFive)
{
    // Value = 10 x stored row + column; the top row is stored row 4.
    const fx::Rows grid = {
        {40, 41, 42, 43, 44},
        {30, 31, 32, 33, 34},
        {20, 21, 22, 23, 24},
        {10, 11, 12, 13, 14},
        {0, 1, 2, 3, 4},
    };
    struct Case {
        int n;
        fx::Rows out;
    };
    const std::vector<Case> cases = {
        // Each pixel takes its upper-right neighbour; the top row and right column repeat.
        {1, {{41, 42, 43, 44, 44}, {41, 42, 43, 44, 44}, {31, 32, 33, 34, 34}, {21, 22, 23, 24, 24}, {11, 12, 13, 14, 14}}},
        // 2 x 2 blocks take the pixel one up and one right of their bottom-left corner; the last
        // row and column are 1-pixel blocks clamped to the top row and right column.
        {2, {{41, 41, 43, 43, 44}, {31, 31, 33, 33, 34}, {31, 31, 33, 33, 34}, {11, 11, 13, 13, 14}, {11, 11, 13, 13, 14}}},
        {3, {{42, 42, 42, 44, 44}, {42, 42, 42, 44, 44}, {22, 22, 22, 24, 24}, {22, 22, 22, 24, 24}, {22, 22, 22, 24, 24}}},
        {30, {{44, 44, 44, 44, 44}, {44, 44, 44, 44, 44}, {44, 44, 44, 44, 44}, {44, 44, 44, 44, 44}, {44, 44, 44, 44, 44}}},
    };
    for (const auto& c : cases) {
        TFastDIB p = fx::Grey(grid);
        fx::MarkPadding(p);
        Mosaic(p, c.n);
        EXPECT_EQ(fx::Channel(p, 0), c.out) << "n " << c.n;
        EXPECT_EQ(fx::Channel(p, 2), c.out) << "n " << c.n;
        EXPECT_TRUE(fx::PaddingIs(p));
    }
}

TEST(Mosaic, CopiesTheFourthByteWithThePixel)
{
    TFastDIB p = fx::Grey({{1, 2}, {3, 4}}, 4);
    p.Pixel(1, 1)[3] = 0x77;  // the sample of the only 2 x 2 block
    Mosaic(p, 2);
    EXPECT_EQ(fx::Channel(p, 0), (fx::Rows{{2, 2}, {2, 2}}));
    EXPECT_EQ(fx::Channel(p, 3), (fx::Rows{{0x77, 0x77}, {0x77, 0x77}}));
}

}  // namespace
