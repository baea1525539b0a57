/*
 * Tests for the conversion progress dialog: its controls as made, the clock tick, the handlers
 * that take the conversion component's progress, end and preview events, the merge join pass, the
 * preview switch, the keyboard in a real run and the close query. Each test builds a RunProgram,
 * which makes the program's forms in a fresh folder. Most tests call the handlers directly and set
 * Form1->FFVCL->Tag themselves: the dialog starts with -1, and the tests use 0 for "no run", where
 * the handlers do nothing, and 1 for a run that goes on.
 */
#include "RunFixture.h"

#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "convert/ConversionRun.h"
#include "convert/RunProgress.h"
#include "convert/ui/Form_Convert.h"
#include "media/FFmpegVCL.h"
#include "support/Fixtures.h"
#include "tasks/TaskModel.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using rtest::RunProgram;
using rtest::kTaskFailed;

namespace {


QString gaugeText(const QProgressBar* g)
{
    // The text drawn on a gauge is kept apart from its value: during the waiting animation the
    // value climbs while the text shows dots.
    return TForm_Convert::GaugeText(g);
}

// The run's jobs for the given rows, added as the start command adds them, without running.
void addJobs(RunProgram& p, const std::vector<TaskRow*>& rows)
{
    // Outputs go to the program's Output folder and merge pieces to its Merge folder, as in a real
    // start. An ASSERT in this helper returns only from the helper, so the caller goes on, and its
    // TaskCount check catches a job that was not added.
    TJobSettings settings;
    settings.OutputFolder = p.outputDir;
    settings.MergeFolder = p.dir + "Merge";
    for (TaskRow* row : rows)
        ASSERT_EQ(AddTaskJob(*Form1->FFVCL, Form1->Run->Book(), settings, row->data), TJobResult::Added);
}

TFastDIB whitePicture(int width, int height)
{
    TFastDIB dib;
    dib.SetSize(width, height);
    // Every byte is 255, so each pixel reads as white whatever the byte order of the picture.
    std::fill(dib.Bits.begin(), dib.Bits.end(), uint8_t(255));
    return dib;
}

bool isBlack(const QImage& image, int x, int y)
{
    return image.pixel(x, y) == qRgb(0, 0, 0);
}

bool isWhite(const QImage& image, int x, int y)
{
    return image.pixel(x, y) == qRgb(255, 255, 255);
}

}  // namespace

TEST(ProgressDialog, IsMadeWithItsControlsAndTexts)
{
    RunProgram p;
    ASSERT_TRUE(p.created);
    TForm_Convert* d = Form_Convert;
    EXPECT_EQ(d->windowTitle(), "Converting");
    // The dialog has no close button in its title bar.
    EXPECT_FALSE(d->windowFlags() & Qt::WindowCloseButtonHint);
    // The preview area is 278x210 and starts black; both corners are checked so the whole area is
    // known to be painted.
    EXPECT_EQ(d->Image_preview->size(), QSize(278, 210));
    EXPECT_TRUE(isBlack(d->Image_preview->Picture(), 0, 0));
    EXPECT_TRUE(isBlack(d->Image_preview->Picture(), 277, 209));
    EXPECT_EQ(d->Label1->text(), "Current Clip [1/1]:");
    for (QProgressBar* g : {d->Gauge, d->Main_Gauge}) {
        EXPECT_EQ(g->minimum(), 0);
        EXPECT_EQ(g->maximum(), 100);
    }
    EXPECT_EQ(d->Label5->text(), "00:00:00");
    EXPECT_EQ(d->Label7->text(), "00:00:00");
    EXPECT_EQ(d->Button_SP->text(), "Start");
    EXPECT_EQ(d->Button_cancel->text(), "Cancel");
    EXPECT_EQ(d->Button2->text(), "Background");
    EXPECT_EQ(d->PREVIEW_CHECK->text(), "Show Preview");
    EXPECT_TRUE(d->PREVIEW_CHECK->isChecked());
    // The component sends preview pictures from the start, matching the checked box.
    EXPECT_TRUE(Form1->FFVCL->PreviewBitmap());
    EXPECT_EQ(d->Timer1->interval(), 1000);
    EXPECT_FALSE(d->Timer1->isActive());
    // -1 here is the dialog's state before any run; the end of ClosingAsksOnlyWhileARunGoesOn
    // shows that closing asks nothing at -1.
    EXPECT_EQ(Form1->FFVCL->Tag, -1);
}

