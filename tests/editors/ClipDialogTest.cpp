// The clip dialog through the main window's "Clip" button: the whole file at first, markers
// dragged and times typed, set start and end at the position, the selection played, OK and
// Cancel, and a file whose duration the player does not know.
#include "support/WindowProgram.h"

#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "controls/ui/SorbButton.h"
#include "editors/ClipMarkers.h"
#include "editors/EditorState.h"
#include "editors/ui/Form_clip.h"
#include "EditorFixtures.h"
#include "media/FFPlayer.h"
#include "tasks/TaskModel.h"
#include "tasks/ui/TaskTree.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace ClipMarkers;

struct ClipDriver : edtest::DialogDriver<TForm_clip> {
    explicit ClipDriver(std::function<void(TForm_clip&)> act) : DialogDriver(Form_clip, std::move(act)) {}
};

using edtest::ChildTexts;

class ClipDialog : public ::testing::Test {
protected:
    TaskRow* AddTask(const std::string& path)
    {
        TTree t = edtest::FileTask(path);
        t.Video_Bitrate = 800000;
        t.Audio_Bitrate = 128000;
        TaskRow* row = Form1->Tasks()->AddChild(nullptr, t, true);
        Form1->Tree1->SelectOnly(row);
        return row;
    }
    // A 2 s clip with pictures and sound, made once for all tests.
    static std::string TwoSecondClip()
    {
        ztest::ClipSpec shape;
        shape.seconds = 2;
        return ztest::sharedClip("clip2.mkv", shape);
    }
    static int StartLeft(TForm_clip& d) { return d.SorbButton_start->x(); }
    static int EndLeft(TForm_clip& d) { return d.SorbButoon_end->x(); }
    static bool waitFor(const std::function<bool()>& f) { return QTest::qWaitFor(f, 5000); }
    void TearDown() override { CurrentTask = nullptr; }
};

TEST_F(ClipDialog, TenSecondFileUntouchedOkClipsTheWholeFile)
{
    ztest::ClipSpec shape;
    shape.video = false;
    shape.seconds = 10;
    shape.sampleRate = 8000;
    shape.channels = 1;
    const std::string wav = ztest::sharedClip("ten.wav", shape);
    ztest::WindowProgram program;
    ASSERT_TRUE(program.created);
    TaskRow* task = AddTask(wav);
    ClipDriver driver([&](TForm_clip& d) {
        EXPECT_EQ(d.ClipDuration, 10'000'000);
        EXPECT_EQ(d.Label7->text(), "00:00:10.000");
        EXPECT_EQ(StartLeft(d), 22);
        EXPECT_EQ(EndLeft(d), 421);
        EXPECT_EQ(d.Image_clip->x(), 28);
        EXPECT_EQ(d.Image_clip->width(), 395);
        EXPECT_EQ(d.SelStart, 0);
        EXPECT_EQ(d.SelEnd, 10'000'137);
        EXPECT_EQ(d.Edit2->text(), "00:00:10.000");
        EXPECT_EQ(d.Label3->text(), "00:00:10.000");
        EXPECT_TRUE(d.SorbButton_play->isEnabled());
        EXPECT_FALSE(d.SorbButton_stop->isEnabled());
        EXPECT_FALSE(d.SorbButton1->isEnabled());
        EXPECT_FALSE(d.SorbButton2->isEnabled());
        d.Button_OK->click();
    });
    Form1->button_clipClick();
    ASSERT_EQ(driver.shown, 1);
    EXPECT_TRUE(task->data.ClipOn);
    EXPECT_EQ(task->data.ClipStart, 0);
    EXPECT_EQ(task->data.ClipEnd, 10'000'137);
    EXPECT_EQ(task->data.EstimatedSize, "1.16 MB");  // 10.000137 s x (16 + 100) kB/s
    ASSERT_EQ(ChildTexts(task), std::vector<std::string>{"Clip"});
    EXPECT_EQ(ChildTexts(task->Child(0)),
              (std::vector<std::string>{"StartTime = 00:00:00.000", "EndTime   = 00:00:10.000",
                                        "TotalTime = 00:00:10.000"}));
    EXPECT_TRUE(Form1->Tree1->IsSelected(task->Child(0)));
    EXPECT_EQ(Form1->FFPlayer->VideoStreamOpen(), -1) << "closing stopped the player";
    EXPECT_EQ(Form1->FFPlayer->AudioStreamOpen(), -1);
}

