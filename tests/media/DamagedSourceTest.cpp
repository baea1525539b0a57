// Sources that are damaged or unusual: read errors part-way, time stamps that jump, pictures
// that change size mid-stream. A conversion either finishes with the whole source or fails
// with its reason; it never hangs, never runs on past the source, and never leaves a file
// that looks finished when it is not.

#include "ConvertFixture.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Files of the folder whose names start with a dot (partial outputs, journals).
std::vector<std::string> HiddenFiles(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().front() == '.')
            names.push_back(e.path().filename().string());
    return names;
}

// Joins MPEG transport streams byte after byte, as cutting and pasting a broadcast does.
void Concatenate(const std::vector<std::string>& parts, const std::string& to)
{
    std::ofstream out(to, std::ios::binary);
    for (const std::string& part : parts)
        out << std::ifstream(part, std::ios::binary).rdbuf();
}

// A transport stream piece: `seconds` of test pattern and tone at `size`, its clock starting at
// `offset` seconds.
std::string TsPiece(const mtest::TempDir& dir, const std::string& name, const std::string& size, int offset)
{
    bool ok = false;
    const std::string path = dir.file(name);
    mtest::runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=" + size + ":rate=25:duration=1", "-f", "lavfi", "-i",
                      "sine=frequency=440:sample_rate=44100:duration=1", "-c:v", "mpeg2video", "-c:a", "mp2",
                      "-output_ts_offset", std::to_string(offset), "-y", path},
                     &ok);
    EXPECT_TRUE(ok) << name;
    return path;
}

int64_t Duration(const std::string& path)
{
    TAVProbe p;
    TFileStreamInfo info;
    return p.OpenMedia(path) && p.GetFileInfo(info) ? info.Duration : -1;
}

TEST_F(Convert, AnInputCutShortWhileItIsReadFailsItsTaskAndTheNextStillConverts)
{
    const std::string shrinking = dir.file("shrinking.mp4");
    ztest::ClipSpec shape;
    shape.width = 320;
    shape.height = 240;
    shape.seconds = 3;
    fs::copy_file(mtest::clip("av-320x240-3s.mp4", shape), shrinking);
    RunLog log;
    bool cut = false;
    {
        TFFmpegVCL c;
        TOutputOptions hooked;
        hooked.CustomHook = true;
        addJob(c, shrinking, dir.file("first.mp4"), hooked);
        addJob(c, source, dir.file("second.mp4"), {});
        // At the first picture the file loses most of its end, as when a download is cut short
        // or another program rewrites it.
        c.OnCustomHook = [&](TFFmpegVCL*, THookInfo& info) {
            if (info.TaskIndex == 0 && !cut) {
                cut = true;
                fs::resize_file(shrinking, fs::file_size(shrinking) / 3);
            }
        };
        log = run(c);
    }
    ASSERT_EQ(log.ends.size(), 3u);
    EXPECT_TRUE(cut);
    EXPECT_TRUE(log.ends[0].Exception);
    EXPECT_FALSE(log.ends[0].Finished);
    EXPECT_EQ(log.ends[0].ErrorText.rfind("Reading " + shrinking + " failed: ", 0), 0u) << log.ends[0].ErrorText;
    EXPECT_FALSE(fs::exists(dir.file("first.mp4")));
    EXPECT_TRUE(log.ends[1].Finished);
    EXPECT_EQ(countFrames(dir.file("second.mp4")), 25);
    EXPECT_EQ(HiddenFiles(dir.path()), std::vector<std::string>{});
}

// Each source with its length as played: the time stamps jump by an hour in the middle, or the
// pictures change size. The output has the source's pictures, no more, and a stop is taken at once.
TEST_F(Convert, TimeStampJumpsAndSizeChangesConvertWithTheSourcesLength)
{
    struct Case {
        std::string name;
        std::function<std::string()> make;
        int64_t length;  // microseconds of pictures in the source
    };
    const std::vector<Case> cases = {
        {"broadcast with an hour's jump",
         [&] {
             Concatenate({TsPiece(dir, "a.ts", "160x120", 0), TsPiece(dir, "b.ts", "160x120", 3600)},
                         dir.file("jump.ts"));
             return dir.file("jump.ts");
         },
         2'000'000},
        {"sparse recording",
         [&] {
             bool ok = false;
             mtest::runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2", "-vf",
                               "setpts=PTS+gte(N\\,25)*3600/TB", "-c:v", "mjpeg", "-y", dir.file("sparse.mkv")},
                              &ok);
             EXPECT_TRUE(ok);
             return dir.file("sparse.mkv");
         },
         2'000'000},
        {"size change",
         [&] {
             Concatenate({TsPiece(dir, "small.ts", "320x240", 0), TsPiece(dir, "large.ts", "640x480", 1)},
                         dir.file("sizes.ts"));
             return dir.file("sizes.ts");
         },
         2'000'000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string input = k.make();
        const std::string output = dir.file("out.mp4");
        fs::remove(output);
        {
            TFFmpegVCL c;
            TOutputOptions o;
            o.VideoCodec = "mpeg4";
            addJob(c, input, output, o);
            const RunLog log = run(c);
            ASSERT_EQ(log.ends.size(), 2u);
            EXPECT_TRUE(log.ends[0].Finished) << log.ends[0].ErrorText;
            EXPECT_NEAR(static_cast<double>(Duration(output)), static_cast<double>(k.length), 1e6);
            EXPECT_NEAR(countFrames(output), k.length / 40000, 2);
        }
        fs::remove(output);
        {
            // Stopped as soon as it reports: the worker ends within a second.
            TFFmpegVCL c;
            TOutputOptions o;
            o.VideoCodec = "mpeg4";
            addJob(c, input, output, o);
            qint64 stopTook = -1;
            run(c, [&stopTook](TFFmpegVCL& component, RunLog&) {
                component.OnProgress = [&stopTook](TFFmpegVCL* sender, const TProgressInfo&) {
                    if (stopTook >= 0)
                        return;
                    QElapsedTimer t;
                    t.start();
                    sender->StopTasks();
                    stopTook = t.elapsed();
                };
            });
            EXPECT_GE(stopTook, 0);
            EXPECT_LT(stopTook, 1000);
        }
    }
}

}  // namespace