TEST(ProgressDialog, ClockShowsElapsedAndRemainingTimeAndTheWaitingAnimation)
{
    RunProgram p;
    ASSERT_TRUE(p.created);
    TForm_Convert* d = Form_Convert;
    // ElapsedTime is in microseconds, and each tick adds one second, so tick n shows RunTimeText(n
    // * 1000000).
    d->ElapsedTime = 0;
    // DotCount 1 gives one dot on the first tick. The dots go 1, 2, 3, none, then back to 1, so
    // the cycle is four ticks long.
    d->DotCount = 1;
    const char* dots[] = {"Converting.", "Converting..", "Converting...", "Converting", "Converting."};
    for (int tick = 1; tick <= 5; ++tick) {
        d->Timer1Timer();
        EXPECT_EQ(d->Label5->text().toStdString(), RunTimeText(tick * 1000000LL));
        // While the total gauge is at 0 no estimate can be made, so the remaining time shows
        // question marks.
        EXPECT_EQ(d->Label7->text(), "??:??:??");
        EXPECT_EQ(gaugeText(d->Gauge), dots[tick - 1]);
        EXPECT_EQ(gaugeText(d->Main_Gauge), dots[tick - 1]);
        // During the animation the clip gauge's value rises by one per tick, while the total gauge
        // stays at 0.
        EXPECT_EQ(d->Gauge->value(), tick);
        EXPECT_EQ(d->Main_Gauge->value(), 0);
    }
    // The first percentage ends the animation; a quarter after 20 s leaves one minute.
    TForm_Convert::SetGauge(d->Gauge, 40, "40 %");
    TForm_Convert::SetGauge(d->Main_Gauge, 25, "25 %");
    // The tick adds its second before the estimate: 20 s elapsed at 25 % gives 20 / 0.25 = 80 s in
    // all, so 60 s remain.
    d->ElapsedTime = 19000000;
    d->Timer1Timer();
    EXPECT_EQ(d->Label5->text(), "00:00:20");
    EXPECT_EQ(d->Label7->text(), "00:01:00");
    EXPECT_EQ(gaugeText(d->Gauge), "40 %");
    EXPECT_EQ(d->Gauge->value(), 40);
    // At the maximum the last remaining time stays.
    TForm_Convert::SetGauge(d->Main_Gauge, 100, "100 %");
    // At 100 % no new estimate is made, but the elapsed time still advances to 21 s.
    d->Timer1Timer();
    EXPECT_EQ(d->Label7->text(), "00:01:00");
    EXPECT_EQ(d->Label5->text(), "00:00:21");
}

