/*
 * Checks the conversion component end to end through the Convert fixture: each test adds jobs with
 * their options, lets run() serve the run until the terminate event with TaskIndex -1, then reads
 * the outputs back with TAVProbe, ffprobe or ffmpeg. The expected numbers assume the fixture
 * source is 160x120 at 25 pictures a second and one second long, so 25 frames. The tests cover how
 * options map to encoders and containers, cropping, clipping and seeking, joining, how outputs are
 * reserved and cleaned up, failures, the frame hook and preview, pausing and stopping, and the
 * worker's thread priority.
 */
#include "ConvertFixture.h"

#include "media/AVProbe.h"
#include "media/FFmpegVCL.h"
#include "media/ReservedName.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

TEST_F(Convert, WritesEachFieldWithItsFFmpegMeaning)
{
    // One row per output: the file name, whose extension picks the container unless FileFormat is
    // set, a setter for the options, and what the output should read back as.
    struct Case {
        std::string name;
        std::function<void(TOutputOptions&)> set;
        std::string videoCodec, audioCodec;  // "" = no such stream
        int width, height;
        int sampleRate, channels;
        std::string videoTag;                // ffprobe's codec_tag_string, "" = not checked
        std::string frameRate;               // ffprobe's r_frame_rate, "" = not checked
        std::string formatName;              // ffprobe's format_name, "" = not checked
    };
    const std::vector<Case> cases = {
        {"default.mp4", [](TOutputOptions&) {}, "h264", "aac", 160, 120, 44100, 2, "avc1", "25/1", ""},
        {"divx.avi",
         [](TOutputOptions& o) {
             o.VideoCodec = "mpeg4";
             o.VideoTag = "DIVX";
             o.AudioCodec = "libmp3lame";
             o.FrameSize = "320x240";
             o.VideoBitrate = 800000;
         },
         "mpeg4", "mp3", 320, 240, 44100, 2, "DIVX", "", "avi"},
        {"divx.mp4",  // the mp4 muxer does not take the DIVX tag: the standard one is written
         [](TOutputOptions& o) {
             o.VideoCodec = "mpeg4";
             o.VideoTag = "DIVX";
             o.AudioCodec = "libfaac";
         },
         "mpeg4", "aac", 160, 120, 44100, 2, "mp4v", "", ""},
        {"h263.3gp",  // container defaults: H.263 and (instead of AMR) AAC, narrow-band audio
         [](TOutputOptions& o) {
             o.FrameSize = "176x144";
             o.AudioChannels = 1;
             o.AudioSampleRate = 8000;
             o.AudioBitrate = 12200;
         },
         "h263", "aac", 176, 144, 8000, 1, "", "", ""},
        {"snap.mpg",  // MPEG-1 cannot take 2997/100: the nearest rate it supports
         [](TOutputOptions& o) {
             o.VideoCodec = "mpeg1video";
             o.FrameRate = "29.97";
             o.AudioCodec = "mp2";
         },
         "mpeg1video", "mp2", 160, 120, 44100, 2, "", "30000/1001", "mpeg"},
        {"flash.flv", [](TOutputOptions& o) { o.AudioSampleRate = 22050; }, "flv1", "mp3", 160, 120, 22050, 2, "", "", "flv"},
        {"windows.wmv",
         [](TOutputOptions& o) {
             o.VideoCodec = "wmv2";
             o.AudioCodec = "wmav2";
         },
         "wmv2", "wmav2", 160, 120, 44100, 2, "", "", "asf"},
        {"bars.mkv",  // 160x90 picture with 15-pixel bars above and below: a 160x120 frame
         [](TOutputOptions& o) {
             o.VideoCodec = "libx264";
             o.VideoPreset = "libx264-default";
             o.FrameSize = "160x90";
             // The 90-row picture plus 16 padded rows above and 16 below gives the 122-row height
             // this row expects.
             o.PadTop = o.PadBottom = 16;
             o.FrameAspectRatio = "4:3";
         },
         "h264", "vorbis", 160, 122, 44100, 2, "", "25/1", "matroska,webm"},
        {"sound.wma",
         [](TOutputOptions& o) {
             o.DisableVideo = true;
             o.AudioCodec = "wmav2";
             o.AudioChannels = 1;
         },
         "", "wmav2", 0, 0, 44100, 1, "", "", "asf"},
        {"sound.mp3", [](TOutputOptions& o) { o.AudioSampleRate = 48000; }, "", "mp3", 0, 0, 48000, 2, "", "", "mp3"},
        {"device.mp4",
         [](TOutputOptions& o) {
             o.FileFormat = "psp";
             o.VideoCodec = "mpeg4";
             o.AudioCodec = "libfaac";
             o.FrameRate = "15";
         },
         "mpeg4", "aac", 160, 120, 44100, 2, "", "15/1", ""},
    };
    // A single component holds every case, so they all convert in one run.
    TFFmpegVCL c;
    for (const auto& cs : cases) {
        TOutputOptions o;
        cs.set(o);
        // DisableSubtitle is added to every case on top of its own options.
        o.DisableSubtitle = true;
        // Jobs are added in case order, so task index i belongs to cases[i], which the lookup by
        // index below relies on.
        const int index = addJob(c, source, dir.file(cs.name), o);
        ASSERT_GE(index, 0) << cs.name;
    }
    const RunLog log = run(c);
    // One end per task, plus the final one with TaskIndex -1 that ends the run.
    ASSERT_EQ(log.ends.size(), cases.size() + 1);
    EXPECT_EQ(log.ends.back().TaskIndex, -1);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& cs = cases[i];
        SCOPED_TRACE(cs.name);
        const TTerminateInfo* end = log.end(static_cast<int>(i));
        ASSERT_NE(end, nullptr);
        EXPECT_TRUE(end->Finished) << end->ErrorText;
        EXPECT_FALSE(end->Exception);
        const std::string out = dir.file(cs.name);
        TAVProbe p;
        ASSERT_TRUE(p.OpenMedia(out)) << p.LastError();
        TVideoStreamInfo v;
        TAudioStreamInfo a;
        // An empty expected codec means the stream must be absent, so the info call must report
        // false.
        EXPECT_EQ(p.GetVideoInfo(v), !cs.videoCodec.empty());
        EXPECT_EQ(p.GetAudioInfo(a), !cs.audioCodec.empty());
        EXPECT_EQ(v.CodecName, cs.videoCodec);
        EXPECT_EQ(a.CodecName, cs.audioCodec);
        if (!cs.videoCodec.empty()) {
            EXPECT_EQ(v.Width, cs.width);
            EXPECT_EQ(v.Height, cs.height);
            // The picture count follows from the one-second source: 15/1 gives 15 frames,
            // 30000/1001 gives 30 and every other case keeps the source's 25.
            EXPECT_EQ(countFrames(out), cs.frameRate == "15/1" ? 15 : cs.frameRate == "30000/1001" ? 30 : 25);
        }
        if (!cs.audioCodec.empty()) {
            EXPECT_EQ(a.SampleRate, cs.sampleRate);
            EXPECT_EQ(a.Channels, cs.channels);
        }
        TFileStreamInfo f;
        ASSERT_TRUE(p.GetFileInfo(f));
        // Duration is in microseconds, so this allows one second plus or minus 0.1 s.
        EXPECT_NEAR(f.Duration, 1000000, 100000);  // audio encoders pad their last frame
        if (!cs.videoTag.empty()) {
            EXPECT_EQ(mtest::probeValue(out, "v:0", "stream=codec_tag_string"), cs.videoTag);
        }
        if (!cs.frameRate.empty()) {
            EXPECT_EQ(mtest::probeValue(out, "v:0", "stream=r_frame_rate"), cs.frameRate);
        }
        if (!cs.formatName.empty()) {
            EXPECT_EQ(mtest::probeValue(out, "", "format=format_name"), cs.formatName);
        }
    }
    // The preset and the aspect of the padded frame.
    EXPECT_EQ(mtest::probeValue(dir.file("bars.mkv"), "v:0", "stream=display_aspect_ratio"), "4:3");
    // Progress of every task rises to 100.
    for (size_t i = 0; i < cases.size(); ++i) {
        // Starting at -1 lets the first event pass the non-decreasing check; if a task never
        // reports, it stays -1 and fails the check for 100 below.
        int last = -1;
        for (const auto& p : log.progress) {
            if (p.TaskIndex != static_cast<int>(i))
                continue;
            EXPECT_GE(p.Percent, last);
            EXPECT_GE(p.CurrentDuration, 0);
            EXPECT_NEAR(p.TotalDuration, 1000000, 70000);
            last = p.Percent;
        }
        EXPECT_EQ(last, 100) << cases[i].name;
    }
}

