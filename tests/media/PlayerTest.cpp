#include "MediaFixtures.h"

#include "media/AVProbe.h"
#include "media/FFPlayer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSize>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// A window for the player's pictures: keeps what it was sent, as a panel would.
class PictureSink : public QObject {
    Q_OBJECT
    Q_PROPERTY(QSize size READ size)
public:
    QSize size() const { return {280, 209}; }
    bool event(QEvent* e) override
    {
        if (e->type() != TPictureEvent::Type())
            return QObject::event(e);
        auto* p = static_cast<TPictureEvent*>(e);
        if (p->Picture.Width > 0) {
            ++pictures;
            times.push_back(p->Picture.Pts);
        }
        last = p->Picture;
        return true;
    }
    int pictures = 0;
    std::vector<int64_t> times;  // of the pictures, in the order they came
    TPlayerPicture last;
};

// What the player told, in order, and whether each came on the main thread.
struct Recorder {
    enum Kind { FileOpen, Position, State };
    struct Entry {
        Kind kind;
        int64_t value;
    };
    std::vector<Entry> entries;
    bool offThread = false;

    void attach(TFFPlayer& p)
    {
        auto note = [this](Kind k, int64_t v) {
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                offThread = true;
            entries.push_back({k, v});
        };
        p.OnFileOpen = [note](TFFPlayer*, int64_t d) { note(FileOpen, d); };
        p.OnPosition = [note](TFFPlayer*, int64_t pts) { note(Position, pts); };
        p.OnState = [note](TFFPlayer*, TPlayState s) { note(State, static_cast<int64_t>(s)); };
    }
    int count(Kind k, int64_t v = -1) const
    {
        int n = 0;
        for (const auto& e : entries)
            n += e.kind == k && (v < 0 || e.value == v);
        return n;
    }
    int64_t lastPosition() const
    {
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (it->kind == Position)
                return it->value;
        return -1;
    }
    static int64_t st(TPlayState s) { return static_cast<int64_t>(s); }
};

int threadCount()
{
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

bool fileIsOpen(const std::string& path)
{
    const std::string canonical = fs::canonical(path).string();
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (fs::read_symlink(e.path(), ec).string() == canonical)
            return true;
    }
    return false;
}

class Player : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mtest::loadEngine());
        recorder.attach(player);
    }
    bool waitFor(const std::function<bool()>& done, int ms = 5000) { return QTest::qWaitFor(done, ms); }

    PictureSink sink;
    TFFPlayer player;
    Recorder recorder;
};

struct Shape {
    const char* name;
    const char* file;
    ztest::ClipSpec clip;
    QSize picture;  // fitted into 280 x 209; empty: no video
};

std::vector<Shape> Shapes()
{
    ztest::ClipSpec av;
    av.seconds = 1.0;
    ztest::ClipSpec videoOnly = av;
    videoOnly.audio = false;
    ztest::ClipSpec soundOnly = av;
    soundOnly.video = false;
    ztest::ClipSpec odd = videoOnly;
    odd.width = 161;
    odd.height = 99;
    odd.videoCodec = "ffv1";
    ztest::ClipSpec portrait = av;
    portrait.width = 90;
    portrait.height = 160;
    return {
        {"video and sound", "av.mkv", av, {279, 209}},
        {"video only", "v.mkv", videoOnly, {279, 209}},
        {"sound only", "a.mka", soundOnly, {}},
        {"odd size", "odd.mkv", odd, {280, 172}},
        {"portrait", "portrait.mp4", portrait, {118, 209}},
    };
}

