#include "effects/Effects.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "effects/EffectState.h"
#include "effects/OldFilm.h"
#include "effects/Random.h"
#include "tasks/TaskRecord.h"

namespace {

inline uint8_t Clamp255(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Nothing to work on: no pixels, or a layout without three colour bytes a pixel.
bool Empty(const TFastDIB& p) { return p.Width <= 0 || p.Height <= 0 || p.BytesPerPixel < 3; }

bool IsIdentity(const TByteTable& t)
{
    for (int i = 0; i < 256; ++i)
        if (t[i] != i)
            return false;
    return true;
}

// Byte-pair tables: entry (hi << 8 | lo) holds the mapped pair, so a run of bytes is mapped two
// at a time. For a 3-byte pixel stream the pairs cycle through (blue, green), (red, blue) and
// (green, red) every six bytes.
void FillPairTable(uint16_t* __restrict pairs, const uint8_t* lo, const uint8_t* hi)
{
    for (int h = 0; h < 256; ++h) {
        const uint16_t high = static_cast<uint16_t>(hi[h] << 8);
        for (int l = 0; l < 256; ++l)
            pairs[(h << 8) | l] = static_cast<uint16_t>(high | lo[l]);
    }
}

static_assert(std::endian::native == std::endian::little, "the pair tables read the first byte as the low one");

inline uint16_t Load16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline void Store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// One table (as pairs) over a run of bytes.
void MapBytes(uint8_t* __restrict p, size_t n, const uint16_t* __restrict pairs)
{
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v;
        std::memcpy(&v, p + i, 8);
        const uint64_t o = uint64_t{pairs[v & 0xffff]} | uint64_t{pairs[(v >> 16) & 0xffff]} << 16
                           | uint64_t{pairs[(v >> 32) & 0xffff]} << 32 | uint64_t{pairs[v >> 48]} << 48;
        std::memcpy(p + i, &o, 8);
    }
    for (; i + 2 <= n; i += 2)
        Store16(p + i, pairs[Load16(p + i)]);
    if (i < n)
        p[i] = static_cast<uint8_t>(pairs[p[i]]);
}

// Three tables (as the three pair tables bg, rb, gr) over a run of whole 3-byte pixels.
void MapPixels(uint8_t* __restrict p, size_t pixels, const uint16_t* __restrict bg,
               const uint16_t* __restrict rb, const uint16_t* __restrict gr)
{
    size_t i = 0;
    for (; i + 2 <= pixels; i += 2, p += 6) {
        const uint16_t a = bg[Load16(p)], b = rb[Load16(p + 2)], c = gr[Load16(p + 4)];
        Store16(p, a);
        Store16(p + 2, b);
        Store16(p + 4, c);
    }
    if (i < pixels) {
        Store16(p, bg[Load16(p)]);
        p[2] = static_cast<uint8_t>(rb[p[2]]);  // the low byte of an (r, b) pair
    }
}

// One table over one channel of every pixel of a run.
void MapChannel(uint8_t* __restrict p, int32_t w, int32_t bpp, const uint8_t* __restrict t)
{
    for (int32_t x = 0; x < w; ++x, p += bpp)
        *p = t[*p];
}

// ---- in-place neighbourhood passes (blur and convolution) ----
//
// Pixel (x, y) reads the rows y - r and y + r (clamped) and, for the convolution, itself. Rows are
// passed bottom first and each row left to right, reading the picture as it stands. A row whose
// two sample rows both differ from it reads nothing of itself but its own old value, so it can be
// computed as one straight run; only a row that samples itself (the bottom and top rows, where
// the clamp folds the sample row onto it) needs the pixel-by-pixel order.

template <class K>
void PixelStep(uint8_t* row, const uint8_t* below, const uint8_t* above, int32_t x, int32_t r,
               int32_t w, int32_t bpp, const K& k)
{
    const int32_t xl = (x - r < 0 ? 0 : x - r) * bpp;
    const int32_t xr = (x + r > w - 1 ? w - 1 : x + r) * bpp;
    uint8_t* px = row + static_cast<ptrdiff_t>(x) * bpp;
    for (int32_t c = 0; c < 3; ++c)
        px[c] = k(below[xl + c], below[xr + c], above[xl + c], above[xr + c], px[c]);
}

template <class K>
void InteriorRun(uint8_t* __restrict dst, const uint8_t* __restrict below,
                 const uint8_t* __restrict above, ptrdiff_t off, ptrdiff_t n, const K& k)
{
    for (ptrdiff_t i = 0; i < n; ++i)
        dst[i] = k(below[i - off], below[i + off], above[i - off], above[i + off], dst[i]);
}

template <class K>
void NeighbourPass(TFastDIB& pic, int32_t r, const K& k)
{
    if (Empty(pic) || r < 0)
        return;
    const int32_t w = pic.Width, h = pic.Height, bpp = pic.BytesPerPixel;
    // Columns whose samples need no clamping.
    const int32_t xlo = std::min(r, w);
    const int32_t xhi = std::max(w - r, xlo);
    for (int32_t y = 0; y < h; ++y) {
        const int32_t yb = y - r < 0 ? 0 : y - r;
        const int32_t ya = y + r > h - 1 ? h - 1 : y + r;
        uint8_t* row = pic.Row(y);
        const uint8_t* below = pic.Row(yb);
        const uint8_t* above = pic.Row(ya);
        if (yb == y || ya == y) {
            for (int32_t x = 0; x < w; ++x)
                PixelStep(row, below, above, x, r, w, bpp, k);
            continue;
        }
        for (int32_t x = 0; x < xlo; ++x)
            PixelStep(row, below, above, x, r, w, bpp, k);
        if (bpp == 3) {
            const ptrdiff_t start = static_cast<ptrdiff_t>(xlo) * 3;
            InteriorRun(row + start, below + start, above + start, static_cast<ptrdiff_t>(r) * 3,
                        static_cast<ptrdiff_t>(xhi - xlo) * 3, k);
        } else {
            for (int32_t x = xlo; x < xhi; ++x)
                PixelStep(row, below, above, x, r, w, bpp, k);
        }
        for (int32_t x = xhi; x < w; ++x)
            PixelStep(row, below, above, x, r, w, bpp, k);
    }
}

struct BlurKernel {
    uint8_t operator()(int32_t lb, int32_t rb, int32_t la, int32_t ra, int32_t) const
    {
        return static_cast<uint8_t>((lb + rb + la + ra) >> 2);
    }
};

// Weights known when compiled: the division by the constant divisor becomes a multiplication.
// Every sum fits 16 bits (|sum| <= 26 * 255), which lets the compiler work on 16-bit lanes.
template <int LB, int RB, int LA, int RA, int C>
struct FixedConvolveKernel {
    static constexpr int D = (LB + RB + LA + RA + C) == 0 ? 1 : (LB + RB + LA + RA + C);
    uint8_t operator()(int32_t lb, int32_t rb, int32_t la, int32_t ra, int32_t c) const
    {
        const int16_t q = static_cast<int16_t>(
            static_cast<int16_t>(LB * lb + RB * rb + LA * la + RA * ra + C * c) / D);
        return static_cast<uint8_t>(q < 0 ? 0 : (q > 255 ? 255 : q));
    }
};

struct GeneralConvolveKernel {
    int64_t lbw, rbw, law, raw, cw, d;
    uint8_t operator()(int32_t lb, int32_t rb, int32_t la, int32_t ra, int32_t c) const
    {
        const int64_t q = (lbw * lb + rbw * rb + law * la + raw * ra + cw * c) / d;
        return static_cast<uint8_t>(q < 0 ? 0 : (q > 255 ? 255 : q));
    }
};

bool SameWeights(const TConvolveWeights& a, const TConvolveWeights& b)
{
    return a.LB == b.LB && a.RB == b.RB && a.LA == b.LA && a.RA == b.RA && a.C == b.C;
}

}  // namespace

