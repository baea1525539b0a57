#include "RunFixture.h"

#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "convert/ConversionRun.h"
#include "convert/ui/Form_Convert.h"
#include "media/FFmpegVCL.h"
#include "settings/ui/Form_Preferences.h"
#include "support/Fixtures.h"
#include "tasks/TaskModel.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QRadioButton>
#include <QProgressBar>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <filesystem>

namespace fs = std::filesystem;
using rtest::RunProgram;
using rtest::kStopQuestion;
using rtest::kTaskFailed;

namespace {

const QString kErrorID01 = QString(20, ' ') + "Error ID=01" + QString(20, ' ');

// A copy of a generated clip under a name of the test's own, in the program folder.
std::string copyClip(const RunProgram& p, const std::string& name)
{
    const std::string path = p.dir + name;
    fs::copy_file(rtest::clip("source.mp4"), path);
    return path;
}

// A second start of the program, or the end of the run, never leaves what the user must answer
// (the progress dialog, a box over it) under the main window: it is on top and active.
TEST(ConversionRun, ModalWindowsStayAboveTheMainWindow)
{
    RunProgram p;
    ASSERT_TRUE(p.created);
    Form1->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    TaskRow* row = p.addRow(copyClip(p, "a.mp4"));
    // The hook holds the run still at its first frame while the windows are checked.
    row->data.EffectOn = true;
    std::atomic<bool> held{false};
    Form1->FFVCL->OnCustomHook = [&](TFFmpegVCL* sender, THookInfo&) {
        if (!held.exchange(true))
            sender->PauseTasks();
    };
    // The main window comes forward (another program gave it the focus), then a second start.
    auto buryThenSecondStart = [] {
        Form1->activateWindow();
        QTest::qWait(20);
        Form1->ActivateFromSecondCopy();
        QTest::qWait(20);
        return QApplication::activeWindow();
    };
    int stage = 0;
    QWidget* overDialog = nullptr;
    QWidget* overBox = nullptr;
    QWidget* box = nullptr;
    QWidget* atEnd = nullptr;
    ASSERT_TRUE(p.run([&] {
        if (stage == 0 && held) {
            stage = 1;
            overDialog = buryThenSecondStart();
            QMessageBox question(QMessageBox::Question, "Zandoval", "Stop?", QMessageBox::Ok, Form_Convert);
            question.setWindowModality(Qt::ApplicationModal);
            question.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&question));
            box = &question;
            overBox = buryThenSecondStart();
            EXPECT_EQ(QApplication::activeModalWidget(), &question);
            question.close();
            Form1->activateWindow();  // buried again, until the run ends
            QTest::qWait(20);
            Form1->FFVCL->ResumeTasks();
            return false;
        }
        if (stage == 1 && Form_Convert->Button_SP->text() == "Finish") {
            QTest::qWait(20);
            atEnd = QApplication::activeWindow();
            return true;
        }
        return false;
    }));
    EXPECT_EQ(overDialog, Form_Convert);
    EXPECT_EQ(overBox, box);
    EXPECT_EQ(atEnd, Form_Convert);
}

}  // namespace