TEST(ProgressDialog, ProgressAndCompletionEventsWriteRowsGaugesAndTray)
{
    RunProgram p;
    ASSERT_TRUE(p.created);
    TaskRow* a = p.addRow(rtest::clip("source.mp4"));
    TaskRow* b = p.addRow(rtest::clip("source.mp4"));
    addJobs(p, {a, b});
    ASSERT_EQ(Form1->FFVCL->TaskCount(), 2);
    TForm_Convert* d = Form_Convert;

    // No run: the handlers do nothing.
    Form1->FFVCL->Tag = 0;
    TProgressInfo progress;
    // Task index 1 is row b, the second job added; the clip gauge shows 400000 / 1000000 = 40 %.
    progress.TaskIndex = 1;
    progress.CurrentDuration = 400000;
    progress.TotalDuration = 1000000;
    Form1->FFVCL->OnProgress(Form1->FFVCL.get(), progress);
    EXPECT_EQ(b->data.State, TRowState::Ready);
    EXPECT_EQ(d->Gauge->value(), 0);

    Form1->FFVCL->Tag = 1;
    Form1->FFVCL->OnProgress(Form1->FFVCL.get(), progress);
    EXPECT_EQ(b->data.State, TRowState::Converting);
    EXPECT_EQ(a->data.State, TRowState::Ready);
    EXPECT_EQ(d->Gauge->value(), 40);
    EXPECT_EQ(gaugeText(d->Gauge), "40 %");
    // The first job still waits: the run is a fifth done.
    EXPECT_EQ(d->Main_Gauge->value(), 20);
    EXPECT_EQ(gaugeText(d->Main_Gauge), "20 %");
    EXPECT_EQ(Form1->TrayImage, 2);
    const QString line =
        QString::fromStdString(JobLine(1, 2, Form1->FFVCL->GetOutputOptions(1).FileName));
    EXPECT_TRUE(line.startsWith("Current Clip [2/2]: "));
    EXPECT_EQ(d->Label1->text(), line);
    // The total percent in the window's title and at the top of the tray's hint.
    EXPECT_EQ(Form1->windowTitle(), QString::fromUtf8("20 % \u2013 Zandoval"));
    // The tray hint joins, with '\r', the title, the clip line, both clocks and the processed
    // percent.
    EXPECT_EQ(Form1->TrayIcon1->toolTip(),
              QString::fromUtf8("20 % \u2013 Zandoval\r") + line + "\rElapsed time:" + d->Label5->text() +
                  "\rRemaining time:" + d->Label7->text() + "\r20 % Processed");

    // Without a total duration there is no percentage: the gauges keep theirs.
    progress.TotalDuration = 0;
    progress.CurrentDuration = 900000;
    Form1->FFVCL->OnProgress(Form1->FFVCL.get(), progress);
    EXPECT_EQ(d->Gauge->value(), 40);

    // A task that converted to its end is "Done"; one that failed tells the user once and
    // keeps its state.
    TTerminateInfo end;
    end.TaskIndex = 1;
    end.Finished = true;
    Form1->FFVCL->OnTerminate(Form1->FFVCL.get(), end);
    EXPECT_EQ(b->data.State, TRowState::Done);
    EXPECT_EQ(d->Gauge->value(), 100);
    EXPECT_EQ(gaugeText(d->Gauge), "100 %");
    end = {};
    end.TaskIndex = 0;
    end.Exception = true;
    Form1->FFVCL->OnTerminate(Form1->FFVCL.get(), end);
    EXPECT_EQ(a->data.State, TRowState::Ready);
    // A failed task keeps its Ready state rather than becoming Done, and shows kTaskFailed once.
    EXPECT_EQ(p.messages.count(kTaskFailed), 1);

    // The end of the run.
    d->Timer1->start();
    // Both are enabled first so that the end of the run is seen to disable them.
    Form1->Pause1->setEnabled(true);
    d->Button2->setEnabled(true);
    end = {};
    // Task index -1 is the end of the whole run rather than of one task.
    end.TaskIndex = -1;
    Form1->FFVCL->OnTerminate(Form1->FFVCL.get(), end);
    EXPECT_EQ(d->Button_SP->text(), "Finish");
    EXPECT_FALSE(d->Button_cancel->isEnabled());
    EXPECT_FALSE(d->Button2->isEnabled());
    EXPECT_FALSE(d->Timer1->isActive());
    EXPECT_EQ(d->Label7->text(), "00:00:00");
    EXPECT_EQ(d->Main_Gauge->value(), 100);
    EXPECT_EQ(gaugeText(d->Main_Gauge), "100 %");
    EXPECT_EQ(Form1->FFVCL->Tag, 0);
    EXPECT_EQ(Form1->TrayImage, 10);
    EXPECT_EQ(Form1->TrayIcon1->toolTip(), "100 % Processed");
    EXPECT_EQ(Form1->windowTitle(), "Zandoval");
    EXPECT_FALSE(Form1->Pause1->isEnabled());
    // The single box is the earlier failure message, so the end of the run shows no box of its
    // own.
    EXPECT_EQ(p.messages.boxes.size(), 1u);

    // The dialog's close takes back the outputs that were never written.
    d->FormClose();
    // No job really ran here, so after the close the Output folder must hold no files at all.
    EXPECT_TRUE(p.outputs().empty());
}

