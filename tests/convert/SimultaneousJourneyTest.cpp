// Batches converted several files at once, started from the real main window with the
// "Simultaneous conversions" preference as a user sets it: the same outputs as one at a time,
// a line in the progress dialog for each running job, a stop that leaves nothing half-written,
// and a failing file that leaves the others to finish.

#include "RunFixture.h"

#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "convert/ConversionRun.h"
#include "convert/ui/Form_Convert.h"
#include "media/AVProbe.h"
#include "media/FFmpegVCL.h"
#include "settings/Preferences.h"
#include "settings/SetupIni.h"
#include "settings/ui/Form_Preferences.h"
#include "support/Fixtures.h"
#include "support/LayoutCheck.h"
#include "support/SkinnedApplication.h"
#include "tasks/TaskModel.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>

namespace fs = std::filesystem;
using rtest::RunProgram;
using rtest::kStopQuestion;
using rtest::kTaskFailed;

namespace {


// Several at once needs a machine with several processor cores.
struct SimultaneousJourney : ::testing::Test {
    void SetUp() override
    {
        if (SetupIni::SimultaneousMax() < 2)
            GTEST_SKIP() << "one processor core: one conversion at a time only";
    }
};

// "File" -> "Preferences...", the count typed into "Simultaneous conversions:" key by key, OK.
void chooseSimultaneous(int count)
{
    bool typed = false;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() != Form_Preferences)
            return;
        poll.stop();
        QApplication::processEvents();
        QSpinBox* box = Form_Preferences->Edit_Simultaneous;
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QString::number(count));
        typed = true;
        QTest::mouseClick(Form_Preferences->Button_OK, Qt::LeftButton);
    });
    poll.start();
    Form1->N5671Click();
    ASSERT_TRUE(typed);
    EXPECT_EQ(Form1->Prefs().Simultaneous(), count);
}

// The file rows of `sources`, each with the small MPEG-4 profile.
std::vector<TaskRow*> addRows(RunProgram& p, const std::vector<std::string>& sources)
{
    std::vector<TaskRow*> rows;
    for (const std::string& s : sources)
        rows.push_back(p.addRow(s));
    return rows;
}

struct Whole {
    int64_t duration = -1;  // microseconds
    int frames = 0;
    bool operator==(const Whole&) const = default;
};

Whole measure(const std::string& path)
{
    Whole w;
    TAVProbe p;
    TFileStreamInfo info;
    if (!p.OpenMedia(path) || !p.GetFileInfo(info))
        return w;
    w.duration = info.Duration;
    while (p.DecodeNextFrame())
        ++w.frames;
    return w;
}

// Holds the jobs of the rows marked for it at their first picture until two of them have
// reached theirs: both jobs are under way (each reports its start before its first picture).
// Then either the whole run is paused behind the dialog's back, so that neither can end before
// the test resumes or stops the run, or each job stays held until the test releases it.
class TwoJobsHeld {
public:
    enum class Then { PauseTheRun, HoldEach };
    TwoJobsHeld(const std::vector<TaskRow*>& rows, Then then) : then_(then)
    {
        for (TaskRow* row : rows)
            row->data.EffectOn = true;
        Form1->FFVCL->OnCustomHook = [this](TFFmpegVCL* sender, THookInfo& info) { arrive(*sender, info.TaskIndex); };
    }
    ~TwoJobsHeld()
    {
        {
            std::lock_guard lock(mutex_);
            released_ = seen_;
        }
        changed_.notify_all();
        ConversionRun* run = Form1->Run.get();
        Form1->FFVCL->OnCustomHook = [run](TFFmpegVCL* s, THookInfo& i) { run->CustomHook(s, i); };
    }
    TwoJobsHeld(const TwoJobsHeld&) = delete;
    TwoJobsHeld& operator=(const TwoJobsHeld&) = delete;