TEST(ConversionRun, TwoTasksConvertAndTheirRowsBecomeDone)
{
    RunProgram p;
    ASSERT_TRUE(p.created);
    TaskRow* a = p.addRow(copyClip(p, "first.mp4"));
    TaskRow* b = p.addRow(copyClip(p, "second.avi.mp4"));

    // Every state each row shows, in order.
    std::map<const TaskRow*, std::vector<std::string>> states;
    QObject::connect(Form1->Tasks(), &QAbstractItemModel::dataChanged, Form1,
                     [&](const QModelIndex& index) {
                         const TaskRow* row = Form1->Tasks()->RowOf(index);
                         auto& seen = states[row];
                         if (seen.empty() || seen.back() != RowStateText(row->data.State))
                             seen.push_back(RowStateText(row->data.State));
                     });
    ASSERT_TRUE(p.run([&] {
        // While the dialog is up the main window takes no input; the dialog does.
        EXPECT_FALSE(Form1->isEnabled());
        EXPECT_TRUE(Form_Convert->isEnabled());
        return true;
    }));

    EXPECT_TRUE(p.messages.boxes.empty());
    EXPECT_EQ(a->data.State, TRowState::Done);
    EXPECT_EQ(b->data.State, TRowState::Done);
    for (const TaskRow* row : {a, b})
        EXPECT_EQ(states[row], (std::vector<std::string>{"Ready", "Converting", "Done"}))
            << row->data.FileName;
    EXPECT_EQ(p.outputs(), (std::vector<std::string>{"first_(new).mp4", "second.avi_(new).mp4"}));
    for (const std::string& name : p.outputs()) {
        const rtest::Probed out = rtest::probe(p.outputDir + "/" + name);
        ASSERT_TRUE(out.ok) << name;
        EXPECT_EQ(out.width, 160);
        EXPECT_EQ(out.height, 120);
        EXPECT_TRUE(out.audio);
        EXPECT_NEAR(static_cast<double>(out.duration), 1e6, 1.5e5) << name;
    }
    // The finish display, then the close.
    EXPECT_EQ(Form_Convert->Main_Gauge->value(), 100);
    EXPECT_EQ(Form_Convert->GaugeText(Form_Convert->Main_Gauge), "100 %");
    EXPECT_EQ(Form_Convert->Button_SP->text(), "Finish");
    EXPECT_FALSE(Form_Convert->Button_cancel->isEnabled());
    EXPECT_FALSE(Form_Convert->isVisible());
    EXPECT_TRUE(Form1->isEnabled());
    EXPECT_EQ(Form1->FFVCL->Tag, 0);
    EXPECT_EQ(Form1->TrayImage, 10);
    EXPECT_EQ(Form1->TrayIcon1->toolTip(), "100 % Processed");
    EXPECT_FALSE(Form1->Pause1->isEnabled());
    EXPECT_EQ(Form1->FFVCL->TaskCount(), 0);

    // Everything is done: a second start has no jobs and shows no dialog.
    EXPECT_FALSE(p.run());
    EXPECT_EQ(p.outputs().size(), 2u);
}

TEST(ConversionRun, StoppingMidRunKeepsDoneRowsAndLeavesNoStoppedOutput)
{
    RunProgram p;
    ASSERT_TRUE(p.created);
    TaskRow* a = p.addRow(copyClip(p, "a.mp4"));
    // Long enough that the stop meets it with most of its source still unread.
    ztest::ClipSpec tenSeconds;
    tenSeconds.seconds = 10;
    fs::copy_file(ztest::sharedClip("ten-seconds.mp4", tenSeconds), p.dir + "b.mp4");
    TaskRow* b = p.addRow(p.dir + "b.mp4");
    TaskRow* c = p.addRow(copyClip(p, "c.mp4"));
    // The second task gets the frame hook, which holds the run still in the middle of it.
    b->data.EffectOn = true;
    std::atomic<bool> held{false};
    Form1->FFVCL->OnCustomHook = [&](TFFmpegVCL* sender, THookInfo& info) {
        if (info.TaskIndex == 1 && !held.exchange(true))
            sender->PauseTasks();
        Form1->Run->CustomHook(sender, info);
    };
    p.messages.answer = true;
    bool cancelled = false;
    ASSERT_TRUE(p.run([&] {
        if (!held || cancelled)
            return false;
        cancelled = true;
        Form_Convert->Button_cancel->click();  // asks, is answered OK, stops and closes
        return true;
    }));
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(p.messages.count(kStopQuestion), 1);
    EXPECT_EQ(a->data.State, TRowState::Done);
    EXPECT_EQ(b->data.State, TRowState::Ready);
    EXPECT_EQ(c->data.State, TRowState::Ready);
    // The stopped task leaves no file that looks finished, as a failed one; the task never
    // reached leaves nothing either.
    EXPECT_EQ(p.outputs(), (std::vector<std::string>{"a_(new).mp4"}));
    EXPECT_FALSE(Form_Convert->InModalShow());
    EXPECT_TRUE(Form1->isEnabled());
    EXPECT_EQ(Form1->FFVCL->Tag, 0);
    EXPECT_FALSE(Form1->FFVCL->IsRunning());
    EXPECT_FALSE(Form1->Run->Book().FinalPass);

    // A new start converts only the rest.
    Form1->FFVCL->OnCustomHook = [](TFFmpegVCL* s, THookInfo& i) { Form1->Run->CustomHook(s, i); };
    ASSERT_TRUE(p.run());
    EXPECT_EQ(b->data.State, TRowState::Done);
    EXPECT_EQ(c->data.State, TRowState::Done);
    // Exactly one whole output per task, under its first name.
    EXPECT_EQ(p.outputs(), (std::vector<std::string>{"a_(new).mp4", "b_(new).mp4", "c_(new).mp4"}));
    for (const char* name : {"a_(new).mp4", "b_(new).mp4", "c_(new).mp4"}) {
        const rtest::Probed out = rtest::probe(p.outputDir + "/" + name);
        EXPECT_TRUE(out.ok) << name;
        EXPECT_NEAR(static_cast<double>(out.duration) / 1e6, name[0] == 'b' ? 10.0 : 1.0, 0.1) << name;
    }
}

