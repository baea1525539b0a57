// The main window's preview player area as a user works it: play, pause, the slider, the end,
// snapshots, stop, volume and mute, and what Remove and Clear do to it.
#include "support/WindowProgram.h"

#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "controls/ui/SorbButton.h"
#include "editors/ClipMarkers.h"
#include "media/AVProbe.h"
#include "media/FFPlayer.h"
#include "player/Snapshot.h"
#include "player/ui/PlayerPanel.h"
#include "player/ui/VideoPanel.h"
#include "settings/ui/Form_Preferences.h"
#include "tasks/TaskModel.h"
#include "tasks/ui/TaskTree.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(Snapshot, NamesNeverReplaceAFile)
{
    std::set<std::string> present;
    auto exists = [&](const std::string& p) { return present.count(p) > 0; };
    int n = 0;
    EXPECT_EQ(Snapshot::NextPath("/shots", "/v/Trip.avi", 4, 0, exists, &n), "/shots/Trip_5.JPG");
    EXPECT_EQ(n, 5);
    EXPECT_EQ(Snapshot::NextPath("/shots/", "Trip.tar.mkv", 0, 3, exists), "/shots/Trip.tar_1.TIFF");
    EXPECT_EQ(Snapshot::NextPath("/shots", "/v/noext", 0, 5, exists), "/shots/noext_1.PNG");
    present = {"/s/a_1.GIF", "/s/a_2.GIF"};
    EXPECT_EQ(Snapshot::NextPath("/s", "/a.mp4", 0, 4, exists, &n), "/s/a_3.GIF");
    EXPECT_EQ(n, 3);
    EXPECT_EQ(Snapshot::NextPath("/s", "/a.mp4", 0, 1, exists), "/s/a_1.BMP") << "another format, another name";
    const char* exts[] = {".JPG", ".BMP", ".TGA", ".TIFF", ".GIF", ".PNG"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(Snapshot::Extension(i), exts[i]);
        EXPECT_EQ(static_cast<int>(Snapshot::FormatOf(i)), i);
    }
}

TEST(PreviewSlider, Arithmetic)
{
    EXPECT_EQ(PreviewSlider::PlayedBarWidth(270, 0.11), 240);
    EXPECT_EQ(PreviewSlider::PlayedBarWidth(0, 0.11), 0);
    EXPECT_EQ(PreviewSlider::PlayedBarWidth(50, 0.11), 44);   // 44.5 -> 44
    EXPECT_EQ(PreviewSlider::PlayedBarWidth(150, 0.11), 134);  // 133.5 -> 134
    EXPECT_EQ(PreviewSlider::PlayedBarWidth(406, 0.075), 376);  // 375.55
    EXPECT_EQ(PreviewSlider::ValueFor(500000, 1000000), 135);
    EXPECT_EQ(PreviewSlider::ValueFor(500000, 0), 0);
    EXPECT_EQ(PreviewSlider::PositionFor(135, 1000000), 500000);
    EXPECT_EQ(PreviewSlider::PositionFor(1, 1000000), 3703);
    // More than 99 hours.
    EXPECT_EQ(PreviewSlider::ValueFor(400LL * 3600 * 1000000, 800LL * 3600 * 1000000), 135);
}

class PlayerArea : public ::testing::Test {
protected:
    void SetUp() override
    {
        ztest::ClipSpec shape;
        shape.seconds = 2;
        clip = ztest::sharedClip("preview.mkv", shape);
        ASSERT_FALSE(clip.empty());
    }
    // A folder "Shots" of the program folder for PNG snapshots, chosen in the preferences.
    static std::string pngShots(const ztest::WindowProgram& program)
    {
        const std::string shots = program.Dir() + "Shots";
        fs::create_directory(shots);
        Form_Preferences->Edit2->setText(QString::fromStdString(shots));
        Form_Preferences->ComboBox2->setCurrentIndex(5);  // PNG
        return shots;
    }
    static bool waitFor(const std::function<bool()>& f, int ms = 5000) { return QTest::qWaitFor(f, ms); }
    static std::string buttons()
    {
        std::string s;
        for (QWidget* w : {static_cast<QWidget*>(Form1->SorbButton_play), static_cast<QWidget*>(Form1->SorbButton_pause),
                           static_cast<QWidget*>(Form1->SorbButton_stop), static_cast<QWidget*>(Form1->SorbButton_shot),
                           static_cast<QWidget*>(Form1->bsSkinSlider2)})
            s += w->isEnabled() ? '1' : '0';
        return s;  // play pause stop shot slider
    }
    std::string clip;
};