// A whole playback: open, the first picture, rising positions, the end, the rewind as the main
// window does it, and the stop that leaves no thread and no open file behind.
TEST_F(Player, PlaysEachKindOfClipToItsEndAndStopsCleanly)
{
    for (const Shape& shape : Shapes()) {
        SCOPED_TRACE(shape.name);
        const std::string path = mtest::clip(shape.file, shape.clip);
        recorder.entries.clear();
        sink.pictures = 0;
        sink.times.clear();
        const int threadsBefore = threadCount();

        ASSERT_TRUE(player.PlayMedia(path, &sink, false)) << player.LastError();
        ASSERT_FALSE(recorder.entries.empty());
        EXPECT_EQ(recorder.entries.front().kind, Recorder::FileOpen) << "the duration comes before PlayMedia returns";
        EXPECT_NEAR(recorder.entries.front().value, 1000000, 100000);
        EXPECT_EQ(player.PlayingFile(), path);
        EXPECT_EQ(player.VideoStreamOpen() >= 0, shape.clip.video);
        EXPECT_EQ(player.AudioStreamOpen() >= 0, shape.clip.audio);
        EXPECT_FALSE(player.IsPaused());

        ASSERT_TRUE(waitFor([&] { return recorder.count(Recorder::State, Recorder::st(TPlayState::psEnd)) > 0; }));
        EXPECT_FALSE(recorder.offThread);
        EXPECT_EQ(recorder.count(Recorder::State, Recorder::st(TPlayState::psPlay)), 1);
        // Positions rise to about the end.
        std::vector<int64_t> positions;
        for (const auto& e : recorder.entries)
            if (e.kind == Recorder::Position)
                positions.push_back(e.value);
        ASSERT_GE(positions.size(), 5u);
        EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
        EXPECT_GT(positions.back(), 800000);
        if (shape.clip.video) {
            EXPECT_GE(sink.pictures, 10);
            ASSERT_FALSE(sink.times.empty());
            EXPECT_LT(sink.times.front(), 40000) << "the first picture first";
            EXPECT_TRUE(std::adjacent_find(sink.times.begin(), sink.times.end(), std::greater_equal<>()) ==
                        sink.times.end())
                << "each picture once, in order";
            EXPECT_EQ(QSize(sink.last.Width, sink.last.Height), shape.picture);
            const TFastDIB frame = player.CurrentFrame();
            EXPECT_EQ(frame.Width, shape.clip.width);
            EXPECT_EQ(frame.Height, shape.clip.height);
        } else {
            EXPECT_EQ(sink.pictures, 0) << "sound only: the panel stays black";
            EXPECT_EQ(player.CurrentFrame().Width, 0);
        }

        // The end rewinds and waits paused, as the main window answers psEnd.
        EXPECT_TRUE(player.IsPaused());
        const size_t mark = recorder.entries.size();
        player.SeekTo(0);
        player.PausePlay();
        ASSERT_TRUE(waitFor([&] { return recorder.lastPosition() >= 0 && recorder.lastPosition() < 50000 &&
                                         recorder.entries.size() > mark + 1; }));
        EXPECT_EQ(recorder.count(Recorder::State, Recorder::st(TPlayState::psPause)), 1);
        EXPECT_TRUE(player.IsPaused());

        player.StopPlay(true);
        EXPECT_EQ(recorder.entries.back().kind, Recorder::State);
        EXPECT_EQ(recorder.entries.back().value, Recorder::st(TPlayState::psStop));
        EXPECT_EQ(sink.last.Width, 0) << "the panel turns black";
        EXPECT_EQ(threadCount(), threadsBefore) << "every thread of the player ended";
        EXPECT_FALSE(fileIsOpen(path));
        EXPECT_EQ(player.AudioStreamOpen(), -1);
        EXPECT_EQ(player.VideoStreamOpen(), -1);
        EXPECT_TRUE(player.IsPaused());
        // Nothing of the stopped file arrives afterwards.
        const size_t after = recorder.entries.size();
        QTest::qWait(100);
        EXPECT_EQ(recorder.entries.size(), after);
    }
}

TEST_F(Player, PauseHoldsThePositionAndResumeGoesOn)
{
    ztest::ClipSpec shape;
    shape.seconds = 3;
    const std::string path = mtest::clip("av3.mkv", shape);
    ASSERT_TRUE(player.PlayMedia(path, &sink, false));
    ASSERT_TRUE(waitFor([&] { return recorder.lastPosition() > 300000; }));
    player.PausePlay();
    ASSERT_TRUE(waitFor([&] { return recorder.count(Recorder::State, Recorder::st(TPlayState::psPause)) > 0; }));
    const int64_t held = player.CurrentPosition();
    QTest::qWait(300);
    EXPECT_EQ(player.CurrentPosition(), held);
    EXPECT_LE(recorder.lastPosition(), held);
    EXPECT_TRUE(player.IsPaused());
    player.ResumePlay();
    EXPECT_FALSE(player.IsPaused());
    ASSERT_TRUE(waitFor([&] { return recorder.lastPosition() > held + 200000; }));
    EXPECT_EQ(recorder.count(Recorder::State, Recorder::st(TPlayState::psResume)), 1);
}