TEST_F(Convert, VolumeScalesTheSound)
{
    TFFmpegVCL c;
    TOutputOptions half;
    // 256 is expected to leave the sound as it is and 128 to halve its amplitude, which is
    // 20*log10(0.5), about -6.02 dB, the offset checked at the end.
    half.AudioVolume = 128;
    half.DisableVideo = true;
    TOutputOptions same = half;
    same.AudioVolume = 256;
    addJob(c, source, dir.file("half.wav"), half);
    addJob(c, source, dir.file("same.wav"), same);
    run(c);
    const auto meanVolume = [](const std::string& path) {
        // ffmpeg's volumedetect filter prints "mean_volume: <dB> dB" on stderr, and the output is
        // discarded through the null muxer.
        QStringList args{"-nostdin", "-i", QString::fromStdString(path), "-af", "volumedetect", "-f", "null", "-"};
        QProcess p;
        p.start("ffmpeg", args);
        p.waitForFinished(60000);
        const QString err = p.readAllStandardError();
        const int at = err.indexOf("mean_volume: ");
        // 13 is the length of "mean_volume: ", so mid() starts at the number. A missing line gives
        // 1000.0, which fails any of the checks below.
        return at < 0 ? 1000.0 : err.mid(at + 13).section(' ', 0, 0).toDouble();
    };
    const double original = meanVolume(source);
    EXPECT_NEAR(meanVolume(dir.file("same.wav")), original, 0.2);
    EXPECT_NEAR(meanVolume(dir.file("half.wav")), original - 6.02, 0.3);
}

