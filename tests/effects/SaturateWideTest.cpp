// Saturate on pictures wide enough for its 16-pixel steps: every channel value against every
// channel sum, for every amount, must come out as the tables say.

#include <gtest/gtest.h>

#include <algorithm>

#include "effects/Effects.h"

namespace {

TEST(Saturate, WidePicturesFollowTheTablesForEverySumAndAmount)
{
    // Row c holds blue c; across the row green + red runs through 0 .. 510, so the channel sum
    // takes every value 0 .. 765 with every blue value. 511 pixels: 31 steps of 16 and a rest.
    constexpr int W = 511, H = 256;
    TFastDIB source;
    source.SetSize(W, H, 3);
    for (int c = 0; c < H; ++c)
        for (int x = 0; x < W; ++x) {
            uint8_t* px = source.Pixel(x, c);
            px[0] = static_cast<uint8_t>(c);
            px[1] = static_cast<uint8_t>(std::min(x, 255));
            px[2] = static_cast<uint8_t>(x - std::min(x, 255));
        }
    for (int A = 0; A <= 511; ++A) {
        int T[256], grey[768];
        for (int v = 0; v < 256; ++v)
            T[v] = ((v + 1) * A) >> 8;
        for (int k = 0; k < 256; ++k)
            grey[3 * k] = grey[3 * k + 1] = grey[3 * k + 2] = (k + 1) - T[k];
        TFastDIB p = source;
        Saturate(p, A);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const uint8_t* in = source.Pixel(x, y);
                const uint8_t* out = p.Pixel(x, y);
                const int g = grey[in[0] + in[1] + in[2]];
                for (int ch = 0; ch < 3; ++ch)
                    ASSERT_EQ(out[ch], std::clamp(g + T[in[ch]], 0, 255))
                        << "A " << A << " pixel " << int(in[0]) << "," << int(in[1]) << "," << int(in[2]) << " channel " << ch;
            }
    }
}

}  // namespace