TEST_F(PlayerArea, AUserPlaysPausesDragsAndWatchesItRewind)
{
    ztest::WindowProgram program;
    ASSERT_TRUE(program.created);
    TForm1* f = Form1;
    f->AddFiles({clip});
    EXPECT_EQ(f->CurrentPreviewFile, clip);
    EXPECT_EQ(buttons().substr(0, 4), "1000") << "file chosen, not opened";

    f->SorbButton_play->clicked();
    EXPECT_EQ(buttons(), "01111");
    EXPECT_TRUE(f->Label7->text().startsWith("00:00:02.0")) << f->Label7->text().toStdString();
    EXPECT_TRUE(f->SOUND_VOL->isEnabled());
    ASSERT_TRUE(waitFor([&] { return f->bsSkinSlider2->value() > 20; }));
    EXPECT_NE(f->Label8->text(), "00:00:00.000");
    EXPECT_FALSE(static_cast<TVideoPanel*>(f->Panel1)->Picture().isNull());

    // Pause holds; Play resumes the same file.
    f->SorbButton_pause->clicked();
    ASSERT_TRUE(waitFor([&] { return buttons() == "10111"; }));
    const QString held = f->Label8->text();
    QTest::qWait(200);
    EXPECT_EQ(f->Label8->text(), held);
    f->SorbButton_play->clicked();
    EXPECT_EQ(buttons(), "01111");
    EXPECT_FALSE(f->FFPlayer->IsPaused());

    // Dragging pauses, seeks while dragging and resumes after the release.
    QSlider* slider = f->bsSkinSlider2;
    slider->setSliderDown(true);
    slider->setValue(200);
    EXPECT_TRUE(f->PlayerPanel->SeekDragging);
    EXPECT_TRUE(f->PlayerPanel->ResumeAfterSeek);
    EXPECT_TRUE(f->FFPlayer->IsPaused());
    EXPECT_EQ(f->PLAY_BAR->width(), 178);
    slider->setSliderDown(false);  // the release
    EXPECT_FALSE(f->PlayerPanel->SeekDragging);
    // The release returns at once (no waiting inside it); playback resumes when the player
    // shows the new place.
    EXPECT_TRUE(f->PlayerPanel->SeekSettling());
    EXPECT_TRUE(f->FFPlayer->IsPaused());
    ASSERT_TRUE(waitFor([&] { return !f->FFPlayer->IsPaused(); }));
    EXPECT_FALSE(f->PlayerPanel->SeekSettling());
    EXPECT_EQ(buttons(), "01111");
    EXPECT_GE(f->FFPlayer->CurrentPosition(), 1400000);
    EXPECT_TRUE(f->Label8->text().startsWith("00:00:01.")) << f->Label8->text().toStdString();

    // The end rewinds and waits paused at the start.
    ASSERT_TRUE(waitFor([&] { return f->FFPlayer->IsPaused() && f->Label8->text().startsWith("00:00:00.0"); }))
        << f->Label8->text().toStdString() << " paused " << f->FFPlayer->IsPaused() << " at "
        << f->FFPlayer->CurrentPosition();
    ASSERT_TRUE(waitFor([&] { return buttons() == "10111"; }));
    EXPECT_EQ(slider->value(), 0);
    // Dragging while paused stays paused.
    slider->setSliderDown(true);
    slider->setValue(100);
    slider->setSliderDown(false);
    ASSERT_TRUE(waitFor([&] { return !f->PlayerPanel->SeekSettling(); }));
    EXPECT_TRUE(f->FFPlayer->IsPaused());
    EXPECT_FALSE(f->Label8->text().startsWith("00:00:00.0"));

    // Play after the end plays again from where it is.
    f->SorbButton_play->clicked();
    ASSERT_TRUE(waitFor([&] { return slider->value() > 110; }));

    f->SorbButton_stop->clicked();
    EXPECT_EQ(buttons(), "10000");
    EXPECT_EQ(f->Label8->text(), "00:00:00.000");
    EXPECT_EQ(f->PLAY_BAR->width(), 1);
    EXPECT_EQ(f->FFPlayer->VideoStreamOpen(), -1);
    EXPECT_TRUE(static_cast<TVideoPanel*>(f->Panel1)->Picture().isNull());
    // Play after a stop opens the file again from the start.
    f->SorbButton_play->clicked();
    EXPECT_EQ(buttons(), "01111");
    EXPECT_GE(f->FFPlayer->VideoStreamOpen(), 0);

    // Clear stops it and switches everything off.
    f->Clear1Click();
    EXPECT_EQ(f->FFPlayer->VideoStreamOpen(), -1);
    EXPECT_EQ(buttons(), "00000");
    EXPECT_FALSE(f->SOUND_VOL->isEnabled());
}