// ---- tables ----

TByteTable IdentityTable()
{
    TByteTable t;
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<uint8_t>(i);
    return t;
}

void Ramp(TByteTable& table, int32_t i, int32_t p, int32_t j, int32_t q)
{
    if (j <= i || i < 0 || j > 255)
        return;
    const int32_t s = ((q - p + 1) * 65536) / (j - i);
    for (int32_t k = 0; k <= j - i; ++k) {
        const int32_t v = (p * 65536 + k * s) >> 16;
        table[i + k] = Clamp255(v);  // only 256 can come out of range: it is stored as 255
    }
}

TByteTable LightnessTable(int32_t n)
{
    TByteTable t = IdentityTable();
    if (n < 0) {
        Ramp(t, 0, 0, 255, 255 + std::max(n, -255));
    } else if (n > 0) {
        const int32_t m = std::min(n, 255);
        Ramp(t, 0, m, 255, 255);
    }
    return t;
}

TByteTable ContrastTable(int32_t n)
{
    TByteTable t = IdentityTable();
    if (n < 0) {
        n = std::max(n, -255);
        Ramp(t, 0, -n, 255, 255 + n);
    } else if (n > 0) {
        const int32_t m = std::min(n, 255);
        for (int32_t k = 0; k < m; ++k)
            t[k] = 0;
        Ramp(t, m, 0, 255 - m, 255);
        for (int32_t k = 256 - m; k <= 255; ++k)
            t[k] = 255;
    }
    return t;
}

