/*
 * Exercises TAVProbe against media built at test time: generated clips, silent WAV files of chosen
 * byte sizes, a raw H.264 stream, a multi-track film, and files that are not media at all. Each
 * test opens a file with OpenMedia and then checks several things: the facts the Get*Info methods
 * report, the CR LF lines of InfoText, frame decoding and seeking, and copies into a TFastDIB. One
 * probe is reused across opens. A failed open or a CloseMedia leaves it closed, with empty text
 * and no streams. The last test carries probed tracks through RecordFromProbe and a JSON save and
 * load of the task list.
 */
#include "MediaFixtures.h"

#include "media/AVProbe.h"
#include "support/TaskPartPrint.h"
#include "tasks/RecordFromProbe.h"
#include "tasks/TaskListFile.h"
#include "tasks/TaskModel.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <random>

namespace {

namespace fs = std::filesystem;

class Probe : public ::testing::Test {
protected:
    // Every test stops here if the engine cannot be loaded, before touching the per-test probe
    // member.
    void SetUp() override { ASSERT_TRUE(mtest::loadEngine()); }

    // Splits on CR LF only, so a lone LF stays inside a line.
    static std::vector<std::string> lines(const std::string& text)
    {
        std::vector<std::string> out;
        size_t start = 0;
        // Each found separator advances start past its two bytes; for "a\r\nb\r\n" start ends at
        // 6, the text's size.
        for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            out.push_back(text.substr(start, end - start));
        // A final fragment without CR LF is not returned, and it leaves start short of the size,
        // so this check fails.
        EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
        return out;
    }

    // The text after `label` up to the line's end, as the callers cut it.
    static std::string field(const std::string& text, const std::string& label)
    {
        const size_t at = text.find(label);
        // A placeholder rather than an empty string makes a failed comparison show that the label
        // was absent.
        if (at == std::string::npos)
            return "<missing>";
        const size_t from = at + label.size();
        // When no CR LF follows, find gives npos, and substr clamps the huge length to the rest of
        // the text.
        return text.substr(from, text.find("\r\n", from) - from);
    }