    bool Held() const
    {
        std::lock_guard lock(mutex_);
        return seen_.size() >= 2;
    }
    void Release(int task)
    {
        {
            std::lock_guard lock(mutex_);
            released_.insert(task);
        }
        changed_.notify_all();
    }

private:
    void arrive(TFFmpegVCL& converter, int task)
    {
        std::unique_lock lock(mutex_);
        if (!seen_.insert(task).second || seen_.size() > 2)
            return;
        changed_.notify_all();
        if (then_ == Then::PauseTheRun && seen_.size() == 2) {
            converter.PauseTasks();
            return;
        }
        // Guards against a hang only: the second job starts with the first, and the test
        // releases what it holds.
        changed_.wait_for(lock, std::chrono::seconds(60), [this] { return seen_.size() >= 2; });
        if (then_ == Then::HoldEach)
            changed_.wait_for(lock, std::chrono::seconds(60), [this, task] { return released_.count(task) > 0; });
    }

    const Then then_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::set<int> seen_, released_;
};

std::string outputName(const std::string& source, const std::string& suffix)
{
    return fs::path(source).stem().string() + suffix + ".mp4";
}

std::vector<std::string> fourSources()
{
    std::vector<std::string> sources;
    ztest::ClipSpec shape;
    for (const auto& [name, seconds, width] : {std::tuple{"one-a.mp4", 1.0, 160}, std::tuple{"two-b.mkv", 2.0, 176},
                                               std::tuple{"one-c.mov", 1.0, 200}, std::tuple{"three-d.mp4", 3.0, 160}}) {
        shape.seconds = seconds;
        shape.width = width;
        sources.push_back(ztest::sharedClip(std::string("simultaneous/") + name, shape));
    }
    return sources;
}

}  // namespace

// The same four files one at a time, then two at a time twice in the same process: the same
// outputs under the same names, as long and with as many pictures.
TEST_F(SimultaneousJourney, FourFilesTwoAtOnceGiveWhatOneAtATimeGivesAndRunAgain)
{
    const std::vector<std::string> sources = fourSources();
    RunProgram p;
    ASSERT_TRUE(p.created);
    const char* suffixes[] = {"_(new)", "_(new_1)", "_(new_2)"};
    const int counts[] = {1, 2, 2};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1) + ", " + std::to_string(counts[round]) + " at once");
        chooseSimultaneous(counts[round]);
        const std::vector<TaskRow*> rows = addRows(p, sources);
        ASSERT_TRUE(p.run());
        EXPECT_EQ(Form1->Run->Simultaneous(), counts[round]);
        EXPECT_TRUE(p.messages.boxes.empty()) << p.messages.boxes.front().text.toStdString();
        for (size_t i = 0; i < sources.size(); ++i) {
            EXPECT_EQ(rows[i]->data.State, TRowState::Done) << sources[i];
            const Whole made = measure(p.outputDir + "/" + outputName(sources[i], suffixes[round]));
            const Whole first = measure(p.outputDir + "/" + outputName(sources[i], suffixes[0]));
            EXPECT_GT(made.frames, 0) << sources[i];
            EXPECT_EQ(made, first) << sources[i] << ": " << made.duration << " us, " << made.frames << " pictures";
        }
    }
    // Nothing but the outputs: no partial files.
    EXPECT_EQ(p.outputs().size(), 3 * sources.size());
}