TEST_F(Convert, CropsClipsAndSeeks)
{
    TFFmpegVCL c;
    TOutputOptions crop;
    // ExtOptions takes key=value lines. Removing 10 columns on each side of 160 leaves 140, and 20
    // rows above and below 120 leaves 80.
    crop.ExtOptions = "croptop=20\r\ncropbottom=20\r\ncropleft=10\r\ncropright=10\r\n";
    crop.VideoCodec = "mpeg4";
    addJob(c, source, dir.file("crop.avi"), crop);

    // Times are in microseconds: 0.4 s at 25 pictures a second is 10 frames.
    TOutputOptions clip;  // decoded from the start, 0.4 s dropped, 0.4 s written
    clip.TimeStart = 400000;
    clip.TimeLength = 400000;
    addJob(c, source, dir.file("clip.mp4"), clip);

    // Entering a one-second source at 0.6 s leaves 0.4 s, so again 10 frames.
    TInputOptions seek;  // the input is entered at 0.6 s
    seek.TimeStart = 600000;
    addJob(c, source, dir.file("seek.mp4"), TOutputOptions(), seek);

    TInputOptions noVideo;
    // Input-side extra options use the same key=value form; vn=1 keeps the video out of this job.
    noVideo.ExtOptions = "vn=1";
    addJob(c, source, dir.file("novideo.mkv"), TOutputOptions(), noVideo);

    const RunLog log = run(c);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(log.end(i) && log.end(i)->Finished) << i;

    TAVProbe p;
    TVideoStreamInfo v;
    ASSERT_TRUE(p.OpenMedia(dir.file("crop.avi")));
    ASSERT_TRUE(p.GetVideoInfo(v));
    EXPECT_EQ(v.Width, 140);
    EXPECT_EQ(v.Height, 80);

    EXPECT_EQ(countFrames(dir.file("clip.mp4")), 10);
    EXPECT_EQ(countFrames(dir.file("seek.mp4")), 10);
    TFileStreamInfo f;
    ASSERT_TRUE(p.OpenMedia(dir.file("clip.mp4")));
    ASSERT_TRUE(p.GetFileInfo(f));
    EXPECT_NEAR(f.Duration, 400000, 70000);
    // The clip's first picture is the source's picture at 0.4 s.
    TAVProbe src;
    ASSERT_TRUE(src.OpenMedia(source));
    ASSERT_TRUE(src.SeekMedia(400000));
    ASSERT_TRUE(src.DecodeNextFrame());
    ASSERT_TRUE(p.DecodeNextFrame());
    TFastDIB a, b;
    ASSERT_TRUE(src.CopyFrameTo(a));
    ASSERT_TRUE(p.CopyFrameTo(b));
    // Mean absolute difference per byte between the two decoded pictures; a bound of 6 leaves room
    // for the loss of re-encoding.
    double diff = 0;
    for (size_t i = 0; i < a.Bits.size(); ++i)
        diff += std::abs(int(a.Bits[i]) - int(b.Bits[i]));
    EXPECT_LT(diff / a.Bits.size(), 6.0);

    ASSERT_TRUE(p.OpenMedia(dir.file("novideo.mkv")));
    EXPECT_EQ(p.VideoStreamCount(), 0);
    EXPECT_EQ(p.AudioStreamCount(), 1);
}

