// Opening the Old Film texture from the program folder on a media probe.

#include <gtest/gtest.h>

#include "effects/OldFilm.h"
#include "effects/OldFilmFile.h"
#include "media/AVProbe.h"
#include "platform/ProgramFolder.h"
#include "support/Fixtures.h"

#include <QTemporaryDir>
#include <filesystem>

namespace {

class OldFilmFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TAVProbe::LibrariesLoaded() || TAVProbe::LoadLibraries(ztest::programDir() + "/LibAV"));
        dir = folder.path().toStdString() + "/";
        std::filesystem::create_directory(dir + "data");
        ProgramFolder::setForTesting(dir, dir);
    }
    void TearDown() override
    {
        DropOldFilmTexture();
        ProgramFolder::setForTesting("", "");
    }

    QTemporaryDir folder;
    std::string dir;
};

TEST_F(OldFilmFile, OpensTheProgramFoldersTextureAndClosesIt)
{
    EXPECT_EQ(OldFilmTexturePath(), dir + "data/oldfilm.dat");
    std::filesystem::create_symlink(ztest::programDir() + "/data/oldfilm.dat", dir + "data/oldfilm.dat");
    TAVProbe probe;
    ASSERT_TRUE(OpenOldFilmTexture(probe));
    ASSERT_NE(OldFilmTexture, nullptr);
    // The texture is read through this probe.
    EXPECT_TRUE(OldFilmTexture->DecodeNextFrame());
    EXPECT_GE(probe.FramePosition(), 0);
    CloseOldFilmTexture();
    EXPECT_EQ(OldFilmTexture, nullptr);
    EXPECT_FALSE(probe.IsOpen());
}

TEST_F(OldFilmFile, MissingOrUnusableTextureIsRefused)
{
    TAVProbe probe;
    ztest::ClipSpec sound;
    sound.video = false;
    const std::string wav = dir + "sound.wav";
    ASSERT_TRUE(ztest::makeClip(wav, sound));
    ASSERT_TRUE(probe.OpenMedia(wav));

    // Missing: the probe's earlier file is closed too, and no texture is left behind.
    EXPECT_FALSE(OpenOldFilmTexture(probe));
    EXPECT_EQ(OldFilmTexture, nullptr);
    EXPECT_FALSE(probe.IsOpen());

    // Not media at all, or media without pictures.
    ztest::writeFile(dir + "data/oldfilm.dat", "junk");
    EXPECT_FALSE(OpenOldFilmTexture(probe));
    std::filesystem::copy_file(wav, dir + "data/oldfilm.dat", std::filesystem::copy_options::overwrite_existing);
    EXPECT_FALSE(OpenOldFilmTexture(probe));
    EXPECT_EQ(OldFilmTexture, nullptr);
    EXPECT_FALSE(probe.IsOpen());
}

TEST_F(OldFilmFile, DroppingLeavesTheProbeOpen)
{
    std::filesystem::create_symlink(ztest::programDir() + "/data/oldfilm.dat", dir + "data/oldfilm.dat");
    TAVProbe probe;
    ASSERT_TRUE(OpenOldFilmTexture(probe));
    DropOldFilmTexture();
    EXPECT_EQ(OldFilmTexture, nullptr);
    EXPECT_TRUE(probe.IsOpen());
    // A texture set by someone else is not ours to drop.
    TProbeTexture<TAVProbe> other(probe);
    OldFilmTexture = &other;
    CloseOldFilmTexture();
    EXPECT_EQ(OldFilmTexture, &other);
    OldFilmTexture = nullptr;
}
}  // namespace