// Two jobs converting: a line each under the gauges with its number, its output's name and its
// progress, nothing cut (a name too long for its line loses its middle); both rows
// "Converting"; the dialog's Pause and Resume act on both. One at a time afterwards, the dialog
// is as it always was.
TEST_F(SimultaneousJourney, TwoRunningJobsShowALineEachAndPauseAndResumeActOnBoth)
{
    std::vector<std::string> sources = fourSources();
    RunProgram p;
    ASSERT_TRUE(p.created);
    const std::string longName = p.dir + "Holiday at the lake with the whole family, the dog and grandmother, summer "
                                         "of the long drought, second day.mp4";
    fs::copy_file(sources[1], longName);
    sources[1] = longName;
    ztest::SkinnedApplication skin;
    TForm_Convert* d = Form_Convert;
    chooseSimultaneous(2);
    std::vector<TaskRow*> rows = addRows(p, sources);
    bool looked = false;
    {
        TwoJobsHeld held({rows[0], rows[1]}, TwoJobsHeld::Then::PauseTheRun);
        ASSERT_TRUE(p.run([&] {
            if (!held.Held() || d->RunningTaskTexts().size() < 2)
                return false;
            looked = true;
            EXPECT_EQ(d->TaskLines.size(), 2u);
            EXPECT_GT(d->height(), 262);
            QStringList names, tips;
            for (const TTaskLine& line : d->TaskLines) {
                EXPECT_TRUE(line.Name->isVisible());
                EXPECT_TRUE(line.Bar->isVisible());
                names << line.Name->text();
                tips << line.Name->toolTip();
            }
            names.sort();
            tips.sort();
            const QString first = "[1/4] " + QString::fromStdString(outputName(sources[0], "_(new)"));
            const QString second = "[2/4] " + QString::fromStdString(outputName(sources[1], "_(new)"));
            EXPECT_EQ(tips, QStringList({first, second}));
            names.resize(2);
            EXPECT_EQ(names[0], first);
            EXPECT_TRUE(names[1].startsWith("[2/4] Holiday at the lake")) << names[1].toStdString();
            EXPECT_TRUE(names[1].endsWith("second day_(new).mp4")) << names[1].toStdString();
            EXPECT_TRUE(names[1].contains(QChar(0x2026))) << names[1].toStdString();
            for (const std::string& fault : ztest::LayoutFaults(d))
                ADD_FAILURE() << fault;
            QDir().mkpath(QString::fromStdString(ztest::artifactsDir() + "/layout"));
            d->grab().save(QString::fromStdString(ztest::artifactsDir() + "/layout/progress-two-jobs.png"), "PNG");
            EXPECT_EQ(rows[0]->data.State, TRowState::Converting);
            EXPECT_EQ(rows[1]->data.State, TRowState::Converting);
            EXPECT_EQ(rows[2]->data.State, TRowState::Ready);
            EXPECT_EQ(rows[3]->data.State, TRowState::Ready);
            // The run was held behind the dialog: its Pause, then Resume, go to the whole run.
            d->Button_SP->click();
            EXPECT_EQ(d->Button_SP->text(), "Resume");
            EXPECT_TRUE(Form1->FFVCL->IsPaused());
            d->Button_SP->click();
            EXPECT_EQ(d->Button_SP->text(), "Pause");
            EXPECT_FALSE(Form1->FFVCL->IsPaused());
            return true;
        }));
    }
    EXPECT_TRUE(looked);
    EXPECT_TRUE(d->RunningTaskTexts().isEmpty()) << "every line went with its job";
    for (TaskRow* row : rows)
        EXPECT_EQ(row->data.State, TRowState::Done);
    EXPECT_EQ(p.outputs().size(), 4u);
    EXPECT_TRUE(p.messages.boxes.empty());

    // One at a time: no lines, the dialog as it always was.
    chooseSimultaneous(1);
    rows = addRows(p, {sources[0], sources[1]});
    bool plain = false;
    ASSERT_TRUE(p.run([&] {
        plain = d->TaskLines.empty() && d->size() == QSize(640, 262);
        return true;
    }));
    EXPECT_TRUE(plain);
    EXPECT_EQ(rows[1]->data.State, TRowState::Done);
}

// The gauge of the current job and the preview follow the job that started last: an earlier
// job that ends beside it leaves them to that job.
TEST_F(SimultaneousJourney, AnEarlierJobEndingLeavesTheCurrentGaugeToTheLatestJob)
{
    const std::vector<std::string> sources = fourSources();
    RunProgram p;
    ASSERT_TRUE(p.created);
    TForm_Convert* d = Form_Convert;
    chooseSimultaneous(2);
    const std::vector<TaskRow*> rows = addRows(p, {sources[0], sources[1]});
    int stage = 0, latest = -1, earlier = -1;
    {
        TwoJobsHeld held(rows, TwoJobsHeld::Then::HoldEach);
        ASSERT_TRUE(p.run([&] {
            if (stage == 0) {
                if (!held.Held() || d->RunningTaskTexts().size() < 2)
                    return false;
                latest = Form1->Run->LatestTask();
                earlier = 1 - latest;
                held.Release(earlier);
                stage = 1;
                return false;
            }
            if (rows[static_cast<size_t>(earlier)]->data.State != TRowState::Done)
                return false;
            EXPECT_EQ(Form1->Run->LatestTask(), latest);
            EXPECT_LT(d->Gauge->value(), 100);
            EXPECT_NE(TForm_Convert::GaugeText(d->Gauge), "100 %");
            EXPECT_EQ(d->RunningTaskTexts().size(), 1);
            held.Release(latest);
            return true;
        }));
    }
    EXPECT_EQ(stage, 1);
    EXPECT_EQ(rows[0]->data.State, TRowState::Done);
    EXPECT_EQ(rows[1]->data.State, TRowState::Done);
    EXPECT_TRUE(p.messages.boxes.empty());
}