TEST_F(PlayerArea, VolumeAndMuteAreIndependent)
{
    ztest::WindowProgram program;
    ASSERT_TRUE(program.created);
    TForm1* f = Form1;
    f->AddFiles({clip});
    f->SorbButton_play->clicked();
    f->SOUND_VOL->setValue(50);
    EXPECT_EQ(f->FFPlayer->AudioVolume(), 50);
    f->SOUND_ON->click();
    EXPECT_TRUE(f->FFPlayer->Mute());
    EXPECT_FALSE(f->SOUND_OFF->isHidden());
    EXPECT_FALSE(f->SOUND_VOL->isHidden());
    EXPECT_EQ(f->FFPlayer->AudioVolume(), 50);
    f->SOUND_OFF->click();
    EXPECT_FALSE(f->FFPlayer->Mute());
    EXPECT_TRUE(f->SOUND_OFF->isHidden());
    // A newly opened file takes the volume the bar shows.
    f->SorbButton_stop->clicked();
    f->SorbButton_play->clicked();
    EXPECT_EQ(f->SOUND_VOL->value(), 50);
    // Closing the window silences the player.
    f->FormClose();
    EXPECT_EQ(f->FFPlayer->AudioVolume(), 0);
}

TEST_F(PlayerArea, SnapshotsAreNumberedAndNeverReplaceAFile)
{
    ztest::WindowProgram program;
    ASSERT_TRUE(program.created);
    TForm1* f = Form1;
    const std::string shots = pngShots(program);
    Form_Preferences->Edit4->setValue(0);
    f->AddFiles({clip});
    f->SorbButton_shot->clicked();
    EXPECT_TRUE(fs::is_empty(shots)) << "nothing shown, nothing saved";

    f->SorbButton_play->clicked();
    f->SorbButton_pause->clicked();
    ASSERT_TRUE(waitFor([&] { return f->FFPlayer->CurrentFrame().Width > 0; }));
    f->SorbButton_shot->clicked();
    f->SorbButton_shot->clicked();
    EXPECT_TRUE(fs::exists(shots + "/preview_1.PNG"));
    EXPECT_TRUE(fs::exists(shots + "/preview_2.PNG"));
    EXPECT_EQ(Form_Preferences->SnapshotCounter(), 2);
    TAVProbe probe;
    ASSERT_TRUE(probe.OpenMedia(shots + "/preview_2.PNG"));
    TVideoStreamInfo info;
    ASSERT_TRUE(probe.GetVideoInfo(info));
    EXPECT_EQ(info.Width, 160);
    EXPECT_EQ(info.Height, 120);

    // With the counter back at 0 the names taken are skipped; the files stay as they were.
    const auto size1 = fs::file_size(shots + "/preview_1.PNG");
    std::ofstream(shots + "/preview_3.PNG") << "mine";
    Form_Preferences->Edit4->setValue(0);
    f->SorbButton_shot->clicked();
    EXPECT_TRUE(fs::exists(shots + "/preview_4.PNG"));
    EXPECT_EQ(fs::file_size(shots + "/preview_1.PNG"), size1);
    EXPECT_EQ(fs::file_size(shots + "/preview_3.PNG"), 4u);
    EXPECT_EQ(Form_Preferences->SnapshotCounter(), 4);
    EXPECT_TRUE(program.warnings.empty());

    // A folder that is not there: the warning, the counter unchanged.
    Form_Preferences->Edit2->setText(QString::fromStdString(shots + "/missing"));
    f->SorbButton_shot->clicked();
    ASSERT_EQ(program.warnings.size(), 1u);
    EXPECT_EQ(program.warnings[0], "Can not found specified folder, picture has not been saved.");
    EXPECT_EQ(Form_Preferences->SnapshotCounter(), 4);
}