TEST(ProgressDialog, MergePiecesWaitForTheJoinStep)
{
    RunProgram p;
    ASSERT_TRUE(p.created);
    TTree merge;
    // The merge row and both jobs share ID 40; only the first job carries the piece file, and the
    // book lists the row as a merge row and the piece as a file to clean up.
    merge.ID = 40;
    merge.IsMerge = true;
    merge.State = TRowState::Ready;
    merge.FilePath = merge.FileName = "Merged Item 1";
    TaskRow* row = Form1->Tasks()->AddChild(nullptr, merge, true);
    TJobBook& book = Form1->Run->Book();
    const std::string piece = p.dir + "Merge/Merge_Temp_(new).mp4";
    ztest::writeFile(piece, "piece");
    book.Queue.Jobs.resize(2);
    book.Queue.Jobs[0].RowID = book.Queue.Jobs[1].RowID = 40;
    book.Queue.Jobs[0].Pieces = {piece};
    book.MergeRows = {40};
    book.PieceFiles = {piece};
    // Tag 1 and "Pause" give the state of a run that is going on, which the join hand-over must
    // keep.
    Form1->FFVCL->Tag = 1;
    Form_Convert->Button_SP->setText("Pause");

    TTerminateInfo end;
    end.TaskIndex = 0;
    end.Finished = true;
    Form1->FFVCL->OnTerminate(Form1->FFVCL.get(), end);
    // Outside the join pass, a finished task of a merge row leaves the row Waiting instead of
    // Done.
    EXPECT_EQ(row->data.State, TRowState::Waiting);
    // The run's end hands over to the join step instead of finishing.
    end = {};
    end.TaskIndex = -1;
    Form1->FFVCL->OnTerminate(Form1->FFVCL.get(), end);
    // The button keeps "Pause" and Tag stays 1, so the dialog does not switch to Finish and the
    // run is not marked over.
    EXPECT_EQ(Form_Convert->Button_SP->text(), "Pause");
    EXPECT_EQ(Form1->FFVCL->Tag, 1);
    // In the join pass the row's task makes it "Done".
    book.FinalPass = true;
    end.TaskIndex = 0;
    end.Finished = true;
    Form1->FFVCL->OnTerminate(Form1->FFVCL.get(), end);
    EXPECT_EQ(row->data.State, TRowState::Done);

    // Closing deletes the pieces and empties the lists.
    Form_Convert->FormClose();
    // Closing removes the piece from disk, clears both lists and FinalPass, and sets Tag back to
    // 0.
    EXPECT_FALSE(fs::exists(piece));
    EXPECT_TRUE(book.PieceFiles.empty());
    EXPECT_TRUE(book.MergeRows.empty());
    EXPECT_FALSE(book.FinalPass);
    EXPECT_EQ(Form1->FFVCL->Tag, 0);
}

TEST(ProgressDialog, PreviewPicturesAreFittedIntoTheArea)
{
    RunProgram p;
    ASSERT_TRUE(p.created);
    TPreviewBox* box = Form_Convert->Image_preview;
    TPreviewInfo info;
    info.TaskIndex = 0;
    info.Bitmap = whitePicture(1280, 720);

    // With Tag 0, the centre pixel stays black.
    Form1->FFVCL->Tag = 0;  // no run: nothing is drawn
    Form1->FFVCL->OnPreviewBitmap(Form1->FFVCL.get(), info);
    EXPECT_TRUE(isBlack(box->Picture(), 139, 100));

    Form1->FFVCL->Tag = 1;
    Form1->FFVCL->OnPreviewBitmap(Form1->FFVCL.get(), info);
    const QImage& wide = box->Picture();
    // A 1280x720 picture fitted to 278 wide is about 156 rows high (278 * 720 / 1280 = 156.4). It
    // is centred with (210 - 156) / 2 = 27 black rows above, so rows 27 to 182 are white and rows
    // 26 and 183 are black.
    EXPECT_TRUE(isBlack(wide, 139, 26));
    EXPECT_TRUE(isWhite(wide, 139, 27));
    EXPECT_TRUE(isWhite(wide, 0, 100));
    EXPECT_TRUE(isWhite(wide, 277, 100));
    EXPECT_TRUE(isWhite(wide, 139, 182));
    EXPECT_TRUE(isBlack(wide, 139, 183));

    // The area is blanked between cases so each case checks only what its own picture drew.
    box->PaintBlack();
    info.Bitmap = whitePicture(480, 640);
    Form1->FFVCL->OnPreviewBitmap(Form1->FFVCL.get(), info);
    const QImage& tall = box->Picture();
    // A 480x640 picture fitted to 210 high is 158 columns wide (210 * 480 / 640 = 157.5). It is
    // centred from column 60, so columns 60 to 217 are white and columns 59 and 218 are black.
    EXPECT_TRUE(isBlack(tall, 59, 105));
    EXPECT_TRUE(isWhite(tall, 60, 105));
    EXPECT_TRUE(isWhite(tall, 100, 0));
    EXPECT_TRUE(isWhite(tall, 100, 209));
    EXPECT_TRUE(isWhite(tall, 217, 105));
    EXPECT_TRUE(isBlack(tall, 218, 105));

    // An empty picture changes nothing.
    box->PaintBlack();
    info.Bitmap = TFastDIB();
    Form1->FFVCL->OnPreviewBitmap(Form1->FFVCL.get(), info);
    EXPECT_TRUE(isBlack(box->Picture(), 139, 100));
}