// ---- per-pixel effects ----

void ApplyChannelTables(TFastDIB& picture, const TByteTable& red, const TByteTable& green,
                        const TByteTable& blue)
{
    std::vector<uint16_t> pairs;
    ApplyChannelTables(picture, red, green, blue, pairs);
}

void ApplyChannelTables(TFastDIB& picture, const TByteTable& red, const TByteTable& green,
                        const TByteTable& blue, std::vector<uint16_t>& pairs)
{
    if (Empty(picture))
        return;
    const int32_t w = picture.Width, h = picture.Height, bpp = picture.BytesPerPixel;
    const bool idR = IsIdentity(red), idG = IsIdentity(green), idB = IsIdentity(blue);
    const int changed = !idR + !idG + !idB;
    if (changed == 0)
        return;
    if (bpp == 3 && changed > 1) {
        pairs.resize(3 * 65536);
        uint16_t* bg = pairs.data();
        uint16_t* rb = bg + 65536;
        uint16_t* gr = rb + 65536;
        FillPairTable(bg, blue.data(), green.data());
        const bool one = red == green && green == blue;
        if (!one) {
            FillPairTable(rb, red.data(), blue.data());
            FillPairTable(gr, green.data(), red.data());
        }
        for (int32_t y = 0; y < h; ++y) {
            if (one)
                MapBytes(picture.Row(y), static_cast<size_t>(w) * 3, bg);
            else
                MapPixels(picture.Row(y), static_cast<size_t>(w), bg, rb, gr);
        }
        return;
    }
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = picture.Row(y);
        if (!idB)
            MapChannel(row, w, bpp, blue.data());
        if (!idG)
            MapChannel(row + 1, w, bpp, green.data());
        if (!idR)
            MapChannel(row + 2, w, bpp, red.data());
    }
}

#if defined(__x86_64__)
namespace {

// Bytes of three vectors gathered into one by three shuffle masks.
__attribute__((target("ssse3"))) inline __m128i Pick(__m128i v0, __m128i m0, __m128i v1, __m128i m1, __m128i v2,
                                                     __m128i m2)
{
    return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(v0, m0), _mm_shuffle_epi8(v1, m1)), _mm_shuffle_epi8(v2, m2));
}