// Seeks while paused and while playing: the picture shown is the first at or after the target.
TEST_F(Player, SeekShowsThePictureAtTheTarget)
{
    ztest::ClipSpec shape;
    shape.seconds = 3;
    const std::string path = mtest::clip("av3.mkv", shape);
    for (bool paused : {true, false}) {
        SCOPED_TRACE(paused ? "paused" : "playing");
        ASSERT_TRUE(player.PlayMedia(path, &sink, paused));
        ASSERT_TRUE(waitFor([&] { return sink.pictures > 0; }));
        // 480000: the picture there (0.483 s) is one that no other picture refers to (a B frame
        // of this clip), which a seek must not pass over on its way to the target.
        for (int64_t target : {2200000LL, 600000LL, 1480000LL, 480000LL}) {
            SCOPED_TRACE(target);
            if (!paused)
                player.PausePlay();
            const int before = sink.pictures;
            player.SeekTo(target);
            // A guard only: a loaded machine may take a while to decode from the key frame.
            ASSERT_TRUE(waitFor([&] { return sink.pictures > before && std::llabs(sink.last.Pts - target) <= 40000; },
                                20000));
            EXPECT_LE(std::llabs(player.CurrentPosition() - target), 40000) << "within one frame";
            if (!paused)
                player.ResumePlay();
        }
        player.StopPlay(true);
    }
}

// A pause and a seek that come before the first picture of the start is up: the picture at the
// target is shown, not lost to the start's first picture. Several rounds, as the two meet at
// a different moment each time.
TEST_F(Player, PauseAndSeekRightAfterTheStartShowTheTarget)
{
    ztest::ClipSpec shape;
    shape.seconds = 3;
    const std::string path = mtest::clip("av3.mkv", shape);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const int64_t target = 2200000 - 40000 * (round % 4);
        ASSERT_TRUE(player.PlayMedia(path, &sink, false));
        player.PausePlay();
        const int before = sink.pictures;
        player.SeekTo(target);
        // A guard only: a loaded machine may take a while to decode from the key frame.
        ASSERT_TRUE(waitFor([&] { return sink.pictures > before && std::llabs(sink.last.Pts - target) <= 40000; },
                            20000))
            << "last picture at " << sink.last.Pts;
        EXPECT_LE(std::llabs(player.CurrentPosition() - target), 40000);
        player.StopPlay(true);
    }
}

// A WAV whose header claims 1 sample a second plays on a device of a real rate, and stopping
// it does not wait for the device to play out a buffer of that rate.
TEST_F(Player, AWavThatClaimsOneHertzPlaysOnARealRateAndStops)
{
    mtest::TempDir dir;
    const std::string wav = dir.file("rate1.wav");
    ASSERT_TRUE(ztest::makeWavClaimingRate(wav, 1));
    ASSERT_EQ(mtest::probeValue(wav, "a:0", "stream=sample_rate"), "1");
    const int threadsBefore = threadCount();
    ASSERT_TRUE(player.PlayMedia(wav, &sink, false)) << player.LastError();
    EXPECT_GE(player.SoundDeviceRate(), 8000);
    EXPECT_LE(player.SoundDeviceRate(), 192000);
    // The sound plays: positions rise as the resampled sound is heard.
    ASSERT_TRUE(waitFor([&] { return recorder.lastPosition() > 100000; }));
    player.StopPlay(true);
    EXPECT_EQ(recorder.entries.back().value, Recorder::st(TPlayState::psStop));
    EXPECT_EQ(threadCount(), threadsBefore);
    EXPECT_EQ(player.SoundDeviceRate(), 0);
}

