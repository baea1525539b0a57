// The Old Film effect: scratch lines drawn, retired and replaced, their break-up into specks, and
// the texture consumed two frames a call and looping.

#include <gtest/gtest.h>

#include <set>

#include "effects/EffectState.h"
#include "effects/Effects.h"
#include "effects/OldFilm.h"
#include "effects/Random.h"
#include "Pictures.h"

namespace {

// Every reseed reads this counter: a fixed value makes every reseed give the same seed.
uint64_t counterValue = 0;
uint64_t FixedCounter() { return counterValue; }
uint64_t RisingCounter() { return counterValue++; }

class OldFilm : public ::testing::Test {
protected:
    void SetUp() override
    {
        counterValue = 1000;
        state.Random.Counter = FixedCounter;
    }
    void AddLine(double x, int life, double speed)
    {
        state.Lines.push_back(std::make_unique<TOLDLine>(0, life, speed, 0u));
        state.Lines.back()->X = x;
    }
    static std::vector<int> Columns(const TFastDIB& p, int c, int row)
    {
        std::vector<int> v;
        for (int x = 0; x < p.Width; ++x)
            v.push_back(p.Pixel(x, row)[c]);
        return v;
    }
    TEffectState state;
};

TEST_F(OldFilm, ResetMakesLevelDiv5PlusOneNewLines)
{
    for (const auto& [level, count] : std::vector<std::pair<int, int>>{{0, 1}, {4, 1}, {5, 2}, {14, 3}, {29, 6}, {30, 7}}) {
        ResetOldFilmLines(state, level, 640);
        ASSERT_EQ(static_cast<int>(state.Lines.size()), count) << "level " << level;
        for (const auto& line : state.Lines) {
            // Counter 1000: seed 1000, then Life = 10 + Random(90), Speed = (Random(10) - 5) / 5,
            // X = Random(640), in that order.
            EXPECT_EQ(line->Life, 44);
            EXPECT_DOUBLE_EQ(line->Speed, 0.2);
            EXPECT_DOUBLE_EQ(line->X, 251.0);
            EXPECT_FALSE(line->Done);
            EXPECT_EQ(line->Color, 0u);
        }
    }
}

TEST_F(OldFilm, NewLinesTakeTheirValuesFromTheRanges)
{
    state.Random.Counter = RisingCounter;
    counterValue = 1;
    ResetOldFilmLines(state, 30, 50);
    std::set<double> speeds;
    for (int round = 0; round < 40; ++round) {
        ResetOldFilmLines(state, 30, 50);
        for (const auto& line : state.Lines) {
            ASSERT_GE(line->Life, 10);
            ASSERT_LE(line->Life, 99);
            ASSERT_GE(line->X, 0);
            ASSERT_LT(line->X, 50);
            speeds.insert(line->Speed);
        }
    }
    EXPECT_EQ(speeds, (std::set<double>{-1.0, -0.8, -0.6, -0.4, -0.2, 0, 0.2, 0.4, 0.6, 0.8}));
}

TEST_F(OldFilm, DrawRoundsHalvesToEvenAndAdvancesTheLine)
{
    struct Case {
        double x;
        int column;  // -1: off the picture
    };
    for (const auto& c : std::vector<Case>{{2.5, 2}, {3.5, 4}, {1.4, 1}, {0.6, 1}, {-0.5, 0}, {-0.6, -1}, {4.4, 4}, {4.5, 4}, {4.6, -1}, {-40, -1}}) {
        TFastDIB p = fx::Flat(5, 3, 255, 255, 255);
        fx::MarkPadding(p);
        TOLDLine line(0, 2, -0.4, 0u);
        line.X = c.x;
        line.Draw(p);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                for (int ch = 0; ch < 3; ++ch)
                    ASSERT_EQ(p.Pixel(x, y)[ch], x == c.column ? 0 : 255) << "X " << c.x << " at " << x << "," << y;
        EXPECT_TRUE(fx::PaddingIs(p));
        EXPECT_DOUBLE_EQ(line.X, c.x - 0.4);
        EXPECT_EQ(line.Life, 1);
        EXPECT_FALSE(line.Done);
        line.Draw(p);
        EXPECT_EQ(line.Life, 0);
        EXPECT_TRUE(line.Done);
    }
}

TEST_F(OldFilm, LinesAreDrawnRetiredAndReplacedAtTheEnd)
{
    // 7 x 4 picture: every reseed gives seed 1000, so every break-up draw picks byte 31 of the
    // stored data (Random(84)): stored row 1 (rows take 24 bytes), pixel 2, green.
    AddLine(5, 1, 0);    // dies after this frame
    AddLine(0, 3, 1.0);
    TFastDIB p = fx::Flat(7, 4, 255, 255, 255);
    OldFilmPreStep(p, state);
    for (int y = 0; y < 4; ++y)
        ASSERT_EQ(Columns(p, 0, y), (std::vector<int>{0, 255, 255, 255, 255, 0, 255})) << "row " << y;
    ASSERT_EQ(state.Lines.size(), 2u);
    EXPECT_DOUBLE_EQ(state.Lines[0]->X, 1.0);  // the survivor keeps its place
    EXPECT_EQ(state.Lines[0]->Life, 2);
    EXPECT_DOUBLE_EQ(state.Lines[1]->X, 2.0);  // the new line: Random(7) from seed 1000
    EXPECT_EQ(state.Lines[1]->Life, 44);
    EXPECT_DOUBLE_EQ(state.Lines[1]->Speed, 0.2);

    // Next frame: both drawn; the break-up puts the green byte of pixel 2, row 1 back.
    TFastDIB q = fx::Flat(7, 4, 255, 255, 255);
    OldFilmPreStep(q, state);
    for (int y = 0; y < 4; ++y) {
        ASSERT_EQ(Columns(q, 0, y), (std::vector<int>{255, 0, 0, 255, 255, 255, 255})) << "row " << y;
        ASSERT_EQ(Columns(q, 1, y), (std::vector<int>{255, 0, y == 1 ? 255 : 0, 255, 255, 255, 255})) << "row " << y;
    }
    EXPECT_EQ(state.Lines[0]->Life, 1);

    TFastDIB r = fx::Flat(7, 4, 255, 255, 255);
    OldFilmPreStep(r, state);
    ASSERT_EQ(state.Lines.size(), 2u) << "the number of lines stays constant";
    EXPECT_DOUBLE_EQ(state.Lines[0]->X, 2.4);
    EXPECT_EQ(state.Lines[0]->Life, 42);
    EXPECT_EQ(state.Lines[1]->Life, 44);
}

TEST_F(OldFilm, BreakUpOnlyEverPutsBackTheUnscratchedBytes)
{
    state.Random.Counter = RisingCounter;
    for (int i = 0; i < 6; ++i)
        AddLine(3 + 5 * i, 50, 0);
    TFastDIB p = fx::Noisy(31, 9, 8);
    const TFastDIB clean = p;
    OldFilmPreStep(p, state);
    int restored = 0, black = 0;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 31; ++x)
            for (int c = 0; c < 3; ++c) {
                const uint8_t v = p.Pixel(x, y)[c];
                if (x % 5 == 3 && x < 30) {
                    if (v == 0)
                        ++black;
                    else if (v == clean.Pixel(x, y)[c])
                        ++restored;
                    else
                        ADD_FAILURE() << "a line byte is neither black nor restored at " << x << "," << y;
                } else {
                    ASSERT_EQ(v, clean.Pixel(x, y)[c]) << "untouched away from the lines";
                }
            }
    EXPECT_GT(restored, 0);
    EXPECT_GT(black, restored) << "279 draws over 837 bytes leave most of the lines standing";
}