// Saturate on a row of 3-byte pixels, 16 pixels at a time, with exactly the arithmetic of the
// tables: the pixels are split into their blue, green and red bytes, widened to 16 bits, and
// for a value v (1 .. 256) the table entry (v * A) >> 8 is the high half of (v << 7) * (2A);
// the channel sum s (0 .. 765) gives s / 3 as the high half of s * 43691 shifted once more.
// Packing back to bytes clamps. Returns the pixels done (a multiple of 16).
__attribute__((target("ssse3"))) int32_t SaturateRowSsse3(uint8_t* p, int32_t w, int32_t A)
{
    const __m128i twoA = _mm_set1_epi16(static_cast<short>(A << 1));
    const __m128i one = _mm_set1_epi16(1);
    const __m128i third = _mm_set1_epi16(static_cast<short>(43691));
    const __m128i zero = _mm_setzero_si128();
    // Byte k of the pixels' channel c sits at byte 3k + c of the 48 bytes.
    const __m128i b0 = _mm_setr_epi8(0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i b1 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14, -1, -1, -1, -1, -1);
    const __m128i b2 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 4, 7, 10, 13);
    const __m128i g0 = _mm_setr_epi8(1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i g1 = _mm_setr_epi8(-1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1);
    const __m128i g2 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14);
    const __m128i r0 = _mm_setr_epi8(2, 5, 8, 11, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i r1 = _mm_setr_epi8(-1, -1, -1, -1, -1, 1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1);
    const __m128i r2 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15);
    // And back: byte i of output vector j takes channel (i + 16j) % 3 of pixel (i + 16j) / 3.
    const __m128i ob0 = _mm_setr_epi8(0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1, -1, 5);
    const __m128i og0 = _mm_setr_epi8(-1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1, -1);
    const __m128i or0 = _mm_setr_epi8(-1, -1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1);
    const __m128i ob1 = _mm_setr_epi8(-1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1, 10, -1);
    const __m128i og1 = _mm_setr_epi8(5, -1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1, 10);
    const __m128i or1 = _mm_setr_epi8(-1, 5, -1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1);
    const __m128i ob2 = _mm_setr_epi8(-1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15, -1, -1);
    const __m128i og2 = _mm_setr_epi8(-1, -1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15, -1);
    const __m128i or2 = _mm_setr_epi8(10, -1, -1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15);
    const auto table = [&](__m128i v) { return _mm_mulhi_epu16(_mm_slli_epi16(v, 7), twoA); };
    const auto eight = [&](__m128i b, __m128i g, __m128i r, __m128i out[3]) {
        const __m128i s = _mm_add_epi16(_mm_add_epi16(b, g), r);
        const __m128i k1 = _mm_add_epi16(_mm_srli_epi16(_mm_mulhi_epu16(s, third), 1), one);
        const __m128i grey = _mm_sub_epi16(k1, table(k1));
        out[0] = _mm_add_epi16(grey, table(_mm_add_epi16(b, one)));
        out[1] = _mm_add_epi16(grey, table(_mm_add_epi16(g, one)));
        out[2] = _mm_add_epi16(grey, table(_mm_add_epi16(r, one)));
    };
    int32_t x = 0;
    for (; x + 16 <= w; x += 16, p += 48) {
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
        const __m128i B = Pick(v0, b0, v1, b1, v2, b2);
        const __m128i G = Pick(v0, g0, v1, g1, v2, g2);
        const __m128i R = Pick(v0, r0, v1, r1, v2, r2);
        __m128i lo[3], hi[3];
        eight(_mm_unpacklo_epi8(B, zero), _mm_unpacklo_epi8(G, zero), _mm_unpacklo_epi8(R, zero), lo);
        eight(_mm_unpackhi_epi8(B, zero), _mm_unpackhi_epi8(G, zero), _mm_unpackhi_epi8(R, zero), hi);
        const __m128i ob = _mm_packus_epi16(lo[0], hi[0]);
        const __m128i og = _mm_packus_epi16(lo[1], hi[1]);
        const __m128i orr = _mm_packus_epi16(lo[2], hi[2]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), Pick(ob, ob0, og, og0, orr, or0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), Pick(ob, ob1, og, og1, orr, or1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 32), Pick(ob, ob2, og, og2, orr, or2));
    }
    return x;
}