TEST_F(Convert, JoinsInputsOneAfterAnother)
{
    TFFmpegVCL c;
    TOutputOptions o;
    o.Join = true;
    int t = addJob(c, source, dir.file("joined.mp4"), o);
    // The extra input is expected at index 1, after the task's own input at index 0.
    EXPECT_EQ(c.AddInputFile(t, source, {}), 1);
    // The pieces joined again by stream copy, as the merge step does.
    const std::string piece = dir.file("joined.mp4");
    run(c);
    // Two one-second copies of the source: 50 frames over about 2 s.
    EXPECT_EQ(countFrames(piece), 50);
    TAVProbe p;
    TFileStreamInfo f;
    ASSERT_TRUE(p.OpenMedia(piece));
    ASSERT_TRUE(p.GetFileInfo(f));
    EXPECT_NEAR(f.Duration, 2000000, 80000);

    // ClearTasks succeeds here because the run is over; while a run is going it returns false, as
    // the pause test checks.
    ASSERT_TRUE(c.ClearTasks());
    TOutputOptions copy;
    copy.Join = true;
    copy.VideoCodec = "copy";
    copy.AudioCodec = "copy";
    // The 2 s joined file plus the 1 s source, stream-copied, gives 75 frames over about 3 s.
    t = addJob(c, piece, dir.file("copied.mp4"), copy);
    EXPECT_EQ(c.AddInputFile(t, source, {}), 1);
    const RunLog log = run(c);
    ASSERT_TRUE(log.end(0) && log.end(0)->Finished) << (log.end(0) ? log.end(0)->ErrorText : "");
    EXPECT_EQ(countFrames(dir.file("copied.mp4")), 75);
    ASSERT_TRUE(p.OpenMedia(dir.file("copied.mp4")));
    ASSERT_TRUE(p.GetFileInfo(f));
    EXPECT_NEAR(f.Duration, 3000000, 120000);
}