namespace {

// A 4 s AVI of 100 pictures (with silence, or without sound) whose header then makes each
// picture last 385 s, as a damaged header does: the file claims 10.7 hours.
std::string AviOfStretchedPictures(const mtest::TempDir& dir, const std::string& name, bool sound)
{
    const std::string path = dir.file(name);
    std::vector<std::string> args = {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=4"};
    if (sound)
        args.insert(args.end(), {"-f", "lavfi", "-i", "anullsrc=r=44100:cl=stereo", "-t", "4", "-c:a", "pcm_s16le"});
    args.insert(args.end(), {"-c:v", "mpeg4", "-y", path});
    bool ok = false;
    mtest::runFfmpeg(args, &ok);
    EXPECT_TRUE(ok) << name;
    std::string bytes = ztest::readFile(path);
    // The pictures' stream header: "strh", its size, "vids", ... then scale and rate (a picture
    // lasts scale / rate seconds) 20 bytes after the stream type.
    const size_t type = bytes.find("vids", bytes.find("strh"));
    EXPECT_NE(type, std::string::npos) << name;
    if (type == std::string::npos)
        return path;
    const auto le32 = [&bytes](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xff);
    };
    le32(type + 20, 385);
    le32(type + 24, 1);
    ztest::writeFile(path, bytes);
    return path;
}

}  // namespace

// Headers that claim hours the data does not hold: a WAV that says it has one sample a second,
// AVIs whose pictures each say they last minutes. As players play them, the output keeps the
// times the header gives, but nothing is made up to fill them: the sound is resampled as it
// is, each picture is written once and the gaps between them stay in the time stamps. The
// conversions end in moments, where filling the gaps took hours.
TEST_F(Convert, HeadersClaimingHoursConvertWhatTheDataHoldsAtTheTimesGiven)
{
    struct Case {
        std::string name;
        std::function<std::string()> make;
        std::string output;
        int pictures;
        double seconds, soundSeconds;  // the output's, as ffprobe reads them
    };
    const std::vector<Case> cases = {
        {"WAV claiming 1 Hz",
         [&] {
             mtest::writeSilentWav(dir.file("1hz.wav"), 44 + 60, 1);
             return dir.file("1hz.wav");
         },
         "1hz.mp3", 0, 60, 60},
        {"AVI with sound", [&] { return AviOfStretchedPictures(dir, "sound.avi", true); }, "sound.mp4", 100, 38500, 4},
        {"AVI without sound", [&] { return AviOfStretchedPictures(dir, "silent.avi", false); }, "silent.mp4", 100,
         38500, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string input = k.make();
        const std::string output = dir.file(k.output);
        TFFmpegVCL c;
        TOutputOptions o;
        o.AudioSampleRate = 44100;
        o.FrameRate = "25";
        addJob(c, input, output, o);
        const RunLog log = run(c);
        ASSERT_EQ(log.ends.size(), 2u);
        EXPECT_TRUE(log.ends[0].Finished) << log.ends[0].ErrorText;
        EXPECT_EQ(countFrames(output), k.pictures);
        // The last picture is written once, not for the 385 s its header gives it.
        EXPECT_NEAR(std::stod(mtest::probeValue(output, "", "format=duration")), k.seconds, k.pictures ? 400 : 0.1);
        const std::string sound = mtest::probeValue(output, "a:0", "stream=duration");
        EXPECT_NEAR(sound.empty() ? 0 : std::stod(sound), k.soundSeconds, 0.1);
        if (k.soundSeconds > 0) {
            EXPECT_EQ(mtest::probeValue(output, "a:0", "stream=sample_rate"), "44100");
        }
    }
}