const bool kHaveSsse3 = __builtin_cpu_supports("ssse3");

}  // namespace
#endif

void Saturate(TFastDIB& picture, int32_t A)
{
    if (Empty(picture))
        return;
    A = std::clamp(A, 0, 511);
    uint16_t T[256];
    int32_t grey[768];
    for (int32_t c = 0; c < 256; ++c)
        T[c] = static_cast<uint16_t>(((c + 1) * A) >> 8);
    for (int32_t k = 0; k < 256; ++k)
        grey[3 * k] = grey[3 * k + 1] = grey[3 * k + 2] = (k + 1) - T[k];
    const int32_t w = picture.Width, h = picture.Height, bpp = picture.BytesPerPixel;
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* p = picture.Row(y);
        int32_t x = 0;
#if defined(__x86_64__)
        if (bpp == 3 && kHaveSsse3) {
            x = SaturateRowSsse3(p, w, A);
            p += static_cast<ptrdiff_t>(x) * 3;
        }
#endif
        for (; x < w; ++x, p += bpp) {
            const int32_t b = p[0], g = p[1], r = p[2];
            const int32_t gs = grey[b + g + r];
            p[0] = Clamp255(gs + T[b]);
            p[1] = Clamp255(gs + T[g]);
            p[2] = Clamp255(gs + T[r]);
        }
    }
}

void AddNoise(TFastDIB& picture, int32_t n, TRandom& random)
{
    if (Empty(picture) || n <= 0)
        return;
    const int32_t half = n >> 1;
    const uint32_t un = static_cast<uint32_t>(n);
    // Four draws at once from the same state (the generator's steps 1 .. 4 in closed form), so the
    // multiplications do not wait on each other; the sequence is exactly that of Random(n).
    constexpr uint32_t A1 = TRandom::Multiplier, C1 = TRandom::Increment;
    constexpr uint32_t A2 = A1 * A1, C2 = A1 * C1 + C1;
    constexpr uint32_t A3 = A2 * A1, C3 = A1 * C2 + C1;
    constexpr uint32_t A4 = A3 * A1, C4 = A1 * C3 + C1;
    uint32_t s = random.Seed();
    auto noisy = [&](uint8_t v, uint32_t seed) {
        return Clamp255(static_cast<int32_t>(v) + static_cast<int32_t>(TRandom::Scale(seed, un)) - half);
    };
    const int32_t w = picture.Width, h = picture.Height, bpp = picture.BytesPerPixel;
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* p = picture.Row(y);
        if (bpp == 3) {
            const size_t count = static_cast<size_t>(w) * 3;
            size_t i = 0;
            for (; i + 4 <= count; i += 4) {
                const uint32_t s1 = A1 * s + C1, s2 = A2 * s + C2, s3 = A3 * s + C3, s4 = A4 * s + C4;
                p[i] = noisy(p[i], s1);
                p[i + 1] = noisy(p[i + 1], s2);
                p[i + 2] = noisy(p[i + 2], s3);
                p[i + 3] = noisy(p[i + 3], s4);
                s = s4;
            }
            for (; i < count; ++i) {
                s = TRandom::Step(s);
                p[i] = noisy(p[i], s);
            }
        } else {
            for (int32_t x = 0; x < w; ++x, p += bpp)
                for (int32_t c = 0; c < 3; ++c) {
                    s = TRandom::Step(s);
                    p[c] = noisy(p[c], s);
                }
        }
    }
    random.SetSeed(s);
}

void BlurPass(TFastDIB& picture, int32_t r)
{
    NeighbourPass(picture, r, BlurKernel{});
}