TEST_F(ClipDialog, MarkersTypedTimesAndCancel)
{
    const std::string clip = TwoSecondClip();
    ztest::WindowProgram program;
    ASSERT_TRUE(program.created);
    TaskRow* task = AddTask(clip);
    ClipDriver driver([&](TForm_clip& d) {
        // Dragging the start marker onto the end marker stops it 7 pixels left of it.
        d.MarkerMouseDown(1000);
        d.SorbButton_startMouseMove(1600);
        d.MarkerMouseUp();
        EXPECT_EQ(StartLeft(d), 421 - 7);
        EXPECT_EQ(d.Image_clip->x(), 420);
        EXPECT_TRUE(d.SorbButton_play1->isEnabled());
        EXPECT_EQ(d.SelStart, MarkerToTime(414, d.ClipDuration));
        EXPECT_EQ(d.Edit1->text().toStdString(), TimeText(d.SelStart));
        EXPECT_EQ(task->data.ClipStart, d.SelStart) << "the edit writes through";
        // Moves without the button held do nothing.
        d.SorbButton_startMouseMove(200);
        EXPECT_EQ(StartLeft(d), 414);
        // Back to the start, then the end marker left onto it: 7 pixels right of it.
        d.MarkerMouseDown(1000);
        d.SorbButton_startMouseMove(1000 - 392);
        EXPECT_EQ(StartLeft(d), 22);
        d.SorbButoon_endMouseMove(-1000);
        d.MarkerMouseUp();
        EXPECT_EQ(EndLeft(d), 29);
        EXPECT_EQ(d.SelEnd, 7 * RoundedUnitsPerPixel(d.ClipDuration));
        EXPECT_EQ(task->data.ClipEnd, d.SelEnd);

        // Typed times: an end past the file is taken, a start not before the end is refused.
        d.Edit2->setText("1:40:00");
        d.bsSkinButton2->click();
        EXPECT_EQ(d.SelEnd, 6'000'000'000);
        EXPECT_EQ(EndLeft(d), 421);
        d.Edit1->setText("1:30:15.5");
        d.bsSkinButton1->click();
        EXPECT_EQ(d.SelStart, 5'415'500'000);
        EXPECT_EQ(d.Edit1->text(), "01:30:15.500");
        for (const char* bad : {"90", "a:b:c", "2:00:00"}) {
            d.Edit1->setText(bad);
            d.bsSkinButton1->click();
            EXPECT_EQ(d.SelStart, 5'415'500'000) << bad;
            EXPECT_EQ(d.Edit1->text(), "01:30:15.500") << bad;
        }
        d.Edit2->setText("1:00:00");
        d.bsSkinButton2->click();
        EXPECT_EQ(d.SelEnd, 6'000'000'000) << "an end not after the start is refused";
        EXPECT_EQ(d.Label3->text(), "00:09:44.500");

        // Reset: the whole file again.
        d.bsSkinButton3->click();
        EXPECT_EQ(StartLeft(d), 22);
        EXPECT_EQ(EndLeft(d), 421);
        EXPECT_EQ(d.SelEnd, 399 * RoundedUnitsPerPixel(d.ClipDuration));
        EXPECT_FALSE(d.SorbButton_play1->isEnabled());
        d.MarkerMouseDown(0);
        d.SorbButton_startMouseMove(100);
        d.MarkerMouseUp();
        d.button_cancel->click();
    });
    task->data.ClipStart = 0;
    task->data.ClipEnd = 0;
    Form1->button_clipClick();
    ASSERT_EQ(driver.shown, 1);
    // Cancel puts the clip times back and adds nothing.
    EXPECT_FALSE(task->data.ClipOn);
    EXPECT_EQ(task->data.ClipStart, 0);
    EXPECT_EQ(task->data.ClipEnd, 0);
    EXPECT_EQ(task->ChildCount(), 0);
}

TEST_F(ClipDialog, SetStartEndAtThePositionAndPlayTheSelection)
{
    const std::string clip = TwoSecondClip();
    ztest::WindowProgram program;
    ASSERT_TRUE(program.created);
    TaskRow* task = AddTask(clip);
    task->data.ClipOn = true;
    task->data.ClipStart = 500'000;
    task->data.ClipEnd = 1'500'000;
    int64_t pausedAt = -1, startAt = -1, endAt = -1;
    ClipDriver driver([&](TForm_clip& d) {
        // The task's clip is where the markers start.
        EXPECT_EQ(d.SelStart, 500'000);
        EXPECT_EQ(d.SelEnd, 1'500'000);
        EXPECT_EQ(StartLeft(d), TimeToMarker(500'000, d.ClipDuration, kStartLeft, Marker::Start));
        EXPECT_EQ(EndLeft(d), TimeToMarker(1'500'000, d.ClipDuration, kStartLeft, Marker::End));
        EXPECT_EQ(d.Edit1->text(), "00:00:00.500");
        TFFPlayer* p = Form1->FFPlayer.get();
        EXPECT_TRUE(p->IsPaused());
        EXPECT_GE(p->VideoStreamOpen(), 0);

        // Set start at the position shown.
        p->SeekTo(800'000);
        ASSERT_TRUE(waitFor([&] { return d.Label8->text().startsWith("00:00:00.80"); }));
        EXPECT_TRUE(d.SorbButton1->isEnabled());
        d.SorbButton1->clicked();
        startAt = p->CurrentPosition();
        EXPECT_EQ(d.SelStart, startAt);
        EXPECT_EQ(d.Edit1->text().toStdString(), TimeText(startAt));
        EXPECT_FALSE(d.SorbButton2->isEnabled());

        // Play the selection: it pauses at its end.
        d.SorbButton_play1->clicked();
        EXPECT_FALSE(d.SorbButton_play->isEnabled());
        EXPECT_TRUE(d.SorbButton_pause->isEnabled());
        EXPECT_TRUE(d.PlayingSelection);
        ASSERT_TRUE(waitFor([&] { return p->IsPaused(); }));
        pausedAt = p->CurrentPosition();

        // Set end at the position.
        p->SeekTo(1'200'000);
        ASSERT_TRUE(waitFor([&] { return d.Label8->text().startsWith("00:00:01.20"); }));
        d.SorbButton2->clicked();
        endAt = p->CurrentPosition();
        EXPECT_EQ(d.SelEnd, endAt);
        EXPECT_EQ(EndLeft(d), TimeToMarker(endAt, d.ClipDuration, kEndOffset, Marker::End));
        d.Button_OK->click();
    });
    Form1->button_clipClick();
    ASSERT_EQ(driver.shown, 1);
    EXPECT_GE(pausedAt, 1'500'000);
    EXPECT_LT(pausedAt, 1'700'000);
    EXPECT_NEAR(startAt, 800'000, 40'000);
    EXPECT_NEAR(endAt, 1'200'000, 40'000);
    EXPECT_EQ(task->data.ClipStart, startAt);
    EXPECT_EQ(task->data.ClipEnd, endAt);
    EXPECT_EQ(ChildTexts(task->Child(0)),
              (std::vector<std::string>{"StartTime = " + TimeText(startAt), "EndTime   = " + TimeText(endAt),
                                        "TotalTime = " + TimeText(endAt - startAt)}));
}

TEST_F(ClipDialog, UnknownDurationKeepsMarkersAtTheirEnds)
{
    const std::string clip = TwoSecondClip();
    ztest::WindowProgram program;
    ASSERT_TRUE(program.created);
    TaskRow* task = AddTask(clip);
    ClipDriver driver([&](TForm_clip& d) {
        d.FFPlayerFileOpen(0);  // as for a file that does not tell its duration
        d.bsSkinButton3->click();
        EXPECT_EQ(d.SelStart, 0);
        EXPECT_EQ(d.SelEnd, 0);
        EXPECT_EQ(StartLeft(d), 22);
        EXPECT_EQ(EndLeft(d), 421);
        d.Edit2->setText("0:0:1.5");
        d.bsSkinButton2->click();
        d.Edit1->setText("0:0:0.25");
        d.bsSkinButton1->click();
        EXPECT_EQ(d.SelStart, 250'000);
        EXPECT_EQ(d.SelEnd, 1'500'000);
        EXPECT_EQ(StartLeft(d), 22);
        EXPECT_EQ(EndLeft(d), 421);
        d.MarkerMouseDown(0);
        d.SorbButton_startMouseMove(50);
        d.MarkerMouseUp();
        EXPECT_EQ(d.SelStart, 0) << "a dragged marker gives no time without a duration";
        d.FFPlayerPosition(700'000);  // positions without a duration are ignored
        EXPECT_EQ(d.Label8->text(), "00:00:00.000");
        d.Edit1->setText("0:0:0.25");
        d.bsSkinButton1->click();
        d.Button_OK->click();
    });
    Form1->button_clipClick();
    ASSERT_EQ(driver.shown, 1);
    EXPECT_TRUE(task->data.ClipOn);
    EXPECT_EQ(task->data.ClipStart, 250'000);
    EXPECT_EQ(task->data.ClipEnd, 1'500'000);
}

TEST_F(ClipDialog, AFileThePlayerCannotOpenClosesTheDialog)
{
    ztest::WindowProgram program;
    ASSERT_TRUE(program.created);
    const std::string junk = program.Dir() + "junk.mkv";
    ztest::writeFile(junk, std::string(3000, 'j'));
    TaskRow* task = AddTask(junk);
    task->data.ClipStart = 5;
    task->data.ClipEnd = 9;
    ClipDriver driver([&](TForm_clip& d) { d.Button_OK->click(); });
    Form1->button_clipClick();
    EXPECT_EQ(driver.shown, 1);
    EXPECT_FALSE(Form_clip->isVisible());
    EXPECT_FALSE(task->data.ClipOn);
    EXPECT_EQ(task->data.ClipStart, 5);
    EXPECT_EQ(task->data.ClipEnd, 9);
    EXPECT_EQ(task->ChildCount(), 0);
}

}  // namespace