// A picture of pixels that are not square is saved as the player shows it; a file without
// pictures offers no snapshot.
TEST_F(PlayerArea, SnapshotsAreSavedAsShownAndOnlyOfPictures)
{
    ztest::WindowProgram program;
    ASSERT_TRUE(program.created);
    TForm1* f = Form1;
    const std::string shots = pngShots(program);
    ztest::ClipSpec pal;
    pal.width = 180, pal.height = 144, pal.sar = "64:45";
    ztest::ClipSpec sound;
    sound.video = false;
    struct Case {
        std::string file;
        int width, height;  // of the snapshot; 0: none can be taken
    };
    const Case cases[] = {
        {ztest::sharedClip("pal.mkv", pal), 256, 144},
        {ztest::sharedClip("sound.wav", sound), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        f->AddFiles({c.file});
        f->Tree1->SelectOnly(f->Tasks()->TopLevel(f->Tasks()->TopLevelCount() - 1));
        ASSERT_EQ(f->CurrentPreviewFile, c.file);
        f->SorbButton_play->clicked();
        f->SorbButton_pause->clicked();
        ASSERT_TRUE(waitFor([&] { return buttons().substr(0, 3) == "101"; }));
        if (c.width == 0) {
            EXPECT_FALSE(f->SorbButton_shot->isEnabled());
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return f->FFPlayer->CurrentFrame().Width > 0; }));
        ASSERT_TRUE(f->SorbButton_shot->isEnabled());
        f->SorbButton_shot->clicked();
        const std::string saved = shots + "/pal_1.PNG";
        ASSERT_TRUE(fs::exists(saved));
        EXPECT_EQ(ztest::probeValue(saved, "v:0", "stream=width,height"),
                  std::to_string(c.width) + "\n" + std::to_string(c.height));
    }
    EXPECT_TRUE(program.warnings.empty());
}

// A WAV whose header claims 1 sample a second: Play, then Stop gives the window back at once
// and the sound plays on a device of a real rate.
TEST_F(PlayerArea, AWavThatClaimsOneHertzStopsAtOnce)
{
    ztest::WindowProgram program;
    ASSERT_TRUE(program.created);
    TForm1* f = Form1;
    const std::string wav = program.Dir() + "rate1.wav";
    ASSERT_TRUE(ztest::makeWavClaimingRate(wav, 1));
    f->AddFiles({wav});
    ASSERT_EQ(f->CurrentPreviewFile, wav);
    f->SorbButton_play->clicked();
    ASSERT_EQ(buttons(), "01101") << "sound only: no snapshot";
    const int rate = f->FFPlayer->SoundDeviceRate();
    EXPECT_TRUE(rate >= 8000 && rate <= 192000) << rate;
    ASSERT_TRUE(waitFor([&] { return f->Label8->text() != "00:00:00.000"; }));

    QElapsedTimer clock;
    clock.start();
    f->SorbButton_stop->clicked();
    // Generous: a stop waits for one buffer of the device, tens of milliseconds; a device
    // opened at the claimed rate kept the window waiting for minutes.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(buttons(), "10000");
    EXPECT_EQ(f->FFPlayer->AudioStreamOpen(), -1);
    EXPECT_EQ(f->Label8->text(), "00:00:00.000");
}

std::vector<uint8_t> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every quantisation table entry of a JPEG file (DQT segments), in file order.
std::vector<int> jpegQuantisers(const std::vector<uint8_t>& b)
{
    std::vector<int> q;
    size_t i = 2;  // after SOI
    while (i + 4 <= b.size() && b[i] == 0xFF && b[i + 1] != 0xDA) {
        const size_t len = static_cast<size_t>(b[i + 2]) << 8 | b[i + 3];
        if (b[i + 1] == 0xDB) {
            for (size_t t = i + 4; t < i + 2 + len && t < b.size();) {
                const bool wide = b[t] >> 4;
                ++t;
                for (int k = 0; k < 64 && t < b.size(); ++k, t += wide ? 2 : 1)
                    q.push_back(wide ? (b[t] << 8 | b[t + 1]) : b[t]);
            }
        }
        i += 2 + len;
    }
    return q;
}

