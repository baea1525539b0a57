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
#include "convert/JobBuilder.h"
#include "profiles/OutputSettings.h"
#include "profiles/ProfileStore.h"
#include "tasks/TaskModel.h"
#include "tasks/ui/TaskTree.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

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
    // A 10 s sound file, made once for all tests.
    static std::string TenSecondSound()
    {
        ztest::ClipSpec shape;
        shape.video = false;
        shape.seconds = 10;
        shape.sampleRate = 8000;
        shape.channels = 1;
        return ztest::sharedClip("ten.wav", shape);
    }
    // What a user does with the keyboard: select the edit's text and type `text` key by key.
    static void Type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }
    // ... and press the Apply button next to it.
    static void TypeAndApply(QLineEdit* edit, QPushButton* apply, const QString& text)
    {
        Type(edit, text);
        QTest::mouseClick(apply, Qt::LeftButton);
    }
    static int StartLeft(TForm_clip& d) { return d.SorbButton_start->x(); }
    static int EndLeft(TForm_clip& d) { return d.SorbButoon_end->x(); }
    static bool waitFor(const std::function<bool()>& f) { return QTest::qWaitFor(f, 5000); }
    void TearDown() override { CurrentTask = nullptr; }
};

TEST_F(ClipDialog, TenSecondFileUntouchedOkClipsTheWholeFile)
{
    const std::string wav = TenSecondSound();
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

// Times typed key by key, in the form the edits show them or as seconds and minutes, each
// finished with its Apply button, with Enter in its box (which applies it and leaves the dialog
// open), or not at all before OK: OK keeps what the boxes show, and it reaches the conversion job.
TEST_F(ClipDialog, TimesTypedInTheShownFormReachTheJob)
{
    const std::string wav = TenSecondSound();
    ztest::WindowProgram program;
    ASSERT_TRUE(program.created);
    enum class Finish { Apply, Enter, Nothing };
    struct Case {
        const char* start;
        const char* end;
        Finish finish;
        int64_t clipStart, clipEnd;
    };
    const Case cases[] = {
        {"00:00:02.000", "00:00:06.500", Finish::Apply, 2'000'000, 6'500'000},
        {"0:0:2", "0:0:6.5", Finish::Apply, 2'000'000, 6'500'000},
        {"00:00:01,250", "00:00:09.999", Finish::Apply, 1'250'000, 9'999'000},
        {"00:00:03.000", "00:00:07.000", Finish::Enter, 3'000'000, 7'000'000},
        {"2.5", "7", Finish::Enter, 2'500'000, 7'000'000},
        {"0:04", "1:05.5", Finish::Enter, 4'000'000, 65'500'000},
        {"1", "8.25", Finish::Nothing, 1'000'000, 8'250'000},
        {"00:00:05", "00:00:06", Finish::Nothing, 5'000'000, 6'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " .. " + c.end + " finished by " +
                     (c.finish == Finish::Apply ? "Apply" : c.finish == Finish::Enter ? "Enter" : "nothing"));
        Form1->AddFiles({wav});
        TaskRow* task = Form1->Tasks()->TopLevel(Form1->Tasks()->TopLevelCount() - 1);
        Form1->Tree1->SelectOnly(task);
        ClipDriver driver([&](TForm_clip& d) {
            for (auto [edit, apply, text] : {std::tuple{d.Edit1, d.bsSkinButton1, c.start},
                                             std::tuple{d.Edit2, d.bsSkinButton2, c.end}}) {
                Type(edit, text);
                if (c.finish == Finish::Apply)
                    QTest::mouseClick(apply, Qt::LeftButton);
                else if (c.finish == Finish::Enter)
                    QTest::keyClick(edit, Qt::Key_Return);
                ASSERT_TRUE(d.isVisible()) << "the dialog closed on " << text;
            }
            if (c.finish != Finish::Nothing) {
                EXPECT_EQ(d.SelStart, c.clipStart);
                EXPECT_EQ(d.SelEnd, c.clipEnd);
                EXPECT_EQ(d.Edit1->text().toStdString(), TimeText(c.clipStart));
                EXPECT_EQ(d.Edit2->text().toStdString(), TimeText(c.clipEnd));
                EXPECT_EQ(StartLeft(d), TimeToMarker(c.clipStart, d.ClipDuration, kStartLeft, Marker::Start));
            }
            QTest::mouseClick(d.Button_OK, Qt::LeftButton);
        });
        Form1->button_clipClick();
        ASSERT_EQ(driver.shown, 1);
        EXPECT_TRUE(task->data.ClipOn);
        EXPECT_EQ(task->data.ClipStart, c.clipStart);
        EXPECT_EQ(task->data.ClipEnd, c.clipEnd);
        ASSERT_GE(task->ChildCount(), 1);
        EXPECT_EQ(ChildTexts(task->Child(task->ChildCount() - 1)),
                  (std::vector<std::string>{"StartTime = " + TimeText(c.clipStart),
                                            "EndTime   = " + TimeText(c.clipEnd),
                                            "TotalTime = " + TimeText(c.clipEnd - c.clipStart)}));

        // The job of the task with the first sound profile.
        TTree record = task->data;
        const std::vector<TFormat>& formats = Form1->Profiles->Formats;
        int32_t sound = 0;
        while (sound < static_cast<int32_t>(formats.size()) && formats[static_cast<size_t>(sound)].categoryid != 2)
            ++sound;
        ASSERT_LT(sound, static_cast<int32_t>(formats.size()));
        ASSERT_TRUE(OutputSettings::ApplyProfileToTask(record, sound, formats[static_cast<size_t>(sound)]));
        TJobSettings settings;
        settings.OutputFolder = program.Dir();
        TOutputOptions out;
        ASSERT_TRUE(BuildOutputOptions(record, settings, TJobFlags{}, out));
        EXPECT_EQ(out.TimeStart, c.clipStart);
        EXPECT_EQ(out.TimeLength, c.clipEnd - c.clipStart);
    }
}

// The time edits take digits, colons, decimal separators and blanks only, so a slipped Shift
// key leaves no ')' or '"' in them.
TEST_F(ClipDialog, TimeEditsRefuseCharactersThatAreNoPartOfATime)
{
    const std::string wav = TenSecondSound();
    ztest::WindowProgram program;
    ASSERT_TRUE(program.created);
    AddTask(wav);
    ClipDriver driver([&](TForm_clip& d) {
        for (QLineEdit* edit : {d.Edit1, d.Edit2}) {
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, "0)0:00:0\"2.0 0a0");
            EXPECT_EQ(edit->text().toStdString(), "00:00:02.0 00") << edit->objectName().toStdString();
        }
        d.button_cancel->click();
    });
    Form1->button_clipClick();
    ASSERT_EQ(driver.shown, 1);
}