TEST_F(Convert, CreatesEachOutputExclusivelyAndLeavesNothingOnFailure)
{
    TFFmpegVCL c;
    const std::string existing = dir.file("existing.mp4");
    ztest::writeFile(existing, "keep me");
    const int t = c.AddTask(source, {});
    ASSERT_EQ(t, 0);
    // The output must be new: an existing file is refused and its bytes stay as they were.
    EXPECT_FALSE(c.SetOutputFile(t, existing, {}));
    EXPECT_NE(c.LastError().find("File exists"), std::string::npos) << c.LastError();
    EXPECT_EQ(ztest::readFile(existing), "keep me");

    struct Bad {
        std::function<void(TOutputOptions&)> set;
        std::string file, error;
    };
    const std::vector<Bad> bad = {
        {[](TOutputOptions& o) { o.VideoCodec = "nonesuch"; }, "a.mp4", "Unknown video encoder 'nonesuch'"},
        {[](TOutputOptions& o) { o.AudioCodec = "nonesuch"; }, "b.mp4", "Unknown audio encoder 'nonesuch'"},
        {[](TOutputOptions& o) { o.FrameSize = "big"; }, "c.mp4", "Invalid frame size: big"},
        {[](TOutputOptions& o) { o.FrameSize = "320x240"; o.VideoCodec = "h263"; }, "e.3gp", "The h263 encoder does not take"},
        {[](TOutputOptions& o) { o.FileFormat = "nonesuch"; }, "f.mp4", "Unknown output format: nonesuch"},
        {[](TOutputOptions&) {}, "g.unknownext", "the output format cannot be told"},
        {[](TOutputOptions& o) { o.ExtOptions = "croptop=abc"; }, "h.mp4", "Invalid value for option croptop: abc"},
        {[](TOutputOptions& o) { o.ExtOptions = "cropleft=100\ncropright=60"; }, "i.mp4", "The crop leaves no picture"},
        {[](TOutputOptions& o) { o.VideoCodec = "wmv2"; }, "j.mp4", "cannot hold wmv2 video"},
        {[](TOutputOptions& o) { o.FrameRate = "fast"; }, "k.mp4", "Invalid frame rate: fast"},
        {[](TOutputOptions&) {}, "/nonexistent-folder/l.mp4", "No such file or directory"},
    };
    for (const auto& b : bad) {
        TOutputOptions o;
        b.set(o);
        // Names starting with '/' are used as given, so the missing-folder case really points
        // outside the temporary folder.
        const std::string file = b.file[0] == '/' ? b.file : dir.file(b.file);
        EXPECT_FALSE(c.SetOutputFile(t, file, o)) << b.file;
        EXPECT_NE(c.LastError().find(b.error), std::string::npos) << b.file << ": " << c.LastError();
        // A refused output leaves nothing behind under its name.
        EXPECT_FALSE(fs::exists(file)) << b.file;
    }

    // A size the encoder cannot take becomes the nearest one it takes, and says so.
    ASSERT_TRUE(c.SetOutputFile(t, dir.file("d.mp4"), [] {
        TOutputOptions o;
        o.FrameSize = "161x121";
        return o;
    }()));
    // The call succeeds and LastError still carries the note about the size it changed.
    EXPECT_EQ(c.LastError(), "The frame size 161x121 became 160x120, which the libx264 encoder takes");

    // Two tasks never get the same file; the name is taken as soon as it is set.
    const std::string out = dir.file("out.mp4");
    ASSERT_TRUE(c.SetOutputFile(t, out, {}));
    // Held under a hidden name: nothing under the output's own name before it is whole.
    EXPECT_TRUE(fs::exists(ReservedNameOf(out)));
    EXPECT_FALSE(fs::exists(out));
    const int t2 = c.AddTask(source, {});
    // The name is already reserved by task t, so a second task cannot take it.
    EXPECT_FALSE(c.SetOutputFile(t2, out, {}));
    // Unknown extra options are ignored and reported.
    EXPECT_TRUE(c.SetOutputFile(t2, dir.file("out2.mp4"), [] {
        TOutputOptions o;
        o.ExtOptions = "deinterlace=1\r\ncroptop=2\r\n";
        return o;
    }()));
    EXPECT_NE(c.LastError().find("Unknown option ignored: deinterlace=1"), std::string::npos) << c.LastError();
    // The stored options keep ExtOptions as written, including the ignored entry.
    EXPECT_EQ(c.GetOutputOptions(t2).FileName, dir.file("out2.mp4"));
    EXPECT_EQ(c.GetOutputOptions(t2).ExtOptions, "deinterlace=1\r\ncroptop=2\r\n");
    // Tasks removed before they ran take their empty files with them.
    EXPECT_TRUE(c.RemoveTask(t));
    // Removing an unrun task deletes its reserved file.
    EXPECT_FALSE(fs::exists(ReservedNameOf(out)));
    EXPECT_EQ(c.TaskCount(), 1);
    EXPECT_TRUE(c.ClearTasks());
    EXPECT_FALSE(fs::exists(dir.file("out2.mp4")));
    EXPECT_EQ(c.TaskCount(), 0);
    // A missing input is refused at AddTask with -1, and LastError names the file.
    EXPECT_EQ(c.AddTask(dir.file("missing.mp4"), {}), -1);
    EXPECT_NE(c.LastError().find("missing.mp4"), std::string::npos);
}