// The value of a tag of a TIFF file's first directory; -1 when it is not there.
long tiffTag(const std::vector<uint8_t>& b, int tag)
{
    if (b.size() < 8)
        return -1;
    const bool little = b[0] == 'I';
    auto u16 = [&](size_t at) { return little ? b[at] | b[at + 1] << 8 : b[at] << 8 | b[at + 1]; };
    auto u32 = [&](size_t at) {
        return little ? static_cast<long>(u16(at)) | static_cast<long>(u16(at + 2)) << 16
                      : static_cast<long>(u16(at)) << 16 | static_cast<long>(u16(at + 2));
    };
    const size_t ifd = static_cast<size_t>(u32(4));
    if (ifd + 2 > b.size())
        return -1;
    const int count = u16(ifd);
    for (int e = 0; e < count && ifd + 2 + 12 * (e + 1) <= b.size(); ++e) {
        const size_t at = ifd + 2 + 12 * static_cast<size_t>(e);
        if (u16(at) == tag)
            return u16(at + 2) == 3 ? u16(at + 8) : u32(at + 8);  // SHORT or LONG
    }
    return -1;
}

TEST_F(PlayerArea, TheFirstSnapshotOfAFreshFolderIsSavedAtFullQuality)
{
    ztest::WindowProgram program;
    ASSERT_TRUE(program.created);
    TForm1* f = Form1;
    // A fresh program folder: no snapshot folder yet, the default one chosen.
    const std::string shots = program.Dir() + "Snapshot";
    fs::remove_all(shots);
    ASSERT_EQ(Form_Preferences->SnapshotFolder().toStdString(), shots);
    ASSERT_EQ(Form_Preferences->SnapshotFormatIndex(), 0);  // "JPEG (High Quality)"
    f->AddFiles({clip});
    f->SorbButton_play->clicked();
    f->SorbButton_pause->clicked();
    ASSERT_TRUE(waitFor([&] { return f->FFPlayer->CurrentFrame().Width > 0; }));

    f->SorbButton_shot->clicked();
    EXPECT_TRUE(program.warnings.empty());
    ASSERT_TRUE(fs::exists(shots + "/preview_1.JPG"));
    // Quality 100: every quantiser of every table is 1.
    const std::vector<int> q = jpegQuantisers(fileBytes(shots + "/preview_1.JPG"));
    ASSERT_GE(q.size(), 128u);
    EXPECT_EQ(std::count(q.begin(), q.end(), 1), static_cast<long>(q.size()));

    // TIFF: LZW with horizontal differencing.
    Form_Preferences->ComboBox2->setCurrentIndex(3);
    f->SorbButton_shot->clicked();
    EXPECT_TRUE(program.warnings.empty());
    const std::vector<uint8_t> tiff = fileBytes(shots + "/preview_2.TIFF");
    EXPECT_EQ(tiffTag(tiff, 259), 5);  // Compression: LZW
    EXPECT_EQ(tiffTag(tiff, 317), 2);  // Predictor: horizontal differencing
    EXPECT_EQ(tiffTag(tiff, 256), 160);
    EXPECT_EQ(tiffTag(tiff, 257), 120);
    EXPECT_EQ(Form_Preferences->SnapshotCounter(), 2);
}

