// Lookup tables (ramp, lightness, contrast) and their application to the channels.

#include <gtest/gtest.h>

#include "effects/Effects.h"
#include "Pictures.h"

namespace {

TEST(Ramp, RisingRampReachesItsEndDespiteTruncation)
{
    TByteTable t = IdentityTable();
    Ramp(t, 0, 0, 4, 255);  // S = 256 * 65536 / 4: steps of 64, the last 256 stored as 255
    // Entries x0 .. x1 inclusive are written, entry x0 + i getting i x S >> 16. At i = 4 that is
    // 256, which is kept at 255; entry 5 keeps its identity value.
    EXPECT_EQ((std::vector<int>{t[0], t[1], t[2], t[3], t[4], t[5]}),
              (std::vector<int>{0, 64, 128, 192, 255, 5}));
}

TEST(Ramp, FallingRampTruncatesItsStepTowardsZero)
{
    TByteTable t = IdentityTable();
    Ramp(t, 10, 200, 14, 100);  // S = -99 * 65536 / 4 = -1622016
    // The entries match 200 + (i x S >> 16) rounded down. i = 1 gives -24.75, so 175; i = 4 gives
    // exactly -99, so 101. Entries 8, 9 and 15 keep their identity values.
    EXPECT_EQ((std::vector<int>{t[8], t[9], t[10], t[11], t[12], t[13], t[14], t[15]}),
              (std::vector<int>{8, 9, 200, 175, 150, 125, 101, 15}));
}

TEST(Ramp, WritesNothingUnlessTheEndLiesAfterTheStart)
{
    TByteTable t = IdentityTable();
    // An end equal to the start, and an end before the start, both leave the table untouched.
    Ramp(t, 40, 0, 40, 255);
    Ramp(t, 50, 0, 20, 255);
    EXPECT_EQ(t, IdentityTable());
}

struct TableCase {
    int level;
    std::vector<int> at;  // entries 0, 1, 64, 128, 200, 254, 255
};

std::vector<int> Sample(const TByteTable& t)
{
    // Seven probe points: both ends, their neighbours, and three points in between.
    return {t[0], t[1], t[64], t[128], t[200], t[254], t[255]};
}

TEST(LightnessTable, HandWorkedLevels)
{
    // The rows match a ramp from (0, level) to (255, 255) for positive levels, and from (0, 0) to
    // (255, 255 + level) for negative ones. Level 100 gives S = 156 x 65536 / 255 = 40093, and
    // entry 128 = 100 + (128 x 40093 >> 16) = 178.
    const std::vector<TableCase> cases = {
        {1, {1, 2, 65, 129, 201, 255, 255}},      // black becomes 1, white stays 255
        {100, {100, 100, 139, 178, 222, 255, 255}},
        {255, {255, 255, 255, 255, 255, 255, 255}},
        {-100, {0, 0, 39, 78, 122, 155, 155}},
        {-255, {0, 0, 0, 0, 0, 0, 0}},
        {0, {0, 1, 64, 128, 200, 254, 255}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Sample(LightnessTable(c.level)), c.at) << "level " << c.level;
}

TEST(ContrastTable, HandWorkedLevels)
{
    // Negative levels pull both ends toward 128 until -128 is flat, then cross over so the table
    // falls. Positive levels steepen around the middle until the entries clamp to 0 and 255.
    const std::vector<TableCase> cases = {
        {-1, {1, 1, 64, 128, 200, 254, 254}},
        {-64, {64, 64, 96, 128, 164, 191, 191}},
        {-128, {128, 128, 128, 128, 128, 128, 128}},  // everything mid-grey
        {-200, {200, 199, 163, 127, 87, 56, 56}},     // a falling ramp
        {-255, {255, 254, 191, 127, 55, 1, 1}},       // inverted, 255 becoming 1
        {1, {0, 0, 63, 128, 201, 255, 255}},
        {64, {0, 0, 0, 129, 255, 255, 255}},
        {127, {0, 0, 0, 255, 255, 255, 255}},
        {255, {0, 255, 255, 255, 255, 255, 255}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Sample(ContrastTable(c.level)), c.at) << "level " << c.level;
}

TEST(ContrastTable, StrongLevelsAreHardThresholds)
{
    // 127: 0 .. 127 become 0, 128 .. 255 become 255; 200: below 56 become 0, the rest 255.
    for (const auto& [level, first255] : std::vector<std::pair<int, int>>{{127, 128}, {128, 128}, {200, 56}}) {
        const TByteTable t = ContrastTable(level);
        for (int v = 0; v < 256; ++v)
            ASSERT_EQ(t[v], v < first255 ? 0 : 255) << "level " << level << " value " << v;
    }
}

TEST(ApplyChannelTables, EachChannelGoesThroughItsOwnTable)
{
    TByteTable plus1 = IdentityTable(), plus2 = IdentityTable(), plus3 = IdentityTable();
    // Entry 255 stays 255 in all three tables because the loop stops at 254, so no entry wraps
    // past a byte.
    for (int v = 0; v < 255; ++v) {
        plus1[v] = static_cast<uint8_t>(v + 1);
        plus2[v] = static_cast<uint8_t>(std::min(v + 2, 255));
        plus3[v] = static_cast<uint8_t>(std::min(v + 3, 255));
    }
    // Widths 1 .. 5 cover both the two-pixel steps and the odd pixel at the end of a row.
    for (int bpp : {3, 4})
        for (int w = 1; w <= 5; ++w) {
            TFastDIB p = fx::Noisy(w, 3, 7u + w, bpp);
            fx::MarkPadding(p);
            const TFastDIB before = p;
            ApplyChannelTables(p, plus3, plus2, plus1);  // red, green, blue
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < w; ++x) {
                    const uint8_t* a = before.Pixel(x, y);
                    const uint8_t* b = p.Pixel(x, y);
                    ASSERT_EQ(b[0], plus1[a[0]]) << "blue " << x << "," << y << " bpp " << bpp;
                    ASSERT_EQ(b[1], plus2[a[1]]) << "green";
                    ASSERT_EQ(b[2], plus3[a[2]]) << "red";
                    if (bpp == 4) {
                        ASSERT_EQ(b[3], a[3]) << "the fourth byte is left as it is";
                    }
                }
            EXPECT_TRUE(fx::PaddingIs(p)) << "width " << w;
        }
}

TEST(ApplyChannelTables, OneTableForAllAndOneChannelAlone)
{
    // This table maps 0 to 255 and 255 to 1, so nearly every byte changes and a channel left out
    // would show.
    const TByteTable inv = ContrastTable(-255);
    for (int w : {1, 2, 3, 7}) {
        TFastDIB p = fx::Noisy(w, 2, 99u + w);
        fx::MarkPadding(p);
        const TFastDIB before = p;
        ApplyChannelTables(p, inv, inv, inv);
        TFastDIB q = before;
        // Only green gets the inverting table, so blue and red must come back unchanged.
        ApplyChannelTables(q, IdentityTable(), inv, IdentityTable());
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c) {
                    const uint8_t v = before.Pixel(x, y)[c];
                    ASSERT_EQ(p.Pixel(x, y)[c], inv[v]);
                    ASSERT_EQ(q.Pixel(x, y)[c], c == 1 ? inv[v] : v);
                }
        EXPECT_TRUE(fx::PaddingIs(p));
        EXPECT_TRUE(fx::PaddingIs(q));
    }
}

}  // namespace
