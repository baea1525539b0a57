/*
 * Two whole-picture steps used by the Old Film texture: bilinear scaling of one picture's colour
 * bytes into another picture's size, and per-byte multiplication of two pictures of equal layout.
 * Both return without writing when a picture has no pixels or fewer than three bytes a pixel. With
 * four bytes a pixel, only the first three bytes of each pixel are written.
 */
#include "effects/PictureOps.h"

#include <algorithm>
#include <vector>

namespace {

// Nothing to work on: no pixels, or a layout without three colour bytes a pixel.
bool Empty(const TFastDIB& p) { return p.Width <= 0 || p.Height <= 0 || p.BytesPerPixel < 3; }

}  // namespace

void ScaleBilinear(const TFastDIB& source, TFastDIB& destination)
{
    if (Empty(source) || Empty(destination))
        return;
    const int32_t ws = source.Width, hs = source.Height, sb = source.BytesPerPixel;
    const int32_t wd = destination.Width, hd = destination.Height, db = destination.BytesPerPixel;
    // 16.16 fixed point. Positions and steps are kept in 64 bits and the weight products in
    // unsigned 32 bits (65536 x 65535 fits), so large pictures give the same values as the
    // formula without any wrap-around.
    const int64_t stepX = (static_cast<int64_t>(ws - 1) * 65536) / wd;
    const int64_t stepY = (static_cast<int64_t>(hs - 1) * 65536) / hd;
    // The column offsets and fractions depend only on x, so they are built once and reused for
    // every destination row.
    std::vector<uint32_t> col0(wd), col1(wd), frac(wd);
    for (int32_t x = 0; x < wd; ++x) {
        // Example: ws = 3, wd = 4 gives stepX = 2 x 65536 / 4 = 32768; x = 3 then gives fx =
        // 98304, x0 = 1, frac = 32768, half way between source columns 1 and 2.
        const int64_t fx = stepX * x;
        const int32_t x0 = static_cast<int32_t>(fx >> 16);
        col0[x] = static_cast<uint32_t>(x0 * sb);
        col1[x] = static_cast<uint32_t>(std::min(x0 + 1, ws - 1) * sb);  // weight 0 when clamped
        frac[x] = static_cast<uint32_t>(fx & 65535);
    }
    for (int32_t yd = 0; yd < hd; ++yd) {
        const int64_t fy = stepY * yd;
        const int32_t y0 = static_cast<int32_t>(fy >> 16);
        // On the last source row, and for a one-row source, both rows are the same row, so no row
        // past the end is read.
        const int32_t y1 = y0 < hs - 1 ? y0 + 1 : y0;
        const uint32_t f = static_cast<uint32_t>(fy & 65535);
        // Example: f = 32768 gives a0 = 32768 and a1 = 32769.
        const uint32_t a0 = 65536 - f, a1 = f + 1;
        const uint8_t* s0 = source.Row(y0);
        const uint8_t* s1 = source.Row(y1);
        uint8_t* d = destination.Row(yd);
        for (int32_t x = 0; x < wd; ++x, d += db) {
            const uint32_t u = frac[x];
            // Each row weight is split by the column fraction: the right column gets the product
            // shifted down, and the left column gets the rest, so each pair adds up exactly to its
            // row weight.
            const uint32_t w01 = (a0 * u) >> 16, w00 = a0 - w01;
            const uint32_t w11 = (a1 * u) >> 16, w10 = a1 - w11;
            const uint8_t* p00 = s0 + col0[x];
            const uint8_t* p01 = s0 + col1[x];
            const uint8_t* p10 = s1 + col0[x];
            const uint8_t* p11 = s1 + col1[x];
            for (int32_t c = 0; c < 3; ++c)
                d[c] = static_cast<uint8_t>((w00 * p00[c] + w01 * p01[c] + w10 * p10[c] + w11 * p11[c]) >> 16);
        }
    }
}

void MultiplyPictures(TFastDIB& destination, const TFastDIB& a, const TFastDIB& b)
{
    // The step does nothing unless all three pictures share width, height and bytes a pixel.
    if (Empty(destination) || a.Width != destination.Width || b.Width != destination.Width
        || a.Height != destination.Height || b.Height != destination.Height
        || a.BytesPerPixel != destination.BytesPerPixel || b.BytesPerPixel != destination.BytesPerPixel)
        return;
    const int32_t w = destination.Width, h = destination.Height, bpp = destination.BytesPerPixel;
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* d = destination.Row(y);
        const uint8_t* pa = a.Row(y);
        const uint8_t* pb = b.Row(y);
        // With three bytes a pixel every byte is a colour byte, so the row is one flat run of w x
        // 3 bytes; otherwise the fourth byte of each pixel is stepped over.
        if (bpp == 3) {
            const size_t n = static_cast<size_t>(w) * 3;
            for (size_t i = 0; i < n; ++i)
                d[i] = static_cast<uint8_t>((pa[i] * pb[i]) >> 8);
        } else {
            for (int32_t x = 0; x < w; ++x, d += bpp, pa += bpp, pb += bpp)
                for (int32_t c = 0; c < 3; ++c)
                    d[c] = static_cast<uint8_t>((pa[c] * pb[c]) >> 8);
        }
    }
}
