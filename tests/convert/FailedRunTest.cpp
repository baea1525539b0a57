// How a run from the real main window ends when its jobs fail or the user thinks of stopping
// it: the reason is told once, in the box itself; the end says how many tasks failed; nothing
// stands under an output's name that is not a whole output; the jobs wait while the stop
// question is open; and a row converted just before the process was killed is not converted
// again by the next start.
#include "RunFixture.h"

#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "controls/ui/MessageBox.h"
#include "convert/ConversionRun.h"
#include "convert/ui/Form_Convert.h"
#include "media/FFmpegVCL.h"
#include "support/Fixtures.h"
#include "tasks/TaskListKeeper.h"
#include "tasks/TaskModel.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

namespace fs = std::filesystem;
using rtest::kStopQuestion;
using rtest::kTaskFailed;

namespace {

// The names in `dir`, with the hidden ones or without.
std::vector<std::string> namesIn(const std::string& dir, bool hidden)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (hidden || name[0] != '.')
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

using Names = std::vector<std::string>;

// While it lives, no file this process writes may grow past `bytes`: writes beyond fail (with
// "File too large", the signal that would end the process being ignored), as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*previous_)(int) = SIG_DFL;
};

std::string copySource(const std::string& dir, const std::string& name, const std::string& clip)
{
    const std::string path = dir + name;
    fs::copy_file(clip, path);
    return path;
}

}  // namespace

// Two jobs on a full disk: one box with the file and the reason, the end of the run counts both
// failures, nothing is left behind; with room again, a second run in the same window converts
// both.
TEST(FailedRun, AFullDiskIsToldOnceWithItsReasonAndTheEndCountsTheFailures)
{
    rtest::RunProgram p;
    ASSERT_TRUE(p.created);
    const std::string clip = rtest::clip("three.mp4", 3);
    std::vector<TaskRow*> rows;
    for (const char* name : {"six_1.mp4", "six_2.mp4"})
        rows.push_back(p.addRow(copySource(p.dir, name, clip)));

    QString endLine;
    {
        FileSizeLimit full(32 * 1024);
        ASSERT_TRUE(p.run([&] {
            if (Form_Convert->Button_SP->text() != "Finish")
                return false;
            endLine = Form_Convert->Label1->text();
            return true;
        }));
    }
    EXPECT_EQ(p.messages.count(kTaskFailed), 1) << "once for the run, not once a job";
    const std::string details = SkinMessage::LastDetails().toStdString();
    EXPECT_NE(details.find(p.outputDir + "/six_"), std::string::npos) << details;
    EXPECT_NE(details.find("File too large"), std::string::npos) << details;
    EXPECT_EQ(endLine, "0 tasks converted, 2 failed.");
    EXPECT_EQ(namesIn(p.outputDir, true), Names{});

    p.messages.boxes.clear();
    ASSERT_TRUE(p.run());
    EXPECT_TRUE(p.messages.boxes.empty());
    EXPECT_EQ(namesIn(p.outputDir, true), (Names{"six_1_(new).mp4", "six_2_(new).mp4"}));
    for (TaskRow* row : rows)
        EXPECT_EQ(row->data.State, TRowState::Done);
}

// A saved clip that starts after the file ends: the job fails with its reason and leaves no file.
TEST(FailedRun, AClipPastTheEndLeavesNoFileAndSaysWhy)
{
    rtest::RunProgram p;
    ASSERT_TRUE(p.created);
    const std::string source = copySource(p.dir, "clipsrc.mp4", rtest::clip("source.mp4"));
    TaskRow* row = p.addRow(source);
    row->data.ClipOn = true;
    row->data.ClipStart = 2'000'000;
    row->data.ClipEnd = 3'000'000;
    Form1->Tasks()->RowChanged(row);

    ASSERT_TRUE(p.run());
    EXPECT_EQ(p.messages.count(kTaskFailed), 1);
    const std::string details = SkinMessage::LastDetails().toStdString();
    EXPECT_NE(details.find(source), std::string::npos) << details;
    EXPECT_EQ(namesIn(p.outputDir, true), Names{});
    EXPECT_EQ(row->data.State, TRowState::Ready);
}