// Opening the sound leaves SIGTERM and SIGINT to the program: SDL's own handlers would turn
// them into events that nobody reads, and a logout or Ctrl-C would be ignored.
TEST_F(Player, SoundLeavesTheEndingSignalsToTheProgram)
{
    const std::string path = mtest::clip("av.mkv", {});
    struct sigaction before[2] {};
    const int endings[2] = {SIGTERM, SIGINT};
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(sigaction(endings[i], nullptr, &before[i]), 0);
    ASSERT_TRUE(player.PlayMedia(path, &sink, false)) << player.LastError();
    ASSERT_GT(player.SoundDeviceRate(), 0);
    for (int i = 0; i < 2; ++i) {
        struct sigaction now {};
        ASSERT_EQ(sigaction(endings[i], nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, before[i].sa_handler) << "signal " << endings[i];
    }
    player.StopPlay(true);
}

// A file whose pictures are all damaged still plays its sound to the end: the sound does not
// wait for pictures that never come.
TEST_F(Player, SoundPlaysOnWhenNoPictureCanBeDecoded)
{
    ztest::ClipSpec shape;
    shape.seconds = 3;
    const std::string source = mtest::clip("av3.mkv", shape);
    mtest::TempDir dir;
    const std::string damaged = dir.file("damaged.mkv");
    bool made = false;
    mtest::runFfmpeg({"-i", source, "-c", "copy", "-bsf:v", "noise=amount=1", damaged}, &made);
    ASSERT_TRUE(made);
    ASSERT_TRUE(player.PlayMedia(damaged, &sink, false)) << player.LastError();
    ASSERT_TRUE(waitFor([&] { return recorder.count(Recorder::State, Recorder::st(TPlayState::psEnd)) > 0; }, 20000));
    EXPECT_EQ(sink.pictures, 0);
    player.StopPlay(true);
}

TEST_F(Player, AFileThatCannotBePlayedLeavesNothingRunning)
{
    mtest::TempDir dir;
    const std::string junk = dir.file("junk.avi");
    ztest::writeFile(junk, std::string(4096, 'x'));
    const int threadsBefore = threadCount();
    for (const std::string& path : {junk, dir.file("missing.mp4"), dir.path()}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(player.PlayMedia(path, &sink, false));
        EXPECT_NE(player.LastError().find(path), std::string::npos) << player.LastError();
        EXPECT_EQ(player.PlayingFile(), path);
        EXPECT_EQ(player.AudioStreamOpen(), -1);
        EXPECT_EQ(player.VideoStreamOpen(), -1);
        EXPECT_EQ(threadCount(), threadsBefore);
    }
    EXPECT_TRUE(recorder.entries.empty());
    QTest::qWait(50);
    EXPECT_TRUE(recorder.entries.empty());
}

TEST_F(Player, VolumeAndMuteAreKeptAcrossFiles)
{
    player.SetAudioVolume(200);
    EXPECT_EQ(player.AudioVolume(), 128);
    player.SetAudioVolume(-3);
    EXPECT_EQ(player.AudioVolume(), 0);
    player.SetAudioVolume(77);
    player.SetMute(true);
    const std::string path = mtest::clip("av.mkv", {});
    ASSERT_TRUE(player.PlayMedia(path, &sink, true));
    EXPECT_EQ(player.AudioVolume(), 77);
    EXPECT_TRUE(player.Mute());
    player.StopPlay(true);
}

// A player destroyed while it plays ends its threads and sends nothing afterwards.
TEST_F(Player, DestroyedWhilePlaying)
{
    const std::string path = mtest::clip("av.mkv", {});
    const int threadsBefore = threadCount();
    {
        TFFPlayer local;
        int positions = 0;
        local.OnPosition = [&](TFFPlayer*, int64_t) { ++positions; };
        ASSERT_TRUE(local.PlayMedia(path, &sink, false));
        ASSERT_TRUE(waitFor([&] { return positions > 2; }));
    }
    QTest::qWait(50);
    EXPECT_EQ(threadCount(), threadsBefore);
}

// Mean of each colour of each cell of a 4 x 4 grid over a picture; `pixel(x, y)` gives the blue,
// green and red of a pixel counted from the top left.
std::vector<double> CellMeans(int width, int height, const std::function<const uint8_t*(int, int)>& pixel)
{
    constexpr int kCells = 4;
    std::vector<double> means;
    for (int cy = 0; cy < kCells; ++cy)
        for (int cx = 0; cx < kCells; ++cx)
            for (int c = 0; c < 3; ++c) {
                double sum = 0;
                int n = 0;
                for (int y = cy * height / kCells; y < (cy + 1) * height / kCells; ++y)
                    for (int x = cx * width / kCells; x < (cx + 1) * width / kCells; ++x, ++n)
                        sum += pixel(x, y)[c];
                means.push_back(sum / n);
            }
    return means;
}

// A clip stored 160x120 whose display matrix turns it a quarter clockwise is shown upright:
// 120x160 in shape on the panel, in CurrentFrame and in its snapshot, turned the right way.
TEST_F(Player, ATurnedClipIsShownUpright)
{
    const std::string stored = mtest::clip("turn-source.mp4", {});
    mtest::TempDir dir;
    const std::string turned = dir.file("turned.mp4");
    fs::copy_file(stored, turned);
    ztest::turnQuarterClockwise(turned);
    ASSERT_EQ(mtest::probeValue(turned, "v:0", "stream_side_data=rotation"), "-90");

    ASSERT_TRUE(player.PlayMedia(stored, &sink, true)) << player.LastError();
    ASSERT_TRUE(waitFor([&] { return sink.pictures > 0; }));
    const TFastDIB asStored = player.CurrentFrame();
    ASSERT_EQ(QSize(asStored.Width, asStored.Height), QSize(160, 120));
    player.StopPlay(true);

    sink.pictures = 0;
    ASSERT_TRUE(player.PlayMedia(turned, &sink, true)) << player.LastError();
    ASSERT_TRUE(waitFor([&] { return sink.pictures > 0; }));
    const TPlayerPicture panel = sink.last;
    EXPECT_EQ(QSize(panel.Width, panel.Height), QSize(157, 209)) << "fitted by the upright shape";
    const TFastDIB upright = player.CurrentFrame();
    player.StopPlay(true);
    ASSERT_EQ(QSize(upright.Width, upright.Height), QSize(120, 160));

    // Upright (x, y) from the top left is the stored picture's (y, 119 - x): its left column is
    // the stored bottom row, read left to right from the top down.
    int wrong = 0;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 120; ++x) {
            const int sx = y, sy = 119 - x;  // bitmaps' rows go bottom-up
            wrong += std::memcmp(upright.Pixel(x, 159 - y), asStored.Pixel(sx, 119 - sy), 3) != 0;
        }
    EXPECT_EQ(wrong, 0) << "pixels not where a clockwise quarter turn puts them";

    // The panel's picture is the same upright picture, scaled.
    const auto shown = CellMeans(panel.Width, panel.Height, [&](int x, int y) {
        return panel.Bits.data() + static_cast<size_t>(y) * panel.Stride + static_cast<size_t>(x) * 4;
    });
    const auto expected = CellMeans(120, 160, [&](int x, int y) { return upright.Pixel(x, 159 - y); });
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_NEAR(shown[i], expected[i], 12) << "cell " << i / 3 << ", colour " << i % 3;

    // A snapshot of it is written upright.
    const std::string shot = dir.file("shot.PNG");
    ASSERT_EQ(TFFPlayer::WritePicture(upright, shot, TPictureFormat::Png), "");
    EXPECT_EQ(mtest::probeValue(shot, "v:0", "stream=width,height"), "120\n160");
}

