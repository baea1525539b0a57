// The Old Film step on the real texture, decoded by the media probe.

#include <gtest/gtest.h>

#include "effects/EffectState.h"
#include "effects/OldFilm.h"
#include "effects/PictureOps.h"
#include "media/AVProbe.h"
#include "support/Fixtures.h"
#include "Pictures.h"

namespace {

// Opens the texture in one probe and hands it to the effect state. SetUp loads the media libraries
// only if they are not loaded yet.
class TextureThroughProbe : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TAVProbe::LibrariesLoaded() || TAVProbe::LoadLibraries(ztest::programDir() + "/LibAV"));
        ASSERT_TRUE(probe.OpenMedia(path)) << probe.LastError();
        state.Texture = &texture;
    }

    const std::string path = ztest::programDir() + "/data/oldfilm.dat";
    TAVProbe probe;
    // Declared after probe, so probe is built before texture takes it. The state points at texture
    // from SetUp on.
    TProbeTexture<TAVProbe> texture{probe};
    TEffectState state;
};

TEST_F(TextureThroughProbe, EachCallMultipliesTheNextSecondFrame)
{
    // What the step must use: frames 2, 4 and 6 of the texture, read by a second probe.
    TAVProbe reference;
    ASSERT_TRUE(reference.OpenMedia(path));
    std::vector<TFastDIB> expected;
    // Each call skips one frame and keeps the next, scales it from 320 x 240 to 64 x 48, and
    // multiplies it into a fresh Noisy picture with the same seed.
    for (int call = 0; call < 3; ++call) {
        ASSERT_TRUE(reference.DecodeNextFrame());
        ASSERT_TRUE(reference.DecodeNextFrame());
        TFastDIB frame, scaled;
        ASSERT_TRUE(reference.CopyFrameTo(frame));
        EXPECT_EQ(frame.Width, 320);
        EXPECT_EQ(frame.Height, 240);
        scaled.SetSize(64, 48);
        ScaleBilinear(frame, scaled);
        TFastDIB picture = fx::Noisy(64, 48, 3);
        MultiplyPictures(picture, scaled, picture);
        expected.push_back(picture);
    }

    // The same Noisy pictures passed through OldFilmPreStep must match byte for byte, so the step
    // reads frames in the same pairs.
    for (int call = 0; call < 3; ++call) {
        TFastDIB picture = fx::Noisy(64, 48, 3);
        OldFilmPreStep(picture, state);
        ASSERT_EQ(picture.Bits, expected[call].Bits) << "call " << call;
    }
}

TEST_F(TextureThroughProbe, LoopsForAsLongAsFramesAreAskedAndOnlyDarkensALittle)
{
    // 125 frames at two a call: the texture starts again after call 62.
    int64_t lastPosition = -1;
    int rewinds = 0;
    double darkest = 255;
    // 100 calls take 200 frames, so with 125 frames the position drops exactly once.
    for (int call = 0; call < 100; ++call) {
        TFastDIB picture = fx::Flat(80, 60, 255, 255, 255);
        OldFilmPreStep(picture, state);
        ASSERT_GE(probe.FramePosition(), 0) << "call " << call;
        if (probe.FramePosition() < lastPosition)
            ++rewinds;
        lastPosition = probe.FramePosition();
        double sum = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 80; ++x)
                sum += picture.Pixel(x, y)[1];
        // Mean green of a white picture after the multiply, in which only the texture darkens it.
        darkest = std::min(darkest, sum / (80 * 60));
    }
    EXPECT_EQ(rewinds, 1);
    EXPECT_GT(darkest, 225.0) << "the texture is near white";
    EXPECT_LT(darkest, 254.0) << "but it does show";
}

}  // namespace