TEST(ConversionRun, AnsweringCancelToTheStopQuestionLeavesThePausedRunPaused)
{
    RunProgram p;
    ASSERT_TRUE(p.created);
    TaskRow* a = p.addRow(copyClip(p, "a.mp4"));
    a->data.EffectOn = true;
    // The frame hook holds the run still at its first frame, so the pause meets a running task.
    std::atomic<bool> held{false};
    Form1->FFVCL->OnCustomHook = [&](TFFmpegVCL* sender, THookInfo&) {
        if (!held.exchange(true))
            sender->PauseTasks();
    };
    int stage = 0;
    ASSERT_TRUE(p.run([&] {
        if (stage == 0 && held) {
            EXPECT_EQ(Form_Convert->Button_SP->text(), "Pause");
            Form_Convert->Button_SP->click();  // pause
            EXPECT_EQ(Form_Convert->Button_SP->text(), "Resume");
            EXPECT_EQ(Form1->Pause1->text(), "Resume");
            EXPECT_FALSE(Form_Convert->Timer1->isActive());
            EXPECT_TRUE(Form1->FFVCL->IsPaused());
            p.messages.answer = false;
            Form_Convert->Button_cancel->click();
            EXPECT_TRUE(Form_Convert->isVisible());
            EXPECT_EQ(Form_Convert->Button_SP->text(), "Resume");
            stage = 1;
            return false;
        }
        if (stage == 1) {
            // The tray's item resumes the same run.
            Form1->Pause1Click();
            EXPECT_EQ(Form_Convert->Button_SP->text(), "Pause");
            EXPECT_EQ(Form1->Pause1->text(), "Pause");
            EXPECT_TRUE(Form_Convert->Timer1->isActive());
            EXPECT_FALSE(Form1->FFVCL->IsPaused());
            stage = 2;
            return true;
        }
        return stage == 2;
    }));
    EXPECT_EQ(p.messages.count(kStopQuestion), 1);
    EXPECT_EQ(a->data.State, TRowState::Done);
}

TEST(ConversionRun, AFailingTaskShowsTheMessageOnceAndTheNextConverts)
{
    RunProgram p;
    ASSERT_TRUE(p.created);
    const std::string doomed = copyClip(p, "doomed.mp4");
    TaskRow* a = p.addRow(doomed);
    TaskRow* b = p.addRow(copyClip(p, "fine.mp4"));

    // Once its job has been added, the first source turns to junk.
    {
        rtest::SpoilWhenShown spoiler(doomed);
        ASSERT_TRUE(p.run());
    }

    EXPECT_EQ(p.messages.count(kTaskFailed), 1);
    EXPECT_EQ(p.messages.boxes.size(), 1u);
    EXPECT_EQ(a->data.State, TRowState::Ready);
    EXPECT_EQ(b->data.State, TRowState::Done);
    // The failed task leaves no file that looks finished.
    EXPECT_EQ(p.outputs(), (std::vector<std::string>{"fine_(new).mp4"}));
    EXPECT_TRUE(rtest::probe(p.outputDir + "/fine_(new).mp4").ok);
}