TEST_F(Convert, AFailingTaskIsReportedAndRemovedWhileTheNextConverts)
{
    TFFmpegVCL c;
    const std::string doomed = dir.file("doomed.mp4");
    // A copy is used so that spoiling it afterwards leaves the fixture source untouched.
    fs::copy_file(source, doomed);
    addJob(c, doomed, dir.file("first.mp4"), {});
    addJob(c, source, dir.file("second.mp4"), {});
    // The first input turns to junk after it was checked.
    ztest::writeFile(doomed, std::string(5000, 'x'));
    const RunLog log = run(c);
    // Task 0 ends with an exception, task 1 finishes, then the run ends with -1.
    ASSERT_EQ(log.ends.size(), 3u);
    EXPECT_EQ(log.ends[0].TaskIndex, 0);
    EXPECT_TRUE(log.ends[0].Exception);
    EXPECT_FALSE(log.ends[0].Finished);
    EXPECT_NE(log.ends[0].ErrorText.find("doomed.mp4"), std::string::npos) << log.ends[0].ErrorText;
    EXPECT_FALSE(fs::exists(dir.file("first.mp4")));
    EXPECT_EQ(log.ends[1].TaskIndex, 1);
    EXPECT_TRUE(log.ends[1].Finished);
    EXPECT_EQ(countFrames(dir.file("second.mp4")), 25);
    EXPECT_EQ(log.ends[2].TaskIndex, -1);
}