// A texture of flat frames with the given values; the picture shows which one was used.
fx::MemoryTexture FlatFrames(std::initializer_list<int> values, int w = 2, int h = 2)
{
    fx::MemoryTexture t;
    for (int v : values)
        t.Frames.push_back(fx::Flat(w, h, static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v)));
    return t;
}

int UsedValue(fx::MemoryTexture& texture)
{
    TEffectState state;
    state.Texture = &texture;
    TFastDIB p = fx::Flat(6, 4, 255, 255, 255);
    OldFilmPreStep(p, state);
    return p.Pixel(3, 2)[1];  // 255 x v >> 8 = v - 1 for v > 0
}

TEST_F(OldFilm, TextureGivesEverySecondFrameAndLoops)
{
    fx::MemoryTexture five = FlatFrames({11, 21, 31, 41, 51});
    std::vector<int> used;
    for (int call = 0; call < 5; ++call)
        used.push_back(UsedValue(five));
    // Frames 2 and 4; then 5 is passed over, the end rewinds, 1 is passed over and 2 is used.
    EXPECT_EQ(used, (std::vector<int>{20, 40, 20, 40, 20}));
    EXPECT_EQ(five.Decodes, 2 + 2 + 4 + 2 + 4);
    EXPECT_EQ(five.Seeks, 2);

    fx::MemoryTexture four = FlatFrames({11, 21, 31, 41});
    used.clear();
    for (int call = 0; call < 3; ++call)
        used.push_back(UsedValue(four));
    EXPECT_EQ(used, (std::vector<int>{20, 40, 20}));
}

