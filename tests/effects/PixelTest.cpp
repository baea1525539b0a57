// Per-pixel effects: saturation, noise, the texture multiply, and the generator behind the noise.

#include <gtest/gtest.h>

#include <array>

#include "effects/Effects.h"
#include "effects/PictureOps.h"
#include "effects/Random.h"
#include "Pictures.h"

namespace {

using Px = std::array<int, 3>;  // blue, green, red

// Runs Saturate on a one-pixel picture with the given blue, green and red, and returns those three
// bytes. The expected values below follow out = clamp(grey + T[channel], 0, 255), where T[v] = ((v
// + 1) x A) >> 8, k = channel sum / 3 and grey = (k + 1) - T[k].
Px Saturated(Px in, int A)
{
    TFastDIB p = fx::Flat(1, 1, static_cast<uint8_t>(in[0]), static_cast<uint8_t>(in[1]),
                          static_cast<uint8_t>(in[2]));
    Saturate(p, A);
    return {p.Bits[0], p.Bits[1], p.Bits[2]};
}

TEST(Saturate, HandWorkedPixels)
{
    struct Case {
        int A;
        Px in, out;
    };
    // Trace for A = 128 and {10, 20, 90}: the sum is 120, so k = 40, T[40] = 20 and grey = 21.
    // Then T[10] = 5, T[20] = 10 and T[90] = 45, giving {26, 31, 66}. A = 0 and A = 1 agree on
    // this pixel because T is zero for both until entry 255, and no channel is 255.
    const std::vector<Case> cases = {
        // A = 1: a colour pixel becomes its grey value (sum / 3, truncated) plus one.
        {1, {10, 20, 90}, {41, 41, 41}},
        {1, {255, 0, 128}, {129, 128, 128}},  // T[255] = 1 lifts the full channel by one more
        {0, {10, 20, 90}, {41, 41, 41}},
        {128, {10, 20, 90}, {26, 31, 66}},
        {128, {255, 0, 128}, {192, 64, 128}},
        {256, {10, 20, 90}, {11, 21, 91}},   // colours kept, shifted by the offset of one
        {256, {255, 0, 128}, {255, 1, 129}},
        {300, {10, 20, 90}, {5, 17, 99}},
        {511, {10, 20, 90}, {0, 1, 141}},    // clamped below
        {511, {255, 0, 128}, {255, 0, 130}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Saturated(c.in, c.A), c.out) << "A " << c.A << " in " << c.in[0] << "," << c.in[1] << "," << c.in[2];
}

TEST(Saturate, GreyGainsOneWhateverTheAmount)
{
    for (int A : {0, 1, 8, 124, 256, 300, 511})
        for (int v : {0, 1, 77, 128, 254, 255}) {
            // For a grey pixel k equals v, so grey + T[v] = v + 1 whatever T holds. Only v = 255
            // reaches the clamp.
            const int expected = std::min(v + 1, 255);
            ASSERT_EQ(Saturated({v, v, v}, A), (Px{expected, expected, expected})) << "A " << A << " v " << v;
        }
}

TEST(Saturate, KeepsTheFourthByteAndThePadding)
{
    // With four bytes a pixel, Saturate may change only the first three.
    TFastDIB p = fx::Flat(3, 2, 10, 20, 90, 4);
    Saturate(p, 1);
    EXPECT_EQ(fx::Channel(p, 0), (fx::Rows{{41, 41, 41}, {41, 41, 41}}));
    EXPECT_EQ(fx::Channel(p, 3), (fx::Rows{{0x5A, 0x5A, 0x5A}, {0x5A, 0x5A, 0x5A}}));
    TFastDIB q = fx::Flat(3, 2, 10, 20, 90);
    fx::MarkPadding(q);
    // A = 511 pushes channels to both clamps, and the bytes marked as row padding must still read
    // as marked.
    Saturate(q, 511);
    EXPECT_TRUE(fx::PaddingIs(q));
}

TEST(Random, FollowsTheSeedAndTheInstalledCounter)
{
    TRandom random;
    // Each Random call steps the seed first and then returns seed x range >> 32. So the first draw
    // after SetSeed(0) already sees seed 1 and gives 1 x 90 >> 32 = 0. A range of 0 always gives
    // 0.
    random.SetSeed(0);
    EXPECT_EQ(random.Random(90), 0);          // the first step from 0 gives seed 1
    EXPECT_EQ(random.Seed(), 1u);
    EXPECT_EQ(random.Random(10), 0);          // 0x08088406 * 10 >> 32
    EXPECT_EQ(random.Seed(), 0x08088406u);
    EXPECT_EQ(random.Random(1), 0);
    EXPECT_EQ(random.Random(0), 0);

    // Reseed keeps the low 32 bits of the installed Counter. With Counter cleared it takes a clock
    // instead, so two reseeds in a row are expected to differ.
    random.Counter = []() -> uint64_t { return 0x1234567800000007ull; };
    random.Reseed();
    EXPECT_EQ(random.Seed(), 7u);  // the low 32 bits of the counter
    random.Counter = nullptr;
    random.Reseed();
    const uint32_t a = random.Seed();
    random.Reseed();
    EXPECT_NE(a, random.Seed()) << "the clock moves between two reseeds";
}

TEST(AddNoise, HandWorkedDrawsWithAFixedSeed)
{
    TRandom random;
    // Seed 12345, n = 255 (half 127): the six draws of two pixels in order blue, green, red.
    TFastDIB p;
    p.SetSize(2, 1);
    const uint8_t in[6] = {0, 128, 255, 250, 5, 60};
    std::copy(in, in + 6, p.Bits.begin());
    // Each channel moves by Random(n) - n / 2, clamped to 0 .. 255, drawn blue, green, red within
    // a pixel and pixel by pixel.
    random.SetSeed(12345);
    AddNoise(p, 255, random);
    EXPECT_EQ(std::vector<int>(p.Bits.begin(), p.Bits.begin() + 6), (std::vector<int>{0, 74, 148, 255, 39, 20}));
    EXPECT_EQ(random.Seed(), 1467157059u) << "exactly six draws";

    std::copy(in, in + 6, p.Bits.begin());
    random.SetSeed(7);
    // Random(16) - 8 lies in -8 .. 7. So 0 can only stay 0 or rise, and 5 falls to 0 on a draw of
    // -5 or lower.
    AddNoise(p, 16, random);  // half 8
    EXPECT_EQ(std::vector<int>(p.Bits.begin(), p.Bits.begin() + 6), (std::vector<int>{0, 133, 251, 253, 0, 55}));
}

TEST(AddNoise, DrawsOneNumberPerChannelInPictureOrder)
{
    TRandom random;
    // Every width from 1 to 9 (runs of 3 .. 27 bytes) in both layouts against draws taken one by
    // one from the generator.
    for (int bpp : {3, 4})
        for (int w = 1; w <= 9; ++w) {
            // Noisy gives varied bytes, so every channel's draw shows in the result.
            TFastDIB p = fx::Noisy(w, 3, 5u + w, bpp);
            fx::MarkPadding(p);
            const TFastDIB before = p;
            random.SetSeed(42u + w);
            AddNoise(p, 200, random);
            const uint32_t after = random.Seed();
            random.SetSeed(42u + w);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < w; ++x) {
                    for (int c = 0; c < 3; ++c) {
                        // Replays the generator from the same seed in row and pixel order: n = 200
                        // gives draws 0 .. 199 and an offset of 100.
                        const int expected = std::clamp(before.Pixel(x, y)[c] + random.Random(200) - 100, 0, 255);
                        ASSERT_EQ(p.Pixel(x, y)[c], expected) << "w " << w << " bpp " << bpp << " at " << x << "," << y << " c " << c;
                    }
                    if (bpp == 4) {
                        ASSERT_EQ(p.Pixel(x, y)[3], before.Pixel(x, y)[3]);
                    }
                }
            // The replay draws only three numbers a pixel. Ending on the same seed shows that the
            // fourth byte of the 4-byte layout takes no draw.
            EXPECT_EQ(after, random.Seed());
            EXPECT_TRUE(fx::PaddingIs(p));
        }
}

TEST(AddNoise, LevelOneLeavesThePictureAsItIs)
{
    TRandom random;
    TFastDIB p = fx::Noisy(7, 5, 3);
    const TFastDIB before = p;
    // Random(1) is seed x 1 >> 32, which is 0 for any 32-bit seed, and 1 / 2 is 0, so no channel
    // moves.
    AddNoise(p, 1, random);
    EXPECT_EQ(p.Bits, before.Bits);
}

TEST(AddNoise, Level255MovesEachChannelByAtMost127)
{
    TRandom random;
    TFastDIB p = fx::Flat(64, 64, 128, 128, 128);
    random.SetSeed(99);
    AddNoise(p, 255, random);
    int lo = 255, hi = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            for (int c = 0; c < 3; ++c) {
                lo = std::min<int>(lo, p.Pixel(x, y)[c]);
                hi = std::max<int>(hi, p.Pixel(x, y)[c]);
            }
    // From 128 the move is Random(255) - 127, in -127 .. 127, so values stay in 1 .. 255. The next
    // two checks expect the extremes to be nearly reached over 64 x 64 x 3 draws.
    EXPECT_GE(lo, 1);
    EXPECT_LE(hi, 255);
    EXPECT_LE(lo, 5) << "12288 draws reach near the bottom of the interval";
    EXPECT_GE(hi, 250);
}

TEST(MultiplyPictures, ProductShiftedBy8)
{
    // Each case is {a, b, a x b >> 8}. For example 255 x 255 = 65025 gives 254, 200 x 100 = 20000
    // gives 78, and 255 x 1 = 255 falls to 0.
    const std::vector<std::array<int, 3>> cases = {
        {255, 255, 254}, {128, 2, 1}, {0, 200, 0}, {200, 100, 78}, {255, 1, 0}, {16, 16, 1}};
    for (const auto& [a, b, out] : cases) {
        TFastDIB pa = fx::Flat(3, 2, static_cast<uint8_t>(a), static_cast<uint8_t>(a), static_cast<uint8_t>(a));
        TFastDIB pb = fx::Flat(3, 2, static_cast<uint8_t>(b), static_cast<uint8_t>(b), static_cast<uint8_t>(b));
        // Padding is marked on the destination, which is also the second input.
        fx::MarkPadding(pb);
        MultiplyPictures(pb, pa, pb);  // into one of its own inputs, as the Old Film step does
        EXPECT_EQ(fx::Channel(pb, 1), (fx::Rows{{out, out, out}, {out, out, out}})) << a << " x " << b;
        EXPECT_TRUE(fx::PaddingIs(pb));
    }
}

TEST(MultiplyPictures, MatchesThePlainFormOnEveryByteAndKeepsTheFourthByte)
{
    for (int bpp : {3, 4}) {
        const TFastDIB a = fx::Noisy(37, 5, 1, bpp), b = fx::Noisy(37, 5, 2, bpp);
        // The destination starts with its own bytes, so a fourth byte left as it was can be told
        // apart from one taken from a or b.
        TFastDIB d = fx::Noisy(37, 5, 3, bpp);
        const TFastDIB before = d;
        MultiplyPictures(d, a, b);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 37; ++x) {
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(d.Pixel(x, y)[c], (a.Pixel(x, y)[c] * b.Pixel(x, y)[c]) >> 8);
                if (bpp == 4) {
                    ASSERT_EQ(d.Pixel(x, y)[3], before.Pixel(x, y)[3]);
                }
            }
    }
}

}  // namespace