TEST_F(Convert, HookChangesFramesBeforeScalingAndPreviewShowsTheResult)
{
    TFFmpegVCL c;
    TOutputOptions o;
    o.CustomHook = true;
    o.Tag = 42;
    // 320x180 plus 30 rows above and below gives the 320x240 frame checked below. The hook still
    // sees the 160x120 source picture, so it runs before scaling.
    o.FrameSize = "320x180";
    o.PadTop = o.PadBottom = 30;
    addJob(c, source, dir.file("white.mp4"), o);
    o.Tag = 7;
    addJob(c, source, dir.file("thrown.mp4"), o);

    std::atomic<int> calls{0};
    std::atomic<bool> wrongSize{false};
    // The hook runs on the worker thread, hence the atomic counters, and it cannot ASSERT its way
    // out.
    c.OnCustomHook = [&](TFFmpegVCL* sender, THookInfo& info) {
        ++calls;
        if (info.Bitmap->Width != 160 || info.Bitmap->Height != 120 || info.Bitmap->BytesPerPixel != 3)
            wrongSize = true;
        EXPECT_EQ(sender->GetOutputOptions(info.TaskIndex).Tag, info.Tag);
        std::fill(info.Bitmap->Bits.begin(), info.Bitmap->Bits.end(), uint8_t(255));
        // Task 7's exception is expected to be swallowed: its task still finishes, with pictures
        // that are not all white.
        if (info.Tag == 7)
            throw std::runtime_error("the frame goes on unchanged");
    };
    c.SetPreviewBitmap(true);
    const RunLog log = run(c);
    // Two tasks of 25 pictures each give 50 hook calls.
    EXPECT_EQ(calls, 50);
    EXPECT_FALSE(wrongSize);
    ASSERT_TRUE(log.end(0) && log.end(0)->Finished);
    ASSERT_TRUE(log.end(1) && log.end(1)->Finished);

    const auto firstFrame = [](const std::string& path, TFastDIB& dib) {
        TAVProbe p;
        ASSERT_TRUE(p.OpenMedia(path));
        ASSERT_TRUE(p.DecodeNextFrame());
        ASSERT_TRUE(p.CopyFrameTo(dib));
    };
    TFastDIB white, thrown;
    firstFrame(dir.file("white.mp4"), white);
    firstFrame(dir.file("thrown.mp4"), thrown);
    ASSERT_EQ(white.Width, 320);
    ASSERT_EQ(white.Height, 240);
    // Bars black, picture white; the picture of the failed hook is the source's.
    EXPECT_LT(white.Pixel(160, 5)[1], 30);
    EXPECT_GT(white.Pixel(160, 120)[1], 225);
    // The sum of three picture pixels stays under 3*225, so task 7's frames are not the white
    // ones.
    EXPECT_LT(thrown.Pixel(160, 120)[1] + thrown.Pixel(40, 120)[1] + thrown.Pixel(280, 120)[1], 3 * 225);

    ASSERT_FALSE(log.previews.empty());
    EXPECT_EQ(log.previews.front().TaskIndex, 0);
    EXPECT_EQ(log.previews.front().Bitmap.Width, 320);
    EXPECT_EQ(log.previews.front().Bitmap.Height, 240);
    // The preview shows the final 320x240 frame, with the hook's white picture in it.
    EXPECT_GT(log.previews.front().Bitmap.Pixel(160, 120)[0], 225);
}