TEST_F(OldFilm, TextureIsScaledToThePictureAndAnEmptyLineListStillMultiplies)
{
    fx::MemoryTexture t = FlatFrames({0, 128}, 3, 2);
    state.Texture = &t;
    TFastDIB p = fx::Grey({{200, 100, 50, 2}, {255, 254, 1, 0}, {10, 20, 30, 40}});
    OldFilmPreStep(p, state);
    EXPECT_EQ(fx::Channel(p, 2), (fx::Rows{{100, 50, 25, 1}, {127, 127, 0, 0}, {5, 10, 15, 20}}));
}

TEST_F(OldFilm, ATextureWithoutFramesEndsTheWait)
{
    // Nothing at all: one rewind, then the step goes on without a texture frame.
    fx::MemoryTexture none;
    {
        state.Texture = &none;
        TFastDIB p = fx::Flat(4, 3, 200, 200, 200);
        OldFilmPreStep(p, state);
        EXPECT_EQ(p.Bits, fx::Flat(4, 3, 200, 200, 200).Bits);
    }
    EXPECT_EQ(none.Decodes, 4);
    EXPECT_EQ(none.Seeks, 1);

    // A broken stream that never reports its end gives up after a bounded number of tries.
    fx::MemoryTexture broken;
    broken.NeverEnds = true;
    {
        state.Texture = &broken;
        TFastDIB p = fx::Flat(4, 3, 200, 200, 200);
        OldFilmPreStep(p, state);
        EXPECT_EQ(p.Bits, fx::Flat(4, 3, 200, 200, 200).Bits);
    }
    EXPECT_GT(broken.Decodes, 2);
    EXPECT_LE(broken.Decodes, 2 + 2 * 1000);

    // A texture of one frame never yields a second one: the frame it did decode is used.
    fx::MemoryTexture one = FlatFrames({101});
    EXPECT_EQ(UsedValue(one), 100);
    EXPECT_EQ(UsedValue(one), 100);
    EXPECT_EQ(one.Seeks, 2);
}

TEST_F(OldFilm, ChainTakesTwoTextureFramesPerCall)
{
    fx::MemoryTexture t = FlatFrames({255, 255, 255, 255, 255, 255, 255});
    state.Texture = &t;
    ResetOldFilmLines(state, 10, 8);
    TEffectLevels l;
    l.OldFilm = 10;
    for (int call = 1; call <= 3; ++call) {
        TFastDIB p = fx::Noisy(8, 8, static_cast<uint32_t>(call));
        RunEffectChain(p, l, state);
        EXPECT_EQ(t.Position, 2 * call);
        EXPECT_EQ(t.Copies, call);
    }
    EXPECT_EQ(state.Lines.size(), 3u);
}

// A probe whose rewind reports nothing still serves as a texture.
struct QuietProbe {
    int frames = 3, next = 0, seeks = 0;
    bool DecodeNextFrame() { return next < frames && ++next > 0; }
    bool AtEnd() const { return next >= frames; }
    void SeekMedia(int64_t) { next = 0, ++seeks; }
    bool CopyFrameTo(TFastDIB& b) const
    {
        b = fx::Flat(1, 1, static_cast<uint8_t>(10 * next), 0, 0);
        return true;
    }
};

TEST_F(OldFilm, ProbeAdapterPassesTheFourOperationsOn)
{
    QuietProbe probe;
    TProbeTexture<QuietProbe> texture(probe);
    EXPECT_TRUE(NextTextureFrame(texture));
    EXPECT_EQ(probe.next, 2);
    EXPECT_TRUE(NextTextureFrame(texture));  // frame 3 passed over, rewind, frame 2 again
    EXPECT_EQ(probe.next, 2);
    EXPECT_EQ(probe.seeks, 1);
    TFastDIB b;
    EXPECT_TRUE(texture.CopyFrameTo(b));
    EXPECT_EQ(b.Bits[0], 20);
}

}  // namespace