// Stopped while two jobs convert and two have finished: the finished ones keep their whole
// outputs and say "Done", the stopped ones leave no file at all and are "Ready" to convert again.
TEST_F(SimultaneousJourney, StopWhileTwoConvertLeavesNoPartialOutput)
{
    const std::vector<std::string> sources = fourSources();
    RunProgram p;
    ASSERT_TRUE(p.created);
    chooseSimultaneous(2);
    const std::vector<TaskRow*> rows = addRows(p, sources);
    bool stopped = false;
    {
        TwoJobsHeld held({rows[2], rows[3]}, TwoJobsHeld::Then::PauseTheRun);
        ASSERT_TRUE(p.run([&] {
            if (!held.Held() || Form_Convert->RunningTaskTexts().size() < 2)
                return false;
            EXPECT_EQ(rows[0]->data.State, TRowState::Done);
            EXPECT_EQ(rows[1]->data.State, TRowState::Done);
            EXPECT_EQ(rows[2]->data.State, TRowState::Converting);
            EXPECT_EQ(rows[3]->data.State, TRowState::Converting);
            p.messages.answer = true;
            Form_Convert->Button_cancel->click();
            stopped = true;
            return true;
        }));
    }
    EXPECT_TRUE(stopped);
    EXPECT_EQ(p.messages.count(kStopQuestion), 1);
    EXPECT_EQ(p.messages.boxes.size(), 1u);
    EXPECT_EQ(rows[0]->data.State, TRowState::Done);
    EXPECT_EQ(rows[1]->data.State, TRowState::Done);
    EXPECT_EQ(rows[2]->data.State, TRowState::Ready);
    EXPECT_EQ(rows[3]->data.State, TRowState::Ready);
    // Only the finished outputs, whole; nothing of the stopped jobs, not even a hidden part.
    std::vector<std::string> finished{outputName(sources[0], "_(new)"), outputName(sources[1], "_(new)")};
    std::sort(finished.begin(), finished.end());
    EXPECT_EQ(p.outputs(), finished);
    for (size_t i = 0; i < 2; ++i) {
        const Whole made = measure(p.outputDir + "/" + outputName(sources[i], "_(new)"));
        EXPECT_GT(made.frames, 0) << sources[i];
        EXPECT_NEAR(static_cast<double>(made.duration), static_cast<double>(rtest::probe(sources[i]).duration), 80000)
            << sources[i];
    }
}

// A file damaged after its job was added fails while the others convert beside it: the usual
// message once, its row back to "Ready", no file of it; the other three are done.
TEST_F(SimultaneousJourney, AFailingFileLeavesTheOthersToFinish)
{
    RunProgram p;
    ASSERT_TRUE(p.created);
    std::vector<std::string> sources = fourSources();
    const std::string doomed = p.dir + "doomed.mp4";
    fs::copy_file(sources[1], doomed);
    sources[1] = doomed;
    chooseSimultaneous(2);
    const std::vector<TaskRow*> rows = addRows(p, sources);

    // Once the jobs are added, the second source turns to junk.
    {
        rtest::SpoilWhenShown spoiler(doomed);
        ASSERT_TRUE(p.run());
    }

    EXPECT_EQ(p.messages.count(kTaskFailed), 1);
    EXPECT_EQ(p.messages.boxes.size(), 1u);
    EXPECT_EQ(rows[1]->data.State, TRowState::Ready);
    std::vector<std::string> expected;
    for (size_t i : {0u, 2u, 3u}) {
        EXPECT_EQ(rows[i]->data.State, TRowState::Done) << sources[i];
        expected.push_back(outputName(sources[i], "_(new)"));
        EXPECT_GT(measure(p.outputDir + "/" + expected.back()).frames, 0) << sources[i];
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(p.outputs(), expected);
}
