// A file probed and closed is not probed again when it is opened next, unless it changed: a
// replaced or rewritten file is read as it is now, by the probe and by a conversion.

#include "MediaFixtures.h"

#include "media/AVProbe.h"
#include "media/FFmpegVCL.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

struct Seen {
    int width = 0, height = 0;
    bool audio = false;
};

Seen Look(TAVProbe& probe, const std::string& path)
{
    Seen s;
    EXPECT_TRUE(probe.OpenMedia(path)) << probe.LastError();
    TVideoStreamInfo v;
    if (probe.GetVideoInfo(v)) {
        s.width = v.Width;
        s.height = v.Height;
    }
    s.audio = probe.AudioStreamCount() > 0;
    probe.CloseMedia();  // untouched: kept for the next open
    return s;
}

// Converts `input` with default options into `output`; true when the task finished.
bool Convert(const std::string& input, const std::string& output)
{
    TFFmpegVCL c;
    const int task = c.AddTask(input, {});
    if (task < 0 || !c.SetOutputFile(task, output, {}))
        return false;
    bool finished = false;
    QEventLoop loop;
    c.OnTerminate = [&](TFFmpegVCL*, const TTerminateInfo& t) {
        if (t.TaskIndex < 0)
            loop.quit();
        else
            finished = t.Finished;
    };
    if (!c.StartTask(1))
        return false;
    loop.exec();
    return finished;
}

TEST(AnalysisReuse, AChangedFileIsReadAsItIsNow)
{
    ASSERT_TRUE(mtest::loadEngine());
    mtest::TempDir dir;
    ztest::ClipSpec small;
    small.seconds = 0.4;
    ztest::ClipSpec large = small;
    large.width = 192;
    large.height = 144;
    large.audio = false;
    const std::string path = dir.file("clip.mp4");
    ASSERT_TRUE(ztest::makeClip(path, small));
    ASSERT_TRUE(ztest::makeClip(dir.file("other.mp4"), large));

    TAVProbe probe;
    const Seen first = Look(probe, path);
    EXPECT_EQ(first.width, 160);
    EXPECT_TRUE(first.audio);
    const Seen again = Look(probe, path);  // the kept analysis, the same answers
    EXPECT_EQ(again.width, 160);
    EXPECT_EQ(again.height, 120);

    // Replaced by another file under the same name.
    fs::rename(dir.file("other.mp4"), path);
    const Seen replaced = Look(probe, path);
    EXPECT_EQ(replaced.width, 192);
    EXPECT_EQ(replaced.height, 144);
    EXPECT_FALSE(replaced.audio);

    // Rewritten in place (same file, new content).
    ASSERT_TRUE(ztest::makeClip(dir.file("small.mp4"), small));
    {
        const std::string bytes = ztest::readFile(dir.file("small.mp4"));
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const Seen rewritten = Look(probe, path);
    EXPECT_EQ(rewritten.width, 160);
    EXPECT_TRUE(rewritten.audio);

    // A conversion after a probe of a file that then changed converts the file as it is now.
    Look(probe, path);
    fs::remove(path);
    ASSERT_TRUE(ztest::makeClip(path, large));
    ASSERT_TRUE(Convert(path, dir.file("out.mp4")));
    EXPECT_EQ(mtest::probeValue(dir.file("out.mp4"), "v:0", "stream=width,height"), "192\n144");
    EXPECT_EQ(mtest::probeValue(dir.file("out.mp4"), "a", "stream=codec_type"), "");
}

}  // namespace
