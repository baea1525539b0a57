// Bilinear scaling of the texture to the working picture, 16.16 fixed point.

#include <gtest/gtest.h>

#include "effects/PictureOps.h"
#include "Pictures.h"

namespace {

// Makes a destination of the requested size and layout and scales src into it. The destination
// alone sets the output size.
TFastDIB Scaled(const TFastDIB& src, int w, int h, int bpp = 3)
{
    TFastDIB d;
    d.SetSize(w, h, bpp);
    ScaleBilinear(src, d);
    return d;
}

TEST(ScaleBilinear, HandWorkedWidening)
{
    // stepX = 65536 / 3 = 21845; at column 2 the weight product 65536 x 43690 passes 2^31.
    EXPECT_EQ(fx::Channel(Scaled(fx::Grey({{0, 255}}), 3, 1), 0), (fx::Rows{{0, 84, 169}}));

    // 2 x 2 to 5 x 3; the weights of a row add up to 65537, so a flat picture stays flat.
    const TFastDIB src = fx::Grey({{200, 255}, {0, 100}});
    // The last listed row samples one source row at fraction 0. In column 1, u = 13107, so 13107 x
    // 100 plus the a1 = 1 share of 200 gives 1310900, and >> 16 leaves 20.
    EXPECT_EQ(fx::Channel(Scaled(src, 5, 3), 1), (fx::Rows{
                                                     {133, 147, 161, 175, 189},
                                                     {66, 83, 100, 117, 134},
                                                     {0, 20, 40, 60, 80},
                                                 }));
}

TEST(ScaleBilinear, HandWorkedShrinking)
{
    // Both steps are 2 x 65536 / 2 = 65536, so every fraction is 0 and each output takes one
    // source pixel. The a1 = 1 share of its neighbour is lost in the >> 16. The third column and
    // one of the three rows are never sampled.
    const TFastDIB src = fx::Grey({{70, 80, 90}, {40, 50, 60}, {10, 20, 30}});
    EXPECT_EQ(fx::Channel(Scaled(src, 2, 2), 2), (fx::Rows{{40, 50}, {10, 20}}));
}

TEST(ScaleBilinear, FlatStaysFlatFromAnySize)
{
    for (int v : {0, 1, 100, 254, 255})
        for (const auto& [ws, hs] : std::vector<std::pair<int, int>>{{1, 1}, {1, 7}, {7, 1}, {320, 240}}) {
            // The source has four bytes a pixel and is scaled into both layouts. A source size of
            // 1 gives a step of 0 along that axis.
            const TFastDIB src = fx::Flat(ws, hs, static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v), 4);
            for (int bpp : {3, 4}) {
                const TFastDIB d = Scaled(src, 9, 5, bpp);
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(fx::Channel(d, c), fx::Rows(5, std::vector<int>(9, v))) << ws << "x" << hs << " v " << v;
            }
        }
}

// The formula evaluated in 64 bits, with nothing that could wrap.
TFastDIB Reference(const TFastDIB& s, int wd, int hd)
{
    TFastDIB d;
    d.SetSize(wd, hd);
    // All arithmetic is in int64_t: (40000 - 1) x 65536 is about 2.6e9, beyond the 32-bit signed
    // range.
    const int64_t stepX = (int64_t{s.Width} - 1) * 65536 / wd, stepY = (int64_t{s.Height} - 1) * 65536 / hd;
    for (int64_t yd = 0; yd < hd; ++yd) {
        // The last source row has no row after it, so it is paired with itself. The last column is
        // handled the same way through x1.
        const int64_t fy = yd * stepY, y0 = fy >> 16, y1 = y0 < s.Height - 1 ? y0 + 1 : y0;
        const int64_t a0 = 65536 - (fy & 65535), a1 = (fy & 65535) + 1;
        for (int64_t xd = 0; xd < wd; ++xd) {
            const int64_t fx = xd * stepX, x0 = fx >> 16, x1 = std::min<int64_t>(x0 + 1, s.Width - 1), u = fx & 65535;
            // u splits each row's weight between the two columns: w00 + w01 = a0 and w10 + w11 =
            // a1.
            const int64_t w01 = (a0 * u) >> 16, w00 = a0 - w01, w11 = (a1 * u) >> 16, w10 = a1 - w11;
            for (int c = 0; c < 3; ++c) {
                const auto S = [&](int64_t x, int64_t y) { return int64_t{s.Pixel(static_cast<int>(x), static_cast<int>(y))[c]}; };
                d.Pixel(static_cast<int>(xd), static_cast<int>(yd))[c] =
                    static_cast<uint8_t>((w00 * S(x0, y0) + w01 * S(x1, y0) + w10 * S(x0, y1) + w11 * S(x1, y1)) >> 16);
            }
        }
    }
    return d;
}

TEST(ScaleBilinear, LargePicturesGiveTheUnwrappedResult)
{
    // Widths and heights past 32768 make (size - 1) x 65536 and the positions pass 2^31.
    const std::vector<std::array<int, 4>> cases = {
        {40000, 3, 33333, 2},
        {3, 40000, 2, 33333},
        {40000, 2, 50001, 3},
        {300, 200, 1280, 720},
    };
    for (const auto& [ws, hs, wd, hd] : cases) {
        const TFastDIB src = fx::Noisy(ws, hs, static_cast<uint32_t>(ws + hs));
        ASSERT_EQ(Scaled(src, wd, hd).Bits, Reference(src, wd, hd).Bits) << ws << "x" << hs << " to " << wd << "x" << hd;
    }
}

TEST(ScaleBilinear, EmptySourceLeavesTheDestination)
{
    TFastDIB empty;
    TFastDIB d = fx::Flat(2, 2, 9, 9, 9);
    // An empty source has nothing to sample, so the destination keeps its bytes.
    ScaleBilinear(empty, d);
    EXPECT_EQ(fx::Channel(d, 0), (fx::Rows{{9, 9}, {9, 9}}));
}

}  // namespace
