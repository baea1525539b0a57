// The command-line converter on sources as a viewer sees them (pixels that are not square, a
// turned picture, cover art), and a run ended from outside (a closed terminal, a reader that
// went away, a kill): no file under a final output name is ever incomplete.

#include "CliFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class CliSources : public Cli {
protected:
    // A source made by the ffmpeg command line from `args` (inputs and settings).
    std::string make(const std::string& name, QStringList args) const
    {
        const std::string path = dir.path().toStdString() + "/" + name;
        QProcess p;
        p.start("ffmpeg", QStringList{"-nostdin", "-v", "error", "-y"} + args + QStringList{q(path)});
        EXPECT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0) << name << p.readAllStandardError().toStdString();
        return path;
    }

    // Every file of the output folder is whole: no hidden partial file, no empty placeholder, and
    // every output as long as its source.
    void expectOnlyWholeOutputs(double sourceSeconds) const
    {
        for (const auto& e : fs::directory_iterator(outDir)) {
            const std::string name = e.path().filename().string();
            EXPECT_NE(name.front(), '.') << name;
            EXPECT_GT(fs::file_size(e.path()), 0u) << name;
            const std::string duration = ztest::probeValue(e.path().string(), "", "format=duration");
            EXPECT_NEAR(std::atof(duration.c_str()), sourceSeconds, 0.1) << name;
        }
    }
};

// The mean grey of columns [first, end) of a picture.
double MeanOfColumns(const std::vector<uint8_t>& grey, int width, int height, int first, int end)
{
    double sum = 0;
    for (int y = 0; y < height; ++y)
        for (int x = first; x < end; ++x)
            sum += grey[static_cast<size_t>(y * width + x)];
    return sum / (height * (end - first));
}

TEST_F(CliSources, PicturesAreFittedAndTurnedAsAViewerSeesThem)
{
    // 720x576 stored, shown 16:9 (as 1024x576): in a 4:3 frame it gets bars above and below.
    const std::string wide = make("anamorphic.mpg", {"-f", "lavfi", "-i", "color=white:size=720x576:rate=25:duration=0.4",
                                                     "-aspect", "16:9", "-c:v", "mpeg2video"});
    const Result a = run({"--profile", "MP4 Video (MPEG-4)", "--size", "320x240", "--output", q(outDir), q(wide)});
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(a.outLines().size(), 1u);
    const auto fitted = FirstPictureGrey(a.outLines()[0], 320, 240);
    ASSERT_EQ(fitted.size(), 320u * 240u);
    EXPECT_LT(MeanOfRows(fitted, 320, 0, 26), 20);      // the bar above
    EXPECT_GT(MeanOfRows(fitted, 320, 40, 200), 200);   // the picture
    EXPECT_LT(MeanOfRows(fitted, 320, 214, 240), 20);   // the bar below

    // Stored 160x120 with its top half white, to be shown turned a quarter clockwise (as phones
    // write it): upright it is 120x160 with its right half white, and the output carries no turn
    // of its own.
    const std::string turned =
        make("turned.mp4", {"-f", "lavfi", "-i",
                            "color=black:size=160x120:rate=25:duration=0.4,drawbox=x=0:y=0:w=160:h=60:color=white:t=fill",
                            "-c:v", "mpeg4", "-q:v", "2"});
    ztest::turnQuarterClockwise(turned);
    ASSERT_EQ(ztest::probeValue(turned, "v:0", "stream_side_data=rotation"), "-90");
    const Result t = run({"--profile", "MP4 Video (MPEG-4)", "--size", "120x160", "--output", q(outDir), q(turned)});
    ASSERT_EQ(t.status, 0) << t.err;
    ASSERT_EQ(t.outLines().size(), 1u);
    EXPECT_EQ(ztest::probeValue(t.outLines()[0], "v:0", "stream=width,height"), "120\n160");
    EXPECT_EQ(ztest::probeValue(t.outLines()[0], "v:0", "stream_side_data=rotation"), "");
    const auto upright = FirstPictureGrey(t.outLines()[0], 120, 160);
    ASSERT_EQ(upright.size(), 120u * 160u);
    EXPECT_LT(MeanOfColumns(upright, 120, 160, 4, 56), 30);
    EXPECT_GT(MeanOfColumns(upright, 120, 160, 64, 116), 200);
}