    TAVProbe probe;
};

// Three generated clips cover audio plus video, audio only and video only, each checked through
// the structured getters and through the InfoText lines.
TEST_F(Probe, ReportsTheFactsOfGeneratedClips)
{
    struct Case {
        std::string name;
        ztest::ClipSpec shape;
        int videos, audios;
        int fpsNum, fpsDen;
        std::string videoCodec, audioCodec;
    };
    ztest::ClipSpec av;
    ztest::ClipSpec audioOnly;
    audioOnly.video = false;
    audioOnly.sampleRate = 22050;
    audioOnly.channels = 1;
    ztest::ClipSpec videoOnly;
    videoOnly.audio = false;
    videoOnly.width = 176;
    videoOnly.height = 144;
    videoOnly.fps = 30;
    videoOnly.videoCodec = "mpeg4";
    const std::vector<Case> cases = {
        {"av-160x120-25.mp4", av, 1, 1, 25, 1, "h264", "aac"},
        {"audio-22050-mono.wav", audioOnly, 0, 1, 0, 0, "", "pcm_s16le"},
        {"video-176x144-30-mpeg4.avi", videoOnly, 1, 0, 30, 1, "mpeg4", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = mtest::clip(c.name, c.shape);
        ASSERT_TRUE(probe.OpenMedia(path)) << probe.LastError();
        EXPECT_EQ(probe.VideoStreamCount(), c.videos);
        EXPECT_EQ(probe.AudioStreamCount(), c.audios);

        TFileStreamInfo file;
        ASSERT_TRUE(probe.GetFileInfo(file));
        EXPECT_EQ(file.FileName, path);
        EXPECT_EQ(file.FileSize, static_cast<int64_t>(fs::file_size(path)));
        // Every generated clip is expected to last about one second, within 50 ms either way.
        EXPECT_NEAR(file.Duration, 1000000, 50000);
        EXPECT_GT(file.BitRate, 0);

        TVideoStreamInfo video;
        // The getters return whether the stream kind exists; with no stream, video reports zero
        // sizes while audio reports negative values.
        EXPECT_EQ(probe.GetVideoInfo(video), c.videos > 0);
        if (c.videos) {
            EXPECT_EQ(video.Width, c.shape.width);
            EXPECT_EQ(video.Height, c.shape.height);
            EXPECT_EQ(video.FrameRateNum, c.fpsNum);
            EXPECT_EQ(video.FrameRateDen, c.fpsDen);
            EXPECT_EQ(video.CodecName, c.videoCodec);
        } else {
            EXPECT_EQ(video.Width, 0);
            EXPECT_EQ(video.Height, 0);
        }
        TAudioStreamInfo audio;
        EXPECT_EQ(probe.GetAudioInfo(audio), c.audios > 0);
        if (c.audios) {
            EXPECT_EQ(audio.SampleRate, c.shape.sampleRate);
            EXPECT_EQ(audio.Channels, c.shape.channels);
            EXPECT_GT(audio.BitRate, 0);
            EXPECT_EQ(audio.CodecName, c.audioCodec);
        } else {
            EXPECT_LT(audio.SampleRate, 0);
            EXPECT_LT(audio.Channels, 0);
            EXPECT_LT(audio.BitRate, 0);
        }

        const std::string text = probe.InfoText();
        const auto ls = lines(text);
        // Six file lines come first, then at least one line per stream.
        ASSERT_GE(ls.size(), 6u + c.videos + c.audios);
        EXPECT_EQ(ls[0], "File Name: " + path);
        // rfind(prefix, 0) == 0 is a starts-with test.
        EXPECT_EQ(ls[1].rfind("Format Name: ", 0), 0u);
        EXPECT_EQ(ls[2].rfind("Format Long Name: ", 0), 0u);
        EXPECT_EQ(ls[3].rfind("File Size: ", 0), 0u);
        EXPECT_TRUE(QRegularExpression("^Duration: 00:00:0[01]\\.\\d\\d\\d$")
                        .match(QString::fromStdString(ls[4])).hasMatch()) << ls[4];
        // Integer division: a BitRate of 1234567 prints as "1234 kb/s".
        EXPECT_EQ(ls[5], "Bit Rate: " + std::to_string(file.BitRate / 1000) + " kb/s");
        // The callers' cuts: 8 characters 10 after "Duration:", the codec up to the first comma.
        EXPECT_EQ(text.substr(text.find("Duration:") + 10, 8), "00:00:01");
        if (c.videos) {
            const std::string v = field(text, "Video: ");
            // Only the start of the text before the first comma must match the codec name.
            EXPECT_EQ(v.substr(0, v.find(',')).rfind(c.videoCodec, 0), 0u) << v;
        } else {
            EXPECT_EQ(text.find("Video: "), std::string::npos);
        }
        if (c.audios) {
            const std::string a = field(text, "Audio: ");
            EXPECT_EQ(a.substr(0, a.find(',')).rfind(c.audioCodec, 0), 0u) << a;
        }
        probe.CloseMedia();
        EXPECT_FALSE(probe.IsOpen());
        // After CloseMedia the probe reports closed and its text is empty, so the loop's next open
        // starts from scratch.
        EXPECT_EQ(probe.InfoText(), "");
    }
}

TEST_F(Probe, WritesSizesInUnitsOf1024SwitchingExactlyAtTheBounds)
{
    mtest::TempDir dir;
    // Values up to 1024 of a unit stay in that unit; one byte more moves up. For example, 1025 /
    // 1024 = 1.0009 prints "1.00 KB", and 1048576 is 1024 × 1024, so it prints "1024.00 KB".
    const std::vector<std::pair<int64_t, std::string>> cases = {
        {100, "100 Byte"},
        {1024, "1024 Byte"},
        {1025, "1.00 KB"},
        {1536, "1.50 KB"},
        {1048576, "1024.00 KB"},
        {1048577, "1.00 MB"},
        {1073741824, "1024.00 MB"},
        {1073741825, "1.00 GB"},
        {2147483648, "2.00 GB"},
    };
    for (const auto& [size, text] : cases) {
        const std::string path = dir.file("s" + std::to_string(size) + ".wav");
        // The requested size is the whole file's size, so the probe's File Size line must print
        // exactly it.
        mtest::writeSilentWav(path, size);
        ASSERT_TRUE(probe.OpenMedia(path)) << probe.LastError();
        EXPECT_EQ(field(probe.InfoText(), "File Size: "), text) << size;
        fs::remove(path);
    }
}

TEST_F(Probe, WritesDurationTruncatedAndNAWhenUnknown)
{
    mtest::TempDir dir;
    // 8000 bytes a second: 3723.4999 s.
    const std::string wav = dir.file("long.wav");
    // 44 header bytes plus 8000 × 3723 + 3999 data bytes gives 3723 + 3999 / 8000 = 3723.499875 s.
    mtest::writeSilentWav(wav, 44 + 8000LL * 3723 + 3999);
    ASSERT_TRUE(probe.OpenMedia(wav)) << probe.LastError();
    const std::string text = probe.InfoText();
    // The duration prints truncated, not rounded: 3723.499875 s is 1 h 2 min 3.499 s.
    EXPECT_EQ(field(text, "Duration: "), "01:02:03.499");
    // 8000 bytes a second is 64000 bits a second, so 64 kb/s.
    EXPECT_EQ(field(text, "Bit Rate: "), "64 kb/s");
    TFileStreamInfo info;
    ASSERT_TRUE(probe.GetFileInfo(info));
    // In microseconds, matching the 3723.499875 s above.
    EXPECT_EQ(info.Duration, 3723499875);

    // A raw H.264 stream tells neither its duration nor its bit rate.
    bool ok = false;
    const std::string raw = dir.file("raw.h264");
    mtest::runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1", "-c:v",
                      "libx264", "-f", "h264", raw},
                     &ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(probe.OpenMedia(raw)) << probe.LastError();
    EXPECT_EQ(field(probe.InfoText(), "Duration: "), "N/A");
    EXPECT_EQ(field(probe.InfoText(), "Bit Rate: "), "N/A");
    ASSERT_TRUE(probe.GetFileInfo(info));
    // An unknown duration is reported as 0 and an unknown bit rate as -1; InfoText prints both as
    // "N/A".
    EXPECT_EQ(info.Duration, 0);
    EXPECT_EQ(info.BitRate, -1);
}

TEST_F(Probe, FailsCleanlyOnWhatIsNotMedia)
{
    mtest::TempDir dir;
    const std::string good = mtest::clip("av-160x120-25.mp4", {});
    const std::string bytes = ztest::readFile(good);
    // A fixed seed makes the junk bytes the same on every run.
    std::mt19937 rng(7);
    std::string junk(200000, '\0');
    for (auto& ch : junk)
        ch = static_cast<char>(rng());
    ztest::writeFile(dir.file("empty.mp4"), "");
    ztest::writeFile(dir.file("junk.avi"), junk);
    ztest::writeFile(dir.file("half.mp4"), bytes.substr(0, bytes.size() / 2));
    ztest::writeFile(dir.file("text.mp3"), "hello, this is not sound\n");
    fs::create_directories(dir.file("folder.avi"));
    struct Case {
        std::string path, format, error;
    };
    const std::vector<Case> cases = {
        {dir.file("empty.mp4"), "", dir.file("empty.mp4") + ": "},
        {dir.file("junk.avi"), "", dir.file("junk.avi") + ": "},
        {dir.file("half.mp4"), "", dir.file("half.mp4") + ": "},
        {dir.file("text.mp3"), "", dir.file("text.mp3") + ": "},
        {dir.file("folder.avi"), "", dir.file("folder.avi") + ": Is a directory"},
        {dir.file("missing.avi"), "", dir.file("missing.avi") + ": No such file or directory"},
        {"/dev/zero", "", "/dev/zero: Not a regular file"},
        {good, "no-such-format", "Unknown input format: no-such-format"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Opening a good file first ensures that each failed open is what leaves the probe closed
        // and empty.
        ASSERT_TRUE(probe.OpenMedia(good));  // a failed open also closes the previous file
        EXPECT_FALSE(probe.OpenMedia(c.path, c.format));
        EXPECT_EQ(probe.LastError().rfind(c.error, 0), 0u) << probe.LastError();
        EXPECT_FALSE(probe.IsOpen());
        EXPECT_EQ(probe.InfoText(), "");
        EXPECT_EQ(probe.VideoStreamCount(), 0);
        // With nothing open, decoding and copying both return false.
        EXPECT_FALSE(probe.DecodeNextFrame());
        TFastDIB dib;
        EXPECT_FALSE(probe.CopyFrameTo(dib));
    }
    // A forced format that the file is not: the library may find "frames" in noise, but
    // nothing breaks and decoding ends.
    if (probe.OpenMedia(dir.file("junk.avi"), "mp3")) {
        while (probe.DecodeNextFrame()) {
        }
        EXPECT_TRUE(probe.AtEnd());
    }
}

TEST_F(Probe, DecodesEveryPictureAndLoopsWithSeekToStart)
{
    const std::string path = mtest::clip("av-160x120-25.mp4", {});
    ASSERT_TRUE(probe.OpenMedia(path));
    // Two rounds check that SeekMedia(0) after the end makes the whole clip decodable again.
    for (int round = 0; round < 2; ++round) {
        int frames = 0;
        int64_t last = -1;
        while (probe.DecodeNextFrame()) {
            // Frame positions must rise strictly within a round.
            EXPECT_GT(probe.FramePosition(), last);
            last = probe.FramePosition();
            ++frames;
        }
        // One second at 25 frames a second gives 25 pictures.
        EXPECT_EQ(frames, 25) << "round " << round;
        EXPECT_TRUE(probe.AtEnd());
        EXPECT_FALSE(probe.DecodeNextFrame());
        ASSERT_TRUE(probe.SeekMedia(0));
        EXPECT_FALSE(probe.AtEnd());
    }
    // The picture on screen at the position: shown from 480 ms to 520 ms.
    ASSERT_TRUE(probe.SeekMedia(500000));
    ASSERT_TRUE(probe.DecodeNextFrame());
    EXPECT_EQ(probe.FramePosition(), 480000);
    // A target on a picture's first instant gives that picture itself.
    ASSERT_TRUE(probe.SeekMedia(520000));
    ASSERT_TRUE(probe.DecodeNextFrame());
    EXPECT_EQ(probe.FramePosition(), 520000);
}

TEST_F(Probe, CopiesPicturesBottomRowFirstAtFrameOrBitmapSize)
{
    mtest::TempDir dir;
    const std::string path = mtest::clip("av-160x120-25.mp4", {});
    // The reference: the command line's own BGR conversion of the first picture (top row first).
    bool ok = false;
    const std::string rawPath = dir.file("first.bgr");
    mtest::runFfmpeg({"-i", path, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "bgr24", rawPath}, &ok);
    ASSERT_TRUE(ok);
    const std::string ref = ztest::readFile(rawPath);
    // The reference is 160 × 120 pixels of 3 bytes each, top row first, with 480 bytes per row.
    ASSERT_EQ(ref.size(), 160u * 120u * 3u);

    ASSERT_TRUE(probe.OpenMedia(path));
    TFastDIB dib;
    // Before any DecodeNextFrame there is no picture to copy.
    EXPECT_FALSE(probe.CopyFrameTo(dib)) << "nothing decoded yet";
    ASSERT_TRUE(probe.DecodeNextFrame());
    ASSERT_TRUE(probe.CopyFrameTo(dib));
    // A bitmap with no size takes the picture's size and 3 bytes per pixel.
    ASSERT_EQ(dib.Width, 160);
    ASSERT_EQ(dib.Height, 120);
    ASSERT_EQ(dib.BytesPerPixel, 3);
    int worst = 0;
    for (int y = 0; y < 120; ++y) {
        // The bitmap stores rows bottom first, so picture row y is stored row 119 − y.
        const uint8_t* row = dib.Row(119 - y);  // stored row 119 is the top of the picture
        for (int x = 0; x < 160 * 3; ++x)
            worst = std::max(worst, std::abs(int(row[x]) - int(uint8_t(ref[size_t(y) * 480 + x]))));
    }
    // At most 3 levels of difference per byte against the reference conversion.
    EXPECT_LE(worst, 3);

    // A bitmap that has a size keeps it (and its 4-byte pixels).
    TFastDIB small;
    small.SetSize(80, 60, 4);
    small.Bits[3] = 77;
    // A bitmap that already has a size keeps it, and the picture is scaled into it.
    ASSERT_TRUE(probe.CopyFrameTo(small));
    EXPECT_EQ(small.Width, 80);
    EXPECT_EQ(small.Height, 60);
    EXPECT_EQ(small.BytesPerPixel, 4);
    // Its top-left pixel is the picture's top-left pixel, scaled.
    const uint8_t* topLeft = small.Pixel(0, 59);
    for (int ch = 0; ch < 3; ++ch)
        EXPECT_NEAR(topLeft[ch], uint8_t(ref[ch]), 40);
}

}  // namespace

// The film's four tracks, two chapters and title and artist tags must all be reported.
TEST_F(Probe, ReportsEveryTrackTheChaptersAndTheTitle)
{
    mtest::TempDir dir;
    const std::string film = dir.file("film.mkv");
    ASSERT_TRUE(ztest::makeMultiTrackFilm(film));
    ASSERT_TRUE(probe.OpenMedia(film)) << probe.LastError();
    TTracksInfo info;
    ASSERT_TRUE(probe.GetTracksInfo(info));

    // Each track is checked for stream index, kind, codec, language, title, default flag and
    // forced flag.
    const std::vector<TTrackInfo> expected = {
        {1, TTrackKind::Audio, "aac", "eng", "English", true, false},
        {2, TTrackKind::Audio, "ac3", "fra", "French", false, false},
        {3, TTrackKind::Subtitle, "subrip", "eng", "", false, false},
        {4, TTrackKind::Subtitle, "subrip", "fra", "", false, true},
    };
    ASSERT_EQ(info.Tracks.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("track " + std::to_string(i));
        const TTrackInfo& got = info.Tracks[i];
        EXPECT_EQ(got.StreamIndex, expected[i].StreamIndex);
        EXPECT_EQ(got.Kind, expected[i].Kind);
        EXPECT_EQ(got.CodecName, expected[i].CodecName);
        EXPECT_EQ(got.Language, expected[i].Language);
        EXPECT_EQ(got.Title, expected[i].Title);
        EXPECT_EQ(got.Default, expected[i].Default);
        EXPECT_EQ(got.Forced, expected[i].Forced);
    }
    // Chapter bounds in microseconds: 0 to 1 s and 1 s to 2 s.
    const std::vector<TChapterInfo> chapters = {{0, 1000000, "Opening"}, {1000000, 2000000, "Ending"}};
    EXPECT_EQ(info.Chapters, chapters);
    EXPECT_EQ(info.Title, "Two Tongues");
    EXPECT_EQ(info.Artist, "Nobody");

    probe.CloseMedia();
    // With nothing open, GetTracksInfo fails and leaves the track list empty.
    EXPECT_FALSE(probe.GetTracksInfo(info));
    EXPECT_TRUE(info.Tracks.empty());
}

// A film added to the list keeps its tracks, chapters and title through a save and a load.
TEST_F(Probe, AFilmsTracksReachItsTaskAndSurviveTheTaskList)
{
    mtest::TempDir dir;
    const std::string film = dir.file("film.mkv");
    ASSERT_TRUE(ztest::makeMultiTrackFilm(film));
    // The record built from the probe must already carry the track languages, the forced flag, the
    // chapter count and the title.
    const ProbedRecord probed = RecordFromProbe(probe, film, 7);
    ASSERT_TRUE(probed.readable) << probed.error;
    ASSERT_EQ(probed.record.Tracks.size(), 4u);
    EXPECT_EQ(probed.record.Tracks[3].Language, "fra");
    EXPECT_TRUE(probed.record.Tracks[3].Forced);
    EXPECT_EQ(probed.record.ChapterCount, 2);
    EXPECT_EQ(probed.record.MediaTitle, "Two Tongues");

    TaskModel saved;
    saved.AddChild(nullptr, probed.record, true);
    TaskModel loaded;
    int32_t next = 0;
    std::string error;
    // Saves the one-task model to JSON and loads it into a fresh model. The loaded task's tracks
    // must equal those of the probed record.
    ASSERT_TRUE(TaskListFromJson(TaskListToJson(saved, 8), loaded, next, error)) << error;
    ASSERT_EQ(loaded.TopLevelCount(), 1);
    EXPECT_EQ(loaded.TopLevel(0)->data.Track(), probed.record.Track());
}