// OK with a typed time that cannot be kept (not a time, or an end not after the start) does not
// close the dialog on a time the user did not get: the box shows the selection's time again and
// takes the focus.
TEST_F(ClipDialog, OkWithATypedTimeItRefusesStaysOpen)
{
    const std::string wav = TenSecondSound();
    ztest::WindowProgram program;
    ASSERT_TRUE(program.created);
    TaskRow* task = AddTask(wav);
    struct Case {
        const char* start;
        const char* end;
        bool startRefused;  // else the end box is the one refused
    };
    const Case cases[] = {{"1:2:3:4", nullptr, true}, {nullptr, "1::2", false}, {"00:00:09", "3", false}};
    ClipDriver driver([&](TForm_clip& d) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.start ? c.start : "-") + " .. " + (c.end ? c.end : "-"));
            if (c.start)
                Type(d.Edit1, c.start);
            if (c.end)
                Type(d.Edit2, c.end);
            QTest::mouseClick(d.Button_OK, Qt::LeftButton);
            ASSERT_TRUE(d.isVisible());
            EXPECT_EQ(d.Edit1->text(), "00:00:00.000");
            EXPECT_EQ(d.Edit2->text(), "00:00:10.000");
            EXPECT_EQ(d.focusWidget(), c.startRefused ? d.Edit1 : d.Edit2);
        }
        d.button_cancel->click();
    });
    Form1->button_clipClick();
    ASSERT_EQ(driver.shown, 1);
    EXPECT_FALSE(task->data.ClipOn);
    EXPECT_EQ(task->ChildCount(), 0);
}

// OK keeps what the dialog shows, for every file, also when the edits already showed the same
// texts for the file before.
TEST_F(ClipDialog, OkKeepsWhatTheDialogShows)
{
    const std::string wav = TenSecondSound();
    ztest::WindowProgram program;
    ASSERT_TRUE(program.created);
    Form1->AddFiles({wav, wav});
    ASSERT_EQ(Form1->Tasks()->TopLevelCount(), 2);
    TaskRow* first = Form1->Tasks()->TopLevel(0);
    TaskRow* second = Form1->Tasks()->TopLevel(1);
    auto ok = [&](TaskRow* task, const std::function<void(TForm_clip&)>& edit) {
        Form1->Tree1->SelectOnly(task);
        ClipDriver driver([&](TForm_clip& d) {
            edit(d);
            QTest::mouseClick(d.Button_OK, Qt::LeftButton);
        });
        Form1->button_clipClick();
        ASSERT_EQ(driver.shown, 1);
    };
    auto untouched = [](TForm_clip& d) {
        EXPECT_EQ(d.Edit1->text(), "00:00:00.000");
        EXPECT_EQ(d.Edit2->text(), "00:00:10.000");
    };
    auto expectClip = [](TaskRow* task, int64_t start, int64_t end) {
        EXPECT_TRUE(task->data.ClipOn);
        EXPECT_EQ(task->data.ClipStart, start);
        EXPECT_EQ(task->data.ClipEnd, end);
        ASSERT_EQ(ChildTexts(task), std::vector<std::string>{"Clip"});
        EXPECT_EQ(ChildTexts(task->Child(0)),
                  (std::vector<std::string>{"StartTime = " + TimeText(start), "EndTime   = " + TimeText(end),
                                            "TotalTime = " + TimeText(end - start)}));
    };

    // Two 10 s files, OK on the untouched dialog: both get the whole file.
    ok(first, untouched);
    expectClip(first, 0, 10'000'137);
    ok(second, untouched);
    expectClip(second, 0, 10'000'137);

    // The first clipped to 2 .. 6 s; the second opened again (the whole file shows) and OK'd.
    ok(first, [](TForm_clip& d) {
        TypeAndApply(d.Edit2, d.bsSkinButton2, "0:0:6");
        TypeAndApply(d.Edit1, d.bsSkinButton1, "0:0:2");
    });
    expectClip(first, 2'000'000, 6'000'000);
    ok(second, untouched);
    expectClip(second, 0, 10'000'137);

    // The first's Clip row unchecked, the dialog opened on it (the whole file shows) and OK'd:
    // the whole file it is, not 2 .. 6 s.
    TaskModel* model = Form1->Tasks();
    ASSERT_TRUE(model->setData(model->IndexOf(first->Child(0)), Qt::Unchecked, Qt::CheckStateRole));
    ASSERT_FALSE(first->data.ClipOn);
    ok(first, untouched);
    expectClip(first, 0, 10'000'137);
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
        for (const char* bad : {"1:2:3:4", "a:b:c", "2:00:00"}) {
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
