// Opening the Old Film texture from the program folder, each reader on a probe of its own.

#include <gtest/gtest.h>

#include "effects/OldFilmFile.h"
#include "media/AVProbe.h"
#include "platform/ProgramFolder.h"
#include "support/Fixtures.h"

#include <QTemporaryDir>
#include <filesystem>

namespace {

// Each test gets a fresh temporary folder with an empty data subfolder, set as the program folder
// so the texture path resolves inside it; TearDown clears that setting again.
class OldFilmFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The libraries come from the real program folder, so they are loaded before setForTesting
        // points it elsewhere.
        ASSERT_TRUE(TAVProbe::LibrariesLoaded() || TAVProbe::LoadLibraries(ztest::programDir() + "/LibAV"));
        // The trailing slash lets later paths be joined as dir + "data/...".
        dir = folder.path().toStdString() + "/";
        std::filesystem::create_directory(dir + "data");
        ProgramFolder::setForTesting(dir, dir);
    }
    void TearDown() override { ProgramFolder::setForTesting("", ""); }

    QTemporaryDir folder;
    std::string dir;
};

TEST_F(OldFilmFile, OpensTheProgramFoldersTextureAndClosesIt)
{
    EXPECT_EQ(OldFilmTexturePath(), dir + "data/oldfilm.dat");
    std::filesystem::create_symlink(ztest::programDir() + "/data/oldfilm.dat", dir + "data/oldfilm.dat");
    EXPECT_TRUE(OldFilmTextureUsable());
    // Two readers, each at its own place in the texture.
    TOldFilmTexture a, b;
    ASSERT_TRUE(a.Open());
    ASSERT_TRUE(b.Open());
    ASSERT_NE(a.Source(), nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(a.Source()->DecodeNextFrame());
    EXPECT_TRUE(b.Source()->DecodeNextFrame());
    // Reader a decoded three frames and b one, and b still reports 0, so the two readers do not
    // share a position.
    EXPECT_GT(a.FramePosition(), b.FramePosition());
    EXPECT_EQ(b.FramePosition(), 0);
    // Closing one reader leaves the other's source open.
    a.Close();
    EXPECT_EQ(a.Source(), nullptr);
    EXPECT_NE(b.Source(), nullptr);
}

TEST_F(OldFilmFile, MissingOrUnusableTextureIsRefused)
{
    ztest::ClipSpec sound;
    sound.video = false;
    const std::string wav = dir + "sound.wav";
    ASSERT_TRUE(ztest::makeClip(wav, sound));

    // Missing, not media at all, or media without pictures.
    TOldFilmTexture texture;
    EXPECT_FALSE(OldFilmTextureUsable());
    EXPECT_FALSE(texture.Open());
    ztest::writeFile(dir + "data/oldfilm.dat", "junk");
    EXPECT_FALSE(OldFilmTextureUsable());
    EXPECT_FALSE(texture.Open());
    // The audio-only clip replaces the junk file, so overwrite_existing is needed.
    std::filesystem::copy_file(wav, dir + "data/oldfilm.dat", std::filesystem::copy_options::overwrite_existing);
    EXPECT_FALSE(OldFilmTextureUsable());
    EXPECT_FALSE(texture.Open());
    EXPECT_EQ(texture.Source(), nullptr);
}
}  // namespace