TEST_F(CliSources, AnOddFrameSizeBecomesTheNearestTheEncoderTakes)
{
    // H.264 in 4:2:0 takes only even sizes.
    const Result r = run({"--profile", "MP4 Video (H.264)", "--size", "161x121", "--output", q(outDir), q(clip)});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.outLines().size(), 1u);
    EXPECT_EQ(ztest::probeValue(r.outLines()[0], "v:0", "stream=codec_name,width,height"), "h264\n160\n120");
}

TEST_F(CliSources, CoverArtIsNotVideo)
{
    const std::string song =
        make("song.mp3", {"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-f", "lavfi", "-i",
                          "color=red:size=64x64:duration=0.04", "-map", "0", "-map", "1", "-c:a", "libmp3lame",
                          "-c:v", "mjpeg", "-disposition:v:0", "attached_pic", "-id3v2_version", "3"});
    ASSERT_EQ(ztest::probeValue(song, "", "stream=codec_type"), "audio\nvideo");
    // A video profile treats it as the sound file it is.
    const Result video = run({"--profile", "MP4 Video (MPEG-4)", "--output", q(outDir), q(song)});
    EXPECT_EQ(video.status, 1);
    EXPECT_EQ(video.err, "zandoval-cli: " + song + ": has no video stream for the video profile \"MP4 Video (MPEG-4)\"\n");
    EXPECT_TRUE(outputEmpty());
    const Result r = run({"--profile", "MP3 Audio (*.mp3)", "--output", q(outDir), q(song)});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.outLines().size(), 1u);
    EXPECT_EQ(ztest::probeValue(r.outLines()[0], "", "stream=codec_type"), "audio");
    EXPECT_NEAR(std::atof(ztest::probeValue(r.outLines()[0], "", "format=duration").c_str()), 1.0, 0.1);
}

TEST_F(CliSources, AClosedTerminalAGoneReaderOrAKillLeaveNoBrokenOrEmptyFile)
{
    ztest::ClipSpec shape;
    shape.width = 320;
    shape.height = 240;
    shape.seconds = 2;
    const std::string source = ztest::sharedClip("cli-signals-320x240-2s.mp4", shape);
    const QStringList job{"--profile", "MP4 Video (H.264)", "--output", q(outDir), q(source), q(source), q(source)};

    // Waits until the run has begun its first output, then sends `signal`.
    const auto interrupt = [&](int signal) {
        QProcess p;
        start(p, job);
        p.setReadChannel(QProcess::StandardError);
        std::string err;
        while (err.find("[1/3]") == std::string::npos && p.waitForReadyRead(60000))
            err += p.readAllStandardError().toStdString();
        EXPECT_NE(err.find("[1/3]"), std::string::npos) << err;
        ::kill(static_cast<pid_t>(p.processId()), signal);
        EXPECT_TRUE(p.waitForFinished(60000));
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };

    EXPECT_EQ(interrupt(SIGHUP), 130);
    expectOnlyWholeOutputs(2.0);

    // A reader that is gone before the first name: the run stops at the first name it cannot write.
    {
        QProcess p;
        QStringList args{"--settings", dir.path()};
        args << job;
        QString line = q(ztest::programDir() + "/zandoval-cli");
        for (const QString& a : args)
            line += " '" + a + "'";
        p.start("bash", {"-c", line + " | true"});
        ASSERT_TRUE(p.waitForFinished(120000));
    }
    expectOnlyWholeOutputs(2.0);

    // Killed outright: its partial output and placeholders are gone after the next start.
    interrupt(SIGKILL);
    bool leftovers = false;
    for (const auto& e : fs::directory_iterator(outDir))
        leftovers = leftovers || e.path().filename().string().front() == '.' || fs::file_size(e.path()) == 0;
    EXPECT_TRUE(leftovers);  // what the kill left, before the next start
    const Result next = run({"--profile", "MP4 Video (H.264)", "--output", q(outDir), q(clip)});
    EXPECT_EQ(next.status, 0) << next.err;
    fs::remove(next.outLines().at(0));
    expectOnlyWholeOutputs(2.0);
}

}  // namespace