// An output folder no file can be made in: the real box keeps its first line and shows the
// file and the reason in itself, each piece of it within the box's width.
TEST(FailedRun, AFolderThatCannotBeWrittenIsNamedWithItsReasonInTheBox)
{
    rtest::RunProgram p;
    ASSERT_TRUE(p.created);
    p.addRow(copySource(p.dir, "holiday.mp4", rtest::clip("source.mp4")));
    Form1->video_name1->setText("/sys");  // a folder where even the superuser makes no file

    QString first;
    QStringList shown;
    bool fits = true;
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        look.stop();
        first = box->text();
        for (QLabel* label : box->findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            shown << label->text();
            for (const QString& word : label->text().split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
                fits = fits && label->fontMetrics().horizontalAdvance(word) <= label->contentsRect().width();
        }
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    look.start();
    const SkinMessage::Hook recorded = SkinMessage::setHook({});  // the real box this time
    Form1->SorbButton_RUNClick();
    SkinMessage::setHook(recorded);

    EXPECT_EQ(first.trimmed(), "Error ID=01");
    EXPECT_TRUE(shown.join('\n').contains("/sys/holiday_(new).mp4: Permission denied")) << shown.join('|').toStdString();
    EXPECT_TRUE(fits) << shown.join('|').toStdString();
    EXPECT_FALSE(Form_Convert->isVisible());
}

// While "Are you sure to stop converting?" is open the jobs wait; No lets them go on to the end.
TEST(StopQuestion, TheJobsWaitForTheAnswer)
{
    rtest::RunProgram p;
    ASSERT_TRUE(p.created);
    TaskRow* row = p.addRow(copySource(p.dir, "long.mp4", rtest::clip("ten.mp4", 10)));

    bool pausedWhileAsked = false;
    p.messages.onQuestion = [&](const QString&) {
        pausedWhileAsked = Form1->FFVCL->IsPaused();
        return false;
    };
    bool pausedAfter = true;
    ASSERT_TRUE(p.run([&] {
        if (Form_Convert->Button_SP->text() != "Pause" || !Form1->FFVCL->IsRunning())
            return false;
        QTest::mouseClick(Form_Convert->Button_cancel, Qt::LeftButton);
        pausedAfter = Form1->FFVCL->IsPaused();
        return true;
    }));
    EXPECT_EQ(p.messages.count(kStopQuestion), 1);
    EXPECT_TRUE(pausedWhileAsked);
    EXPECT_FALSE(pausedAfter);
    EXPECT_EQ(row->data.State, TRowState::Done);
    EXPECT_EQ(namesIn(p.outputDir, true), Names{"long_(new).mp4"});
}

// Two jobs of one source: while they wait or convert, no name in the output folder looks like a
// finished output, and the two never take the same name.
TEST(FailedRun, NoOutputNameStandsBeforeItsOutputIsWhole)
{
    rtest::RunProgram p;
    ASSERT_TRUE(p.created);
    const std::string source = copySource(p.dir, "twice.mp4", rtest::clip("source.mp4"));
    p.addRow(source);
    p.addRow(source);
    Names seen{"not looked"};
    ASSERT_TRUE(p.run([&] {
        if (!Form1->FFVCL->IsRunning())
            return false;
        seen = namesIn(p.outputDir, false);
        return true;
    }));
    EXPECT_EQ(seen, Names{});
    EXPECT_EQ(namesIn(p.outputDir, true), (Names{"twice_(new).mp4", "twice_(new_1).mp4"}));
}

// The process is killed after a job's output took its name and before "Done" reached the disk:
// the list as it was then on the disk brings the row back done, and nothing converts twice.
TEST(FailedRun, ARowConvertedJustBeforeAKillIsNotConvertedAgain)
{
    QTemporaryDir work;
    const std::string dir = work.path().toStdString() + "/";
    const std::string source = copySource(dir, "s06.mp4", rtest::clip("source.mp4"));
    const std::string out = dir + "out";
    fs::create_directory(out);

    std::string kept;
    {
        rtest::RunProgram p;
        ASSERT_TRUE(p.created);
        Form1->video_name1->setText(QString::fromStdString(out));
        p.addRow(source);
        const std::string list = p.dir + "Tasks.json";
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->TaskKeeper->Pending() && fs::exists(list), 20000);
        // As the job starts, the list on the disk is what a kill between the output's rename
        // and the next save leaves: "Done" is saved only after the job ends.
        const auto c = QObject::connect(Form1->Run.get(), &ConversionRun::taskStarted, [&] {
            if (kept.empty())
                kept = ztest::readFile(list);
        });
        ASSERT_TRUE(p.run());
        QObject::disconnect(c);
        ASSERT_EQ(namesIn(out, true), Names{"s06_(new).mp4"});
        ASSERT_FALSE(kept.empty());
    }

    rtest::RunProgram again(true, [&](const std::string& folder) { ztest::writeFile(folder + "Tasks.json", kept); });
    ASSERT_TRUE(again.created);
    Form1->video_name1->setText(QString::fromStdString(out));
    ASSERT_EQ(Form1->Tasks()->TopLevelCount(), 1);
    const TaskRow* row = Form1->Tasks()->TopLevel(0);
    EXPECT_EQ(row->data.State, TRowState::Done);
    EXPECT_EQ(row->data.OutputFile, out + "/s06_(new).mp4");
    again.run();
    EXPECT_EQ(namesIn(out, true), Names{"s06_(new).mp4"});
}