// The window sets the panel's rectangle; the picture takes the room, the controls stay below
// it, all inside the panel.
TEST_F(PlayerArea, ThePanelLaysItsControlsOutInsideItsRectangle)
{
    ztest::WindowProgram program;
    ASSERT_TRUE(program.created);
    TForm1* f = Form1;
    f->show();
    TPlayerPanel* panel = f->PlayerPanel;
    ASSERT_NE(panel, nullptr);
    for (QWidget* w : std::initializer_list<QWidget*>{f->Panel1, f->bsSkinSlider2, f->Label7, f->Label8, f->Label9,
                                                      f->SorbButton_play, f->SorbButton_pause, f->SorbButton_stop,
                                                      f->SorbButton_shot, f->SorbButton_open, f->SOUND_VOL, f->SOUND_ON,
                                                      f->SOUND_OFF})
        EXPECT_EQ(w->parentWidget(), panel) << w->objectName().toStdString();
    const struct {
        QSize size;
        QSize picture;
    } cases[] = {{{280, 284}, {280, 209}}, {{520, 460}, {520, 385}}};
    for (const auto& c : cases) {
        panel->resize(c.size);
        EXPECT_EQ(f->Panel1->size(), c.picture) << c.size.width();
        const QRect inside(QPoint(0, 0), c.size);
        for (QWidget* w : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            EXPECT_TRUE(inside.contains(w->geometry())) << w->objectName().toStdString() << " at " << c.size.width();
        EXPECT_LT(f->Panel1->geometry().bottom(), f->bsSkinSlider2->y());
        EXPECT_LT(f->bsSkinSlider2->geometry().bottom(), f->Label8->y());
        EXPECT_LT(f->Label8->geometry().bottom(), f->SorbButton_play->y());
        EXPECT_EQ(f->SOUND_VOL->geometry().right(), c.size.width() - 1);
    }
}

// Space plays what is chosen, pauses what plays and plays again.
TEST_F(PlayerArea, PlayPauseTogglesThePreview)
{
    ztest::WindowProgram program;
    ASSERT_TRUE(program.created);
    TForm1* f = Form1;
    f->PlayerPanel->PlayPause();
    EXPECT_EQ(f->FFPlayer->VideoStreamOpen(), -1) << "nothing chosen, nothing plays";
    f->AddFiles({clip});
    f->PlayerPanel->PlayPause();
    EXPECT_EQ(buttons(), "01111");
    EXPECT_FALSE(f->FFPlayer->IsPaused());
    f->PlayerPanel->PlayPause();
    ASSERT_TRUE(waitFor([&] { return buttons() == "10111"; }));
    EXPECT_TRUE(f->FFPlayer->IsPaused());
    f->PlayerPanel->PlayPause();
    EXPECT_EQ(buttons(), "01111");
    EXPECT_FALSE(f->FFPlayer->IsPaused());
}

// A click on the slider's track seeks to where it is clicked, paused or playing, and the handle
// and the time shown agree afterwards.
TEST_F(PlayerArea, AClickOnTheSliderTrackSeeksThere)
{
    ztest::ClipSpec shape;
    shape.seconds = 10;
    const std::string ten = ztest::sharedClip("ten-seconds.mkv", shape);
    ztest::WindowProgram program;
    ASSERT_TRUE(program.created);
    TForm1* f = Form1;
    f->show();
    f->AddFiles({ten});
    QSlider* slider = f->bsSkinSlider2;
    auto shownTime = [f] { return ClipMarkers::ParseTime(f->Label8->text().toStdString()).value_or(-1); };
    const struct {
        bool playing;
        double at;  // where on the track, from its left end
    } cases[] = {{false, 0.75}, {true, 0.25}, {false, 0.4}};
    f->SorbButton_play->clicked();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.playing ? "playing" : "paused") + ", at " + std::to_string(c.at));
        if (c.playing && f->FFPlayer->IsPaused())
            f->SorbButton_play->clicked();
        if (!c.playing && !f->FFPlayer->IsPaused()) {
            f->SorbButton_pause->clicked();
            ASSERT_TRUE(waitFor([&] { return f->FFPlayer->IsPaused(); }));
        }
        const int64_t duration = f->PlayerPanel->PreviewDuration;
        const auto target = static_cast<int64_t>(static_cast<double>(duration) * c.at);
        QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier,
                          QPoint(static_cast<int>(slider->width() * c.at), slider->height() / 2));
        ASSERT_TRUE(waitFor([&] { return !f->PlayerPanel->SeekSettling() && shownTime() >= target - 400000; }))
            << "shows " << f->Label8->text().toStdString();
        EXPECT_EQ(f->FFPlayer->IsPaused(), !c.playing);
        if (!c.playing) {
            EXPECT_NEAR(static_cast<double>(shownTime()), static_cast<double>(target), 400000);
            EXPECT_NEAR(slider->value(), 270 * c.at, 8);
        }
        // The handle stands where the time shown puts it.
        EXPECT_NEAR(slider->value(), PreviewSlider::ValueFor(shownTime(), duration), 2);
    }
    f->StopPreview(true);
}

TEST_F(PlayerArea, AFileThatCannotBeOpenedStaysChosenNotOpened)
{
    ztest::WindowProgram program;
    ASSERT_TRUE(program.created);
    TForm1* f = Form1;
    f->AddFiles({clip});
    // The file goes bad after it was added.
    const std::string broken = program.Dir() + "broken.mkv";
    fs::copy_file(clip, broken);
    f->CurrentPreviewFile = broken;
    std::ofstream(broken, std::ios::trunc) << "no media here";
    f->SorbButton_play->clicked();
    EXPECT_EQ(buttons().substr(0, 4), "1000");
    EXPECT_EQ(f->FFPlayer->VideoStreamOpen(), -1);
    EXPECT_EQ(f->FFPlayer->PlayingFile(), broken);
}

}  // namespace