TEST_F(Convert, PausesResumesAndStopsFromTheOwnersThread)
{
    TFFmpegVCL c;
    addJob(c, source, dir.file("done.mp4"), {});
    TOutputOptions hooked;
    hooked.CustomHook = true;
    addJob(c, source, dir.file("paused.mp4"), hooked);
    addJob(c, source, dir.file("stopped.mp4"), hooked);
    addJob(c, source, dir.file("never.mp4"), {});

    // The hook asks for a pause at the sixth frame of tasks 1 and 2 and tells the test.
    int frame = 0, lastTask = -1;
    // Tasks 1 and 2 share this hook, so the frame counter resets whenever the task index changes.
    // Task 0 has no hook and is never counted.
    c.OnCustomHook = [&](TFFmpegVCL* sender, THookInfo& info) {
        if (info.TaskIndex != lastTask) {
            lastTask = info.TaskIndex;
            frame = 0;
        }
        if (++frame == 6) {
            sender->PauseTasks();
            const int task = info.TaskIndex;
            // The queued call runs on the component's own thread, where the state is checked while
            // paused. ClearTasks and StartTask must refuse during the run, then task 1 resumes and
            // task 2 is stopped.
            QMetaObject::invokeMethod(sender, [sender, task] {
                EXPECT_TRUE(sender->IsPaused());
                EXPECT_TRUE(sender->IsRunning());
                EXPECT_FALSE(sender->ClearTasks());
                EXPECT_FALSE(sender->StartTask(1));
                if (task == 1) {
                    sender->ResumeTasks();
                } else {
                    sender->StopTasks();  // returns once the worker has ended
                    EXPECT_FALSE(sender->IsRunning());
                }
            }, Qt::QueuedConnection);
        }
    };
    const RunLog log = run(c);
    // Ends come for tasks 0, 1 and 2 and for the run. The stop ends the run before task 3 starts,
    // so task 3 gets no end.
    ASSERT_EQ(log.ends.size(), 4u);
    EXPECT_TRUE(log.end(0)->Finished);
    EXPECT_TRUE(log.end(1)->Finished);
    EXPECT_FALSE(log.end(2)->Finished);
    EXPECT_FALSE(log.end(2)->Exception);
    EXPECT_EQ(log.end(3), nullptr);
    EXPECT_EQ(log.ends.back().TaskIndex, -1);
    EXPECT_EQ(countFrames(dir.file("done.mp4")), 25);
    EXPECT_EQ(countFrames(dir.file("paused.mp4")), 25);
    // The stopped task leaves no file, as a failed one: a cut-short output never looks finished.
    EXPECT_FALSE(fs::exists(dir.file("stopped.mp4")));
    EXPECT_FALSE(fs::exists(dir.file("never.mp4")));
    // The task that never ran keeps its reserved file until ClearTasks removes it.
    EXPECT_TRUE(fs::exists(ReservedNameOf(dir.file("never.mp4"))));
    EXPECT_TRUE(c.ClearTasks());
    EXPECT_FALSE(fs::exists(ReservedNameOf(dir.file("never.mp4"))));
    EXPECT_FALSE(fs::exists(dir.file("stopped.mp4")));
    // Nothing with "stopped" in its name is left, the reserved file included.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find("stopped"), std::string::npos) << entry.path();
}

TEST_F(Convert, RunsTheWorkerAtTheChosenPriority)
{
    const auto nice = [] {
        // getpriority can return -1 as a real value, so errno is cleared before the call. The
        // thread id asks about the calling thread, not the whole process.
        errno = 0;
        return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
    };
    const int base = nice();
    struct Case {
        TThreadPriority priority;
        int policy, nice;
    };
    // Expected mapping: Idle switches policy and keeps the nice value, Lowest and Lower add 10 and
    // 5, capped at 19. With a base of 12, for example, Lowest is capped at 19 and Lower becomes
    // 17.
    const std::vector<Case> cases = {
        {TThreadPriority::Idle, SCHED_IDLE, base},
        {TThreadPriority::Lowest, SCHED_OTHER, std::min(19, base + 10)},
        {TThreadPriority::Lower, SCHED_OTHER, std::min(19, base + 5)},
        {TThreadPriority::Normal, SCHED_OTHER, base},
    };
    for (const auto& cs : cases) {
        TFFmpegVCL c;
        TOutputOptions o;
        o.CustomHook = true;
        // 80000 microseconds is two pictures at 25 a second, which is enough for the hook to run
        // on the worker while keeping each case short.
        o.TimeLength = 80000;
        // The enum value goes into the file name, so each case writes an output of its own.
        addJob(c, source, dir.file("p" + std::to_string(int(cs.priority)) + ".mp4"), o);
        int policy = -1, seen = -100;
        c.OnCustomHook = [&](TFFmpegVCL*, THookInfo&) {
            // Both values are read inside the hook, so they describe the worker thread, not the
            // test's thread.
            policy = sched_getscheduler(0);
            seen = nice();
        };
        c.ThreadPriority = cs.priority;
        run(c);
        EXPECT_EQ(policy, cs.policy) << int(cs.priority);
        EXPECT_EQ(seen, cs.nice) << int(cs.priority);
    }
}

}  // namespace