void Convolve5(TFastDIB& picture, int32_t r, const TConvolveWeights& wt)
{
    if (SameWeights(wt, SharpenWeights)) {
        NeighbourPass(picture, r, FixedConvolveKernel<1, 1, 1, 1, -10>{});
    } else if (SameWeights(wt, EmbossWeights)) {
        NeighbourPass(picture, r, FixedConvolveKernel<4, 4, -4, -4, 10>{});
    } else {
        const int64_t sum = int64_t{wt.LB} + wt.RB + wt.LA + wt.RA + wt.C;
        NeighbourPass(picture, r,
                      GeneralConvolveKernel{wt.LB, wt.RB, wt.LA, wt.RA, wt.C, sum == 0 ? 1 : sum});
    }
}

void Mosaic(TFastDIB& picture, int32_t n)
{
    if (Empty(picture) || n < 1)
        return;
    const int32_t w = picture.Width, h = picture.Height, bpp = picture.BytesPerPixel;
    const int32_t o = (n >> 1) + (n & 1);
    const size_t rowBytes = static_cast<size_t>(w) * bpp;
    // The sample of a block lies in the block itself or (n = 1) in the next one up or to the right,
    // so reading a band's samples before filling it equals reading the untouched picture.
    std::vector<uint8_t> band(rowBytes);
    for (int32_t r0 = 0; r0 < h; r0 += n) {
        const uint8_t* sampleRow = picture.Row(std::min(r0 + o, h - 1));
        for (int32_t c0 = 0; c0 < w; c0 += n) {
            const uint8_t* sample = sampleRow + static_cast<size_t>(std::min(c0 + o, w - 1)) * bpp;
            const int32_t c1 = std::min(c0 + n, w);
            for (int32_t c = c0; c < c1; ++c)
                std::memcpy(band.data() + static_cast<size_t>(c) * bpp, sample, bpp);
        }
        const int32_t r1 = std::min(r0 + n, h);
        for (int32_t r = r0; r < r1; ++r)
            std::memcpy(picture.Row(r), band.data(), rowBytes);
    }
}

// ---- the chain ----

void RunEffectChain(TFastDIB& picture, const TEffectLevels& in, TEffectState& state)
{
    if (Empty(picture))
        return;
    // The dialog's sliders keep levels in these ranges; a record from elsewhere must not make a
    // routine run away (a negative mosaic block, thousands of blur passes).
    TEffectLevels L = in;
    L.Brightness = std::clamp(L.Brightness, -255, 255);
    L.Mosaic = std::clamp(L.Mosaic, 0, 30);
    L.Contrast = std::clamp(L.Contrast, -255, 255);
    L.Saturation = std::clamp(L.Saturation, -255, 255);
    L.Blur = std::clamp(L.Blur, 0, 10);
    L.Sharpen = std::clamp(L.Sharpen, 0, 10);
    L.Emboss = std::clamp(L.Emboss, 0, 10);
    L.Noise = std::clamp(L.Noise, 0, 255);
    L.OldFilm = std::clamp(L.OldFilm, 0, 30);
    L.Red = std::clamp(L.Red, -255, 255);
    L.Green = std::clamp(L.Green, -255, 255);
    L.Blue = std::clamp(L.Blue, -255, 255);

    if (L.OldFilm != 0)
        OldFilmPreStep(picture, state);
    if (L.Brightness != 0) {
        const TByteTable t = LightnessTable(L.Brightness);
        ApplyChannelTables(picture, t, t, t, state.Pairs);
    }
    if (L.Mosaic != 0)
        Mosaic(picture, L.Mosaic);
    if (L.Contrast != 0) {
        const TByteTable t = ContrastTable(L.Contrast);
        ApplyChannelTables(picture, t, t, t, state.Pairs);
    }
    if (L.Saturation != 0 && L.OldFilm == 0)
        Saturate(picture, L.Saturation + 256);
    for (int32_t r = 1; r <= L.Blur; ++r)
        BlurPass(picture, r);
    if (L.Sharpen != 0)
        Convolve5(picture, L.Sharpen, SharpenWeights);
    if (L.Emboss != 0)
        Convolve5(picture, L.Emboss, EmbossWeights);
    if (L.Noise != 0)
        AddNoise(picture, L.Noise, state.Random);
    if (L.OldFilm != 0)
        Saturate(picture, std::max(0, 128 - 4 * L.OldFilm));
    // Red, green and blue each change only their own channel, so one pass does all three.
    if (L.Red != 0 || L.Green != 0 || L.Blue != 0) {
        const TByteTable id = IdentityTable();
        ApplyChannelTables(picture, L.Red != 0 ? LightnessTable(L.Red) : id,
                           L.Green != 0 ? LightnessTable(L.Green) : id,
                           L.Blue != 0 ? LightnessTable(L.Blue) : id, state.Pairs);
    }
}