TEST(ProgressDialog, ShowPreviewSwitchesThePicturesOnAndOff)
{
    RunProgram p;
    ASSERT_TRUE(p.created);
    TForm_Convert* d = Form_Convert;
    // Each click switches the preview area's visibility and whether the component sends pictures,
    // both together.
    d->PREVIEW_CHECK->click();
    EXPECT_FALSE(d->PREVIEW_CHECK->isChecked());
    EXPECT_TRUE(d->Image_preview->isHidden());
    EXPECT_FALSE(Form1->FFVCL->PreviewBitmap());
    d->PREVIEW_CHECK->click();
    EXPECT_FALSE(d->Image_preview->isHidden());
    EXPECT_TRUE(Form1->FFVCL->PreviewBitmap());
}

// The keyboard in a real run: the dialog opens with the focus on Pause, so Space pauses and
// resumes the run (and leaves the preview on); at the end the focus is on "Finish", and Enter
// presses it.
TEST(ProgressDialog, FocusStartsOnPauseAndEndsOnFinishWhichEnterPresses)
{
    RunProgram p;
    ASSERT_TRUE(p.created);
    ztest::ClipSpec shape;
    // Five seconds is long enough that the dialog is still in its running state when first seen.
    shape.seconds = 5;  // longer than the first look at the dialog takes
    p.addRow(ztest::sharedClip("five.mp4", shape));
    TForm_Convert* d = Form_Convert;
    bool looked = false;
    const bool shown = p.run([&] {
        auto press = [d](Qt::Key key) {
            // Keys go to the focused control, or to the dialog itself when nothing has focus.
            QWidget* target = d->focusWidget() ? d->focusWidget() : d;
            QTest::keyClick(target, key);
        };
        if (!looked) {
            looked = true;
            EXPECT_EQ(d->Button_SP->text(), "Pause");
            EXPECT_EQ(d->focusWidget(), d->Button_SP);
            press(Qt::Key_Space);
            EXPECT_EQ(d->Button_SP->text(), "Resume");
            // Space acts on the focused Pause button only, so the preview check box is not
            // toggled.
            EXPECT_TRUE(d->PREVIEW_CHECK->isChecked());
            press(Qt::Key_Space);
            EXPECT_EQ(d->Button_SP->text(), "Pause");
        }
        // Returning false makes run call this step again on its next timer tick, until the button
        // reads "Finish".
        if (d->Button_SP->text() != "Finish")
            return false;
        EXPECT_EQ(d->focusWidget(), d->Button_SP);
        press(Qt::Key_Return);
        EXPECT_FALSE(d->isVisible()) << "Enter did not press Finish";
        // Returning true tells run that the step pressed Finish itself.
        return true;
    });
    ASSERT_TRUE(shown);
    // The clip produced exactly one output file.
    EXPECT_EQ(p.outputs().size(), 1u);
}

TEST(ProgressDialog, ClosingAsksOnlyWhileARunGoesOn)
{
    RunProgram p;
    ASSERT_TRUE(p.created);
    TForm_Convert* d = Form_Convert;
    const struct {
        const char* state;
        bool answer;
        bool allowed;
        bool asked;
    } cases[] = {
        {"Start", false, true, false},
        {"Finish", false, true, false},
        {"Pause", false, false, true},
        {"Resume", false, false, true},
    };
    Form1->FFVCL->Tag = 1;  // a run goes on
    for (const auto& c : cases) {
        p.messages.boxes.clear();
        p.messages.answer = c.answer;
        d->Button_SP->setText(c.state);
        // Both are set up again for each case because the query changes them.
        d->Button2->setEnabled(true);
        d->Timer1->start();
        EXPECT_EQ(d->FormCloseQuery(), c.allowed) << c.state;
        EXPECT_EQ(p.messages.boxes.size(), c.asked ? 1u : 0u) << c.state;
        // The background button is disabled in every case, even when the close is refused.
        EXPECT_FALSE(d->Button2->isEnabled()) << c.state;
        // The timer keeps running when the close is refused, and also in the Start state; it is
        // stopped only after an allowed close from Finish.
        EXPECT_EQ(d->Timer1->isActive(), !c.allowed || std::string(c.state) == "Start") << c.state;
        d->Timer1->stop();
    }
    // Once the program's end has stopped the run, closing asks nothing.
    Form1->FFVCL->Tag = -1;
    p.messages.boxes.clear();
    d->Button_SP->setText("Pause");
    EXPECT_TRUE(d->FormCloseQuery());
    EXPECT_TRUE(p.messages.boxes.empty());
    // Back to no run after the check at -1.
    Form1->FFVCL->Tag = 0;
}