TEST(ConversionRun, AnAbortedStartLeavesNoEmptyOutputs)
{
    RunProgram p;
    ASSERT_TRUE(p.created);
    TaskRow* a = p.addRow(copyClip(p, "good.mp4"));
    TaskRow* b = p.addRow(copyClip(p, "bad.mp4"));
    ztest::writeFile(b->data.FilePath, "not a video at all");

    EXPECT_FALSE(p.run());
    EXPECT_EQ(p.messages.count(kErrorID01), 1);
    EXPECT_EQ(p.messages.boxes.size(), 1u);
    EXPECT_TRUE(p.outputs().empty());
    EXPECT_EQ(Form1->FFVCL->TaskCount(), 0);
    EXPECT_TRUE(Form1->Run->Queue().Jobs.empty());
    EXPECT_EQ(a->data.State, TRowState::Ready);
    EXPECT_EQ(b->data.State, TRowState::Ready);
    EXPECT_TRUE(Form1->isEnabled());
}

TEST(ConversionRun, TheStartErrorNamesTheFileAndTheReason)
{
    RunProgram p;
    ASSERT_TRUE(p.created);
    p.addRow(copyClip(p, "here.mp4"));
    TaskRow* gone = p.addRow(copyClip(p, "gone.mp4"));
    std::filesystem::remove(gone->data.FilePath);

    EXPECT_FALSE(p.run());
    EXPECT_EQ(p.messages.count(kErrorID01), 1);
    // The box keeps its text; its details say which file and why.
    EXPECT_EQ(SkinMessage::LastDetails().toStdString(), gone->data.FilePath + ": No such file or directory");
    EXPECT_TRUE(p.outputs().empty());
}

TEST(ConversionRun, AMissingTextureWarnsBeforeAnyOutputExists)
{
    RunProgram p(/*withTexture=*/false);
    ASSERT_TRUE(p.created);
    TaskRow* a = p.addRow(copyClip(p, "clip.mp4"));
    EXPECT_FALSE(p.run());
    ASSERT_EQ(p.messages.boxes.size(), 1u);
    EXPECT_EQ(p.messages.boxes[0].text, "Can not find required files, please reinstall!");
    EXPECT_TRUE(p.outputs().empty());
    EXPECT_EQ(Form1->FFVCL->TaskCount(), 0);
    EXPECT_EQ(a->data.State, TRowState::Ready);

    // An unreadable texture is refused the same way.
    ztest::writeFile(p.dir + "data/oldfilm.dat", "junk");
    EXPECT_FALSE(p.run());
    EXPECT_EQ(p.messages.boxes.size(), 2u);
    EXPECT_TRUE(p.outputs().empty());
}

TEST(ConversionRun, UncheckedAndProfileLessRowsAreLeftOut)
{
    RunProgram p;
    ASSERT_TRUE(p.created);
    TaskRow* a = p.addRow(copyClip(p, "checked.mp4"));
    TaskRow* b = p.addRow(copyClip(p, "unchecked.mp4"));
    Form1->Tasks()->SetCheckState(b, CheckState::Unchecked);
    TaskRow* c = p.addRow(copyClip(p, "noprofile.mp4"));
    c->data.ProfileName = "---";
    c->data.State = TRowState::NoProfile;
    ASSERT_TRUE(p.run());
    EXPECT_EQ(a->data.State, TRowState::Done);
    EXPECT_EQ(b->data.State, TRowState::Ready);
    EXPECT_EQ(c->data.State, TRowState::NoProfile);
    EXPECT_EQ(p.outputs(), (std::vector<std::string>{"checked_(new).mp4"}));
}