TFrameView FrameViewOf(TFastDIB& picture)
{
    TFrameView v;
    v.Width = picture.Width;
    v.Height = picture.Height;
    v.BytesPerPixel = picture.BytesPerPixel;
    v.Stride = -static_cast<ptrdiff_t>(picture.RowBytes());
    v.Top = picture.Height > 0 ? picture.Row(picture.Height - 1) : picture.Bits.data();
    return v;
}

void ApplyEffects(const TFrameView& frame, TTree& task, TEffectState& state)
{
    if (task.EffectWholeFrame) {
        task.EffectLeft = 0;
        task.EffectTop = 0;
        task.EffectRight = frame.Width;
        task.EffectBottom = frame.Height;
    }
    if (frame.Top == nullptr || frame.BytesPerPixel < 3)
        return;
    const int32_t left = std::max(task.EffectLeft, 0);
    const int32_t top = std::max(task.EffectTop, 0);
    const int32_t right = std::min(task.EffectRight, frame.Width);
    const int32_t bottom = std::min(task.EffectBottom, frame.Height);
    if (right <= left || bottom <= top)
        return;
    const int32_t w = right - left, h = bottom - top, fb = frame.BytesPerPixel;

    TFastDIB& work = state.Work;
    work.SetSize(w, h, 3);
    auto frameRow = [&](int32_t y) {
        return frame.Top + static_cast<ptrdiff_t>(top + y) * frame.Stride + static_cast<ptrdiff_t>(left) * fb;
    };
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* src = frameRow(y);
        uint8_t* dst = work.Row(h - 1 - y);
        if (fb == 3) {
            std::memcpy(dst, src, static_cast<size_t>(w) * 3);
        } else {
            for (int32_t x = 0; x < w; ++x, src += fb, dst += 3)
                std::memcpy(dst, src, 3);
        }
    }
    RunEffectChain(work, task.Levels(), state);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* src = work.Row(h - 1 - y);
        uint8_t* dst = frameRow(y);
        if (fb == 3) {
            std::memcpy(dst, src, static_cast<size_t>(w) * 3);
        } else {
            for (int32_t x = 0; x < w; ++x, src += 3, dst += fb)
                std::memcpy(dst, src, 3);
        }
    }
}

void ApplyEffects(TFastDIB& frame, TTree& task, TEffectState& state)
{
    if (task.EffectWholeFrame) {
        task.EffectLeft = 0;
        task.EffectTop = 0;
        task.EffectRight = frame.Width;
        task.EffectBottom = frame.Height;
    }
    // A region covering the whole of a 3-byte picture is a working picture already: the chain
    // runs on it in place, without copying every frame out and back (the frame hook's case).
    const bool whole = task.EffectLeft <= 0 && task.EffectTop <= 0 && task.EffectRight >= frame.Width &&
                       task.EffectBottom >= frame.Height;
    if (whole && frame.BytesPerPixel == 3 && frame.Width > 0 && frame.Height > 0 &&
        frame.Bits.size() >= static_cast<size_t>(frame.RowBytes()) * static_cast<size_t>(frame.Height)) {
        RunEffectChain(frame, task.Levels(), state);
        return;
    }
    ApplyEffects(FrameViewOf(frame), task, state);
}