// Pictures written in each snapshot format decode to the picture shown; the lossless ones to
// the same pixels.
TEST_F(Player, SnapshotFormatsDecodeToThePictureShown)
{
    const std::string path = mtest::clip("av.mkv", {});
    ASSERT_TRUE(player.PlayMedia(path, &sink, true));
    ASSERT_TRUE(waitFor([&] { return sink.pictures > 0; }));
    const TFastDIB shown = player.CurrentFrame();
    ASSERT_EQ(shown.Width, 160);
    player.StopPlay(true);

    mtest::TempDir dir;
    const struct {
        TPictureFormat format;
        const char* ext;
        bool lossless;
        int tolerance;  // mean absolute difference allowed
    } cases[] = {
        {TPictureFormat::Jpeg, ".JPG", false, 3},  {TPictureFormat::Bmp, ".BMP", true, 0},
        {TPictureFormat::Tga, ".TGA", true, 0},    {TPictureFormat::Tiff, ".TIFF", true, 0},
        {TPictureFormat::Gif, ".GIF", false, 30}, {TPictureFormat::Png, ".PNG", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ext);
        const std::string file = dir.file(std::string("shot") + c.ext);
        ASSERT_EQ(TFFPlayer::WritePicture(shown, file, c.format), "");
        TAVProbe probe;
        ASSERT_TRUE(probe.OpenMedia(file)) << probe.LastError();
        ASSERT_TRUE(probe.DecodeNextFrame());
        TFastDIB back;
        ASSERT_TRUE(probe.CopyFrameTo(back));
        ASSERT_EQ(back.Width, shown.Width);
        ASSERT_EQ(back.Height, shown.Height);
        int64_t diff = 0;
        for (int y = 0; y < shown.Height; ++y)
            for (int x = 0; x < shown.Width * 3; ++x)
                diff += std::abs(shown.Row(y)[x] - back.Row(y)[x]);
        const double mean = static_cast<double>(diff) / (shown.Width * shown.Height * 3);
        if (c.lossless)
            EXPECT_EQ(diff, 0);
        else
            EXPECT_LE(mean, c.tolerance);
        // Never replaced.
        EXPECT_NE(TFFPlayer::WritePicture(shown, file, c.format), "");
    }
    EXPECT_NE(TFFPlayer::WritePicture(shown, dir.file("no/such/folder.PNG"), TPictureFormat::Png), "");
    EXPECT_NE(TFFPlayer::WritePicture(TFastDIB{}, dir.file("empty.PNG"), TPictureFormat::Png), "");
}

}  // namespace

#include "PlayerTest.moc"