TEST(ConversionRun, EachTaskGetsTheEffectsOfItsOwnRow)
{
    RunProgram p;
    ASSERT_TRUE(p.created);
    auto withEffects = [](TaskRow* row) {
        row->data.EffectOn = true;
        row->data.EffectWholeFrame = true;
        return row;
    };
    // A row left out of the run, so that task numbers and row numbers differ.
    TaskRow* skipped = withEffects(p.addRow(copyClip(p, "skipped.mp4")));
    skipped->data.Brightness = 255;
    Form1->Tasks()->SetCheckState(skipped, CheckState::Unchecked);
    TaskRow* dark = withEffects(p.addRow(copyClip(p, "dark.mp4")));
    dark->data.Brightness = -255;
    TaskRow* plain = p.addRow(copyClip(p, "plain.mp4"));
    plain->data.Brightness = -255;  // levels without EffectOn are not applied
    TaskRow* light = withEffects(p.addRow(copyClip(p, "light.mp4")));
    light->data.Brightness = 255;
    TaskRow* film = withEffects(p.addRow(copyClip(p, "film.mp4")));
    film->data.OldFilm = 20;  // reads the texture through a probe of its own job
    ASSERT_TRUE(p.run());

    for (const TaskRow* row : {dark, plain, light, film})
        EXPECT_EQ(row->data.State, TRowState::Done) << row->data.FileName;
    EXPECT_TRUE(p.messages.boxes.empty());
    const double source = rtest::firstPictureLevel(rtest::clip("source.mp4"));
    EXPECT_LT(rtest::firstPictureLevel(p.outputDir + "/dark_(new).mp4"), 20);
    EXPECT_NEAR(rtest::firstPictureLevel(p.outputDir + "/plain_(new).mp4"), source, 10);
    EXPECT_GT(rtest::firstPictureLevel(p.outputDir + "/light_(new).mp4"), 235);
    EXPECT_TRUE(rtest::probe(p.outputDir + "/film_(new).mp4").ok);
    // The hook worked on its own copy: the list's records keep their region as they were.
    EXPECT_EQ(dark->data.EffectRight, 0);
}

TEST(ConversionRun, PreferencesGiveThePriorityAndTheClipMode)
{
    RunProgram p;
    ASSERT_TRUE(p.created);
    TaskRow* a = p.addRow(copyClip(p, "clipped.mp4"));
    a->data.ClipOn = true;
    a->data.ClipStart = 200000;
    a->data.ClipEnd = 600000;
    Form_Preferences->grpPriorityItems->button(1)->setChecked(true);  // "Lowest"
    Form_Preferences->Clip_2->setChecked(true);                       // "Speed"
    ASSERT_TRUE(p.run());
    EXPECT_EQ(Form1->FFVCL->ThreadPriority, TThreadPriority::Lowest);
    EXPECT_EQ(a->data.State, TRowState::Done);
    const rtest::Probed out = rtest::probe(p.outputDir + "/clipped_(new).mp4");
    ASSERT_TRUE(out.ok);
    EXPECT_NEAR(static_cast<double>(out.duration), 400000, 80000);
}

TEST(ConversionRun, StoppingBeforeTheJoinDeletesTheMergePieces)
{
    RunProgram p;
    ASSERT_TRUE(p.created);
    // A merge row of two members, as the merge dialog makes it.
    TaskRow* first = p.addRow(copyClip(p, "m1.mp4"));
    TaskRow* second = p.addRow(copyClip(p, "m2.mp4"));
    TTree merge = first->data;
    merge.ID = Form1->NextTaskID++;
    merge.IsMerge = true;
    merge.FilePath = merge.FileName = merge.OutputName = "Merged Item 1";
    TTree m1 = first->data, m2 = second->data;
    Form1->Tasks()->RemoveRow(first);
    Form1->Tasks()->RemoveRow(second);
    TaskRow* row = Form1->Tasks()->AddChild(nullptr, merge, true);
    Form1->Tasks()->AddChild(row, m1, false);
    Form1->Tasks()->AddChild(row, m2, false);

    const std::string pieces = p.dir + "Merge";
    bool piecesSeen = false;
    p.messages.answer = true;
    ASSERT_TRUE(p.run([&] {
        // The first pass is over: both pieces are written and the row waits for its join.
        if (Form1->FFVCL->IsRunning() || row->data.State != TRowState::Waiting)
            return false;
        piecesSeen = std::count_if(fs::directory_iterator(pieces), fs::directory_iterator(), [](const auto& e) {
                         return e.path().filename().string().front() != '.';  // the converter's own notes
                     }) == 2;
        EXPECT_EQ(Form1->Run->Book().PieceFiles.size(), 2u);
        Form_Convert->Button_cancel->click();
        return true;
    }));
    EXPECT_TRUE(piecesSeen);
    EXPECT_EQ(p.messages.count(kStopQuestion), 1);
    EXPECT_EQ(fs::directory_iterator(pieces), fs::directory_iterator());
    EXPECT_TRUE(p.outputs().empty());
    EXPECT_EQ(row->data.State, TRowState::Ready);
    EXPECT_TRUE(Form1->Run->Book().PieceFiles.empty());
    EXPECT_FALSE(Form1->Run->Book().FinalPass);
}
