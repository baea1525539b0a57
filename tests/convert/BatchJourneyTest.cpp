// A user's batch, as a user runs it: files of different kinds added to the real main window
// with the current profile, converted with the progress dialog, then more added and converted
// again in the same process. Every output is whole, and the same as the command-line
// converter makes of the same source.

#include "RunFixture.h"

#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "media/AVProbe.h"
#include "profiles/ProfileStore.h"
#include "support/Fixtures.h"
#include "tasks/TaskModel.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

struct Whole {
    int64_t duration = 0;  // microseconds
    int frames = 0;
};

Whole Measure(const std::string& path)
{
    Whole w;
    TAVProbe p;
    if (!p.OpenMedia(path))
        return w;
    TFileStreamInfo info;
    p.GetFileInfo(info);
    w.duration = info.Duration;
    while (p.DecodeNextFrame())
        ++w.frames;
    return w;
}

// The clip kinds users bring: odd-sized MPEG-2, a portrait phone clip, a wide H.264 one and a
// VP9/Opus WebM.
std::vector<std::string> Sources()
{
    std::vector<std::string> paths;
    ztest::ClipSpec odd;
    odd.width = 175;
    odd.height = 121;
    odd.videoCodec = "mpeg2video";
    odd.audioCodec = "mp2";
    paths.push_back(ztest::sharedClip("odd.mpg", odd));
    ztest::ClipSpec portrait;
    portrait.width = 120;
    portrait.height = 160;
    paths.push_back(ztest::sharedClip("portrait.mov", portrait));
    ztest::ClipSpec wide;
    wide.width = 320;
    wide.height = 180;
    wide.videoCodec = "libx264";
    paths.push_back(ztest::sharedClip("wide.mp4", wide));
    ztest::ClipSpec web;
    web.seconds = 2;
    web.videoCodec = "libvpx-vp9";
    web.audioCodec = "libopus";
    web.sampleRate = 48000;
    paths.push_back(ztest::sharedClip("vp9.webm", web));
    return paths;
}

TEST(BatchJourney, SeveralKindsTwiceFromTheWindowAllWholeAndAsTheCommandLineMakesThem)
{
    const std::vector<std::string> sources = Sources();
    rtest::RunProgram p;
    ASSERT_TRUE(p.created);
    const int32_t profile = rtest::profileNamed("MP4 Video (H.264)");
    ASSERT_GE(profile, 0);
    Form1->Profiles->CurrentProfile = profile;

    std::map<std::string, Whole> fromWindow;  // output base name -> what it holds
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        Form1->AddFiles(sources);
        std::vector<TaskRow*> rows;
        for (TaskRow* row : Form1->Tasks()->AllRows())
            if (row->Level() == 0 && row->data.State == TRowState::Ready)
                rows.push_back(row);
        ASSERT_EQ(rows.size(), sources.size());
        for (TaskRow* row : rows)
            EXPECT_EQ(row->data.ProfileName, "MP4 Video (H.264)");

        ASSERT_TRUE(p.run());
        EXPECT_TRUE(p.messages.boxes.empty()) << p.messages.boxes.front().text.toStdString();
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i]->data.State, TRowState::Done) << sources[i];
            const std::string base = fs::path(sources[i]).stem().string();
            const std::string name = base + (round == 0 ? "_(new).mp4" : "_(new_1).mp4");
            const Whole out = Measure(p.outputDir + "/" + name);
            const Whole in = Measure(sources[i]);
            // All of the source at the profile's 29.97 frames a second, to a frame.
            EXPECT_NEAR(static_cast<double>(out.duration), static_cast<double>(in.duration), 1e6 / 25 + 1e6 / 29.97)
                << name;
            EXPECT_NEAR(out.frames, std::lround(in.duration / 1e6 * 29.97), 1) << name;
            if (round == 0)
                fromWindow[base] = out;
        }
    }
    // Nothing but the outputs in the folder: no partial files, no placeholders.
    EXPECT_EQ(p.outputs().size(), 2 * sources.size());

    // The command-line converter gives the same.
    QTemporaryDir settings;
    const std::string cliOut = settings.path().toStdString() + "/out";
    fs::create_directory(cliOut);
    QStringList args{"--settings", settings.path(), "--profile", "MP4 Video (H.264)", "--output",
                     QString::fromStdString(cliOut)};
    for (const std::string& s : sources)
        args << QString::fromStdString(s);
    QProcess cli;
    cli.start(QString::fromStdString(ztest::programDir() + "/zandoval-cli"), args);
    ASSERT_TRUE(cli.waitForFinished(300000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    for (const auto& [base, window] : fromWindow) {
        const Whole line = Measure(cliOut + "/" + base + "_(new).mp4");
        EXPECT_NEAR(static_cast<double>(line.duration), static_cast<double>(window.duration), 1e6 / 29.97) << base;
        EXPECT_NEAR(line.frames, window.frames, 1) << base;
    }
}

}  // namespace
