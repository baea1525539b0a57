// The conversion run on its own: a task list, the real conversion component and tiny generated
// clips, no window.
#include "convert/ConversionRun.h"
#include "convert/MergeGroups.h"
#include "media/AVProbe.h"
#include "media/FFmpegVCL.h"
#include "media/MediaLoader.h"
#include "profiles/OutputSettings.h"
#include "profiles/ProfileStore.h"
#include "support/Fixtures.h"
#include "tasks/RecordFromProbe.h"
#include "tasks/TaskModel.h"

#include <QEventLoop>
#include <QThread>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class RunWithoutWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MediaLoader::LoadLibraries(ztest::programDir() + "/LibAV")) << MediaLoader::LastError();
        ASSERT_TRUE(temp.isValid());
        dir = temp.path().toStdString() + "/";
        fs::create_directory(dir + "Output");
        fs::create_directory(dir + "Merge");
        settings.OutputFolder = dir + "Output";
        settings.MergeFolder = dir + "Merge";
        profiles = std::make_unique<ProfileStore>(
            ProfileStore::Files{ztest::programDir() + "/format.dat", dir + "User.ini", dir + "Setup.ini"});
        ASSERT_TRUE(profiles->LoadProfiles());
        for (size_t i = 0; i < profiles->Formats.size(); ++i)
            if (profiles->Formats[i].Name == "MP4 Video (MPEG-4)")
                profile = static_cast<int32_t>(i);
        ASSERT_GE(profile, 0);
        // Everything the run reports, in the order it reports it.
        QObject::connect(&run, &ConversionRun::started, [this] { events.push_back("started"); });
        QObject::connect(&run, &ConversionRun::taskFinished, [this](int i, const QString& output) {
            events.push_back("finished " + std::to_string(i));
            finishedOutputs.push_back(output.toStdString());
        });
        QObject::connect(&run, &ConversionRun::taskFailed, [this](int i, const QString&, const QString& why) {
            events.push_back("failed " + std::to_string(i));
            reasons.push_back(why.toStdString());
        });
        QObject::connect(&run, &ConversionRun::totalPercent, [this](int t) { totals.push_back(t); });
        QObject::connect(&run, &ConversionRun::joinPending, [this] { events.push_back("join pending"); });
        QObject::connect(&run, &ConversionRun::joinStarted, [this] { events.push_back("join started"); });
        QObject::connect(&run, &ConversionRun::runFinished, [this](const TRunCounts& c) {
            events.push_back("run finished");
            counts = c;
        });
    }

    // A copy of a shared clip in the test's folder, so that a test may spoil it.
    std::string copyOf(const std::string& name, const ztest::ClipSpec& shape = {})
    {
        fs::copy_file(ztest::sharedClip(name, shape), dir + name);
        return dir + name;
    }

    // The record with the profile applied and the frame held small, so that runs stay quick.
    TTree withProfile(TTree t)
    {
        EXPECT_TRUE(OutputSettings::ApplyProfileToTask(t, profile, profiles->Formats[static_cast<size_t>(profile)]));
        t.Width = 160;
        t.Height = 120;
        return t;
    }

    TTree record(const std::string& path)
    {
        TAVProbe probe;
        return withProfile(RecordFromProbe(probe, path, nextId++).record);
    }

    TaskRow* addRow(const std::string& path) { return tasks.AddChild(nullptr, record(path), true); }

    // Runs until the run reports its end; `during` is called at each turn of the event loop.
    void runToEnd(const std::function<void()>& during = {})
    {
        ASSERT_TRUE(run.Begin());
        QEventLoop loop;
        QObject::connect(&run, &ConversionRun::runFinished, &loop, &QEventLoop::quit);
        QTimer turn;
        turn.setInterval(5);
        QObject::connect(&turn, &QTimer::timeout, [&] {
            if (during)
                during();
        });
        turn.start();
        if (run.Active())
            loop.exec();
        run.Close();
    }

    std::vector<std::string> outputs() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir + "Output"))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    QTemporaryDir temp;
    std::string dir;
    std::unique_ptr<ProfileStore> profiles;
    int32_t profile = -1;
    TJobSettings settings;
    TaskModel tasks;
    TFFmpegVCL converter;
    int nextId = 0;
    ConversionRun run{tasks, converter, nextId};

    std::vector<std::string> events;
    std::vector<std::string> reasons;
    std::vector<std::string> finishedOutputs;
    std::vector<int> totals;
    TRunCounts counts;
};

TEST_F(RunWithoutWindow, TwoFilesAreReportedInOrderAndTheirRowsEndDone)
{
    TaskRow* a = addRow(copyOf("first.mp4"));
    TaskRow* b = addRow(copyOf("second.mp4"));
    ASSERT_FALSE(run.AddJobs(settings).Refused);
    ASSERT_EQ(run.JobCount(), 2);
    runToEnd();

    EXPECT_EQ(events, (std::vector<std::string>{"started", "finished 0", "finished 1", "run finished"}));
    EXPECT_EQ(a->data.State, TRowState::Done);
    EXPECT_EQ(b->data.State, TRowState::Done);
    EXPECT_EQ(counts, (TRunCounts{.Converted = 2, .Complete = true}));
    // The total never goes back, and the second half belongs to the second file.
    ASSERT_FALSE(totals.empty());
    EXPECT_TRUE(std::is_sorted(totals.begin(), totals.end()));
    EXPECT_LE(totals.back(), 100);
    EXPECT_EQ(outputs(), (std::vector<std::string>{"first_(new).mp4", "second_(new).mp4"}));
    for (const std::string& out : finishedOutputs) {
        TAVProbe probe;
        EXPECT_TRUE(probe.OpenMedia(out)) << out;
    }
    EXPECT_FALSE(run.Active());
}

TEST_F(RunWithoutWindow, AFailingFileGivesItsReasonAndTheNextStillConverts)
{
    const std::string doomed = copyOf("doomed.mp4");
    TaskRow* a = addRow(doomed);
    TaskRow* b = addRow(copyOf("fine.mp4"));
    ASSERT_FALSE(run.AddJobs(settings).Refused);
    // The first source turns to junk after its job was set up.
    ztest::writeFile(doomed, std::string(5000, 'x'));
    runToEnd();

    EXPECT_EQ(events, (std::vector<std::string>{"started", "failed 0", "finished 1", "run finished"}));
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_NE(reasons[0].find("doomed.mp4"), std::string::npos) << reasons[0];
    EXPECT_NE(a->data.State, TRowState::Done);
    EXPECT_EQ(b->data.State, TRowState::Done);
    EXPECT_EQ(counts, (TRunCounts{.Converted = 1, .Failed = 1, .Complete = true}));
    EXPECT_EQ(outputs(), (std::vector<std::string>{"fine_(new).mp4"}));
}

TEST_F(RunWithoutWindow, ARefusedJobIsReportedAndTheOthersRunWhenTheCallerGoesOn)
{
    const std::string junk = dir + "junk.mp4";
    addRow(copyOf("good.mp4"));
    TaskRow* bad = tasks.AddChild(nullptr, record(tasks.TopLevel(0)->data.FilePath), true);
    bad->data.FilePath = junk;
    ztest::writeFile(junk, "not a video at all");
    std::vector<std::string> refused;
    QObject::connect(&run, &ConversionRun::jobRefused, [&](const QString& file, int result, const QString&) {
        refused.push_back(file.toStdString());
        EXPECT_EQ(result, static_cast<int>(TJobResult::InputFailed));
    });

    // Stopping at the refusal takes back what was added.
    const ConversionRun::JobsAdded stopped = run.AddJobs(settings);
    EXPECT_TRUE(stopped.Refused);
    EXPECT_EQ(stopped.File, junk);
    EXPECT_EQ(stopped.Reason.rfind(junk, 0), 0u) << stopped.Reason;
    EXPECT_EQ(run.JobCount(), 0);
    EXPECT_TRUE(outputs().empty());

    // Going on converts the rest.
    EXPECT_FALSE(run.AddJobs(settings, true).Refused);
    EXPECT_EQ(refused, (std::vector<std::string>{junk, junk}));
    ASSERT_EQ(run.JobCount(), 1);
    runToEnd();
    EXPECT_EQ(counts, (TRunCounts{.Converted = 1, .Complete = true}));
    EXPECT_EQ(outputs(), (std::vector<std::string>{"good_(new).mp4"}));
}

TEST_F(RunWithoutWindow, AStopMidRunLeavesNoOutputOfTheStoppedOrUnreachedFiles)
{
    TaskRow* a = addRow(copyOf("a.mp4"));
    ztest::ClipSpec longer;
    longer.seconds = 10;
    TaskRow* b = addRow(copyOf("b.mp4", longer));
    TaskRow* c = addRow(copyOf("c.mp4"));
    // The second file gets the frame hook, which holds the run still in the middle of it.
    b->data.EffectOn = true;
    ASSERT_FALSE(run.AddJobs(settings).Refused);
    std::atomic<bool> held{false};
    converter.OnCustomHook = [&](TFFmpegVCL* sender, THookInfo& info) {
        if (info.TaskIndex == 1 && !held.exchange(true))
            sender->PauseTasks();
        run.CustomHook(sender, info);
    };
    runToEnd([&] {
        if (held && run.Active())
            run.Stop();
    });

    EXPECT_TRUE(held);
    EXPECT_TRUE(run.WasStopped());
    EXPECT_EQ(events.back(), "run finished");
    EXPECT_EQ(a->data.State, TRowState::Done);
    EXPECT_NE(b->data.State, TRowState::Done);
    EXPECT_NE(c->data.State, TRowState::Done);
    EXPECT_EQ(counts, (TRunCounts{.Converted = 1, .Stopped = 2}));
    EXPECT_EQ(outputs(), (std::vector<std::string>{"a_(new).mp4"}));
}

TEST_F(RunWithoutWindow, AMergeRowIsConvertedInPiecesThenJoinedAndThePiecesGo)
{
    run.SetJoinRetry(10);
    const std::string one = copyOf("one.mp4");
    const std::string two = copyOf("two.mp4");
    const TTree members[] = {record(one), record(two)};
    TTree merge = NewMergeRecord("Joined", nextId++);
    SumMergeMembers(merge, {&members[0], &members[1]});
    TaskRow* row = tasks.AddChild(nullptr, withProfile(merge), true);
    for (const TTree& m : members)
        tasks.AddChild(row, m, false);
    ASSERT_FALSE(run.AddJobs(settings).Refused);
    ASSERT_EQ(run.JobCount(), 2);
    runToEnd();

    EXPECT_EQ(events, (std::vector<std::string>{"started", "finished 0", "finished 1", "join pending",
                                                "join started", "finished 0", "run finished"}));
    EXPECT_EQ(row->data.State, TRowState::Done);
    EXPECT_EQ(counts, (TRunCounts{.Converted = 1, .Complete = true}));
    ASSERT_EQ(outputs().size(), 1u);
    TAVProbe probe;
    ASSERT_TRUE(probe.OpenMedia(dir + "Output/" + outputs()[0]));
    TFileStreamInfo info;
    ASSERT_TRUE(probe.GetFileInfo(info));
    EXPECT_NEAR(static_cast<double>(info.Duration), 2e6, 2e5);
    // Closing took the pieces.
    EXPECT_EQ(fs::directory_iterator(dir + "Merge"), fs::directory_iterator());
}


// What the queue keeps of each job once a run is over: the row, the pieces a merge row wrote and
// its join read, and how the job ended. Two runs of one list in one process: a merge row, then
// a file that turns bad beside a good one.
TEST_F(RunWithoutWindow, TheQueueKeepsEachJobsRowPiecesAndOutcome)
{
    run.SetJoinRetry(10);
    struct Record {
        int32_t row;
        std::vector<std::string> pieces;  // file names
        TJobStatus status;
        std::string output;  // file name
        std::string error;   // a part of the reason
    };
    const auto filename = [](const std::string& path) { return fs::path(path).filename().string(); };
    struct Case {
        const char* what;
        std::function<std::vector<Record>()> arrange;  // adds the rows, gives the records expected
        std::function<void()> spoil;                    // done once the jobs are set up
    } cases[] = {
        {"a merge row: its join reads both pieces",
         [&] {
             const TTree members[] = {record(copyOf("one.mp4")), record(copyOf("two.mp4"))};
             TTree merge = NewMergeRecord("Joined", nextId++);
             SumMergeMembers(merge, {&members[0], &members[1]});
             TaskRow* row = tasks.AddChild(nullptr, withProfile(merge), true);
             for (const TTree& m : members)
                 tasks.AddChild(row, m, false);
             return std::vector<Record>{{row->data.ID,
                                         {"Merge_Temp_(new).mp4", "Merge_Temp_(new_1).mp4"},
                                         TJobStatus::Done,
                                         "Joined_(new).mp4",
                                         ""}};
         },
         {}},
        {"a file that turned bad, and a good one",
         [&] {
             const std::string doomed = copyOf("doomed.mp4");
             const int32_t bad = addRow(doomed)->data.ID;
             const int32_t good = addRow(copyOf("fine.mp4"))->data.ID;
             return std::vector<Record>{{bad, {}, TJobStatus::Failed, "doomed_(new).mp4", "doomed.mp4"},
                                        {good, {}, TJobStatus::Done, "fine_(new).mp4", ""}};
         },
         [&] { ztest::writeFile(dir + "doomed.mp4", std::string(5000, 'x')); }},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Record> expected = c.arrange();
        ASSERT_FALSE(run.AddJobs(settings).Refused);
        if (c.spoil)
            c.spoil();
        runToEnd();
        const std::vector<TQueuedJob>& jobs = run.Queue().Jobs;
        ASSERT_EQ(jobs.size(), expected.size());
        for (size_t i = 0; i < jobs.size(); ++i) {
            const Record& e = expected[i];
            std::vector<std::string> pieces;
            for (const std::string& piece : jobs[i].Pieces)
                pieces.push_back(filename(piece));
            EXPECT_EQ(jobs[i].RowID, e.row) << i;
            EXPECT_EQ(pieces, e.pieces) << i;
            EXPECT_EQ(jobs[i].Status, e.status) << i;
            EXPECT_EQ(filename(jobs[i].Output), e.output) << i;
            if (e.error.empty())
                EXPECT_TRUE(jobs[i].Error.empty()) << jobs[i].Error;
            else
                EXPECT_NE(jobs[i].Error.find(e.error), std::string::npos) << jobs[i].Error;
        }
    }
}

// ---- Several jobs at once ----

// Seconds of media in a file, read back.
double secondsOf(const std::string& path)
{
    TAVProbe probe;
    TFileStreamInfo info;
    if (!probe.OpenMedia(path) || !probe.GetFileInfo(info))
        return -1;
    return static_cast<double>(info.Duration) / 1e6;
}

// Two at once: a long file with effects beside short ones, one of which turns bad after its
// job was set up. Every good file converts whole, the failure stops nothing else, each job
// starts and ends once, and the total never goes back.
TEST_F(RunWithoutWindow, TwoAtOnceConvertEveryGoodFileAndAFailureStopsNoOther)
{
    run.SetSimultaneous(2);
    ztest::ClipSpec longer;
    longer.seconds = 3;
    TaskRow* a = addRow(copyOf("a.mp4", longer));
    a->data.EffectOn = true;
    a->data.EffectWholeFrame = true;
    a->data.Brightness = 60;
    a->data.Noise = 20;
    const std::string doomed = copyOf("doomed.mp4");
    TaskRow* b = addRow(doomed);
    TaskRow* c = addRow(copyOf("c.mp4"));
    TaskRow* d = addRow(copyOf("d.mp4"));
    std::vector<int> started, ended;
    QObject::connect(&run, &ConversionRun::taskStarted, [&](int i, const QString&) { started.push_back(i); });
    QObject::connect(&run, &ConversionRun::taskEnded, [&](int i) { ended.push_back(i); });
    ASSERT_FALSE(run.AddJobs(settings).Refused);
    ASSERT_EQ(run.JobCount(), 4);
    ztest::writeFile(doomed, std::string(5000, 'x'));
    runToEnd();

    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front(), "started");
    EXPECT_EQ(events.back(), "run finished");
    std::vector<std::string> middle(events.begin() + 1, events.end() - 1);
    std::sort(middle.begin(), middle.end());
    EXPECT_EQ(middle, (std::vector<std::string>{"failed 1", "finished 0", "finished 2", "finished 3"}));
    EXPECT_EQ(counts, (TRunCounts{.Converted = 3, .Failed = 1, .Complete = true}));
    std::sort(ended.begin(), ended.end());
    EXPECT_EQ(ended, (std::vector<int>{0, 1, 2, 3}));
    std::vector<int> once = started;
    std::sort(once.begin(), once.end());
    EXPECT_EQ(std::unique(once.begin(), once.end()), once.end()) << "a job started twice";
    EXPECT_EQ(a->data.State, TRowState::Done);
    EXPECT_NE(b->data.State, TRowState::Done);
    EXPECT_EQ(c->data.State, TRowState::Done);
    EXPECT_EQ(d->data.State, TRowState::Done);
    EXPECT_TRUE(std::is_sorted(totals.begin(), totals.end()));
    EXPECT_DOUBLE_EQ(run.WorkDone(), 1.0);
    EXPECT_EQ(outputs(), (std::vector<std::string>{"a_(new).mp4", "c_(new).mp4", "d_(new).mp4"}));
    EXPECT_NEAR(secondsOf(dir + "Output/a_(new).mp4"), 3.0, 0.15);
    EXPECT_NEAR(secondsOf(dir + "Output/d_(new).mp4"), 1.0, 0.15);
}

// A merge row with effects: its pieces convert side by side through the frame hook at once,
// the join starts only when every piece is there, and joins them in the row's order.
TEST_F(RunWithoutWindow, AMergeRowsPiecesConvertSideBySideAndTheJoinWaitsForAll)
{
    run.SetSimultaneous(3);
    run.SetJoinRetry(10);
    ztest::ClipSpec longer;
    longer.seconds = 2;
    const TTree members[] = {record(copyOf("one.mp4", longer)), record(copyOf("two.mp4")),
                             record(copyOf("three.mp4"))};
    TTree merge = NewMergeRecord("Joined", nextId++);
    SumMergeMembers(merge, {&members[0], &members[1], &members[2]});
    merge = withProfile(merge);
    merge.EffectOn = true;
    merge.EffectWholeFrame = true;
    merge.Contrast = 50;
    merge.OldFilm = 10;
    TaskRow* row = tasks.AddChild(nullptr, merge, true);
    for (const TTree& m : members)
        tasks.AddChild(row, m, false);
    ASSERT_FALSE(run.AddJobs(settings).Refused);
    ASSERT_EQ(run.JobCount(), 3);
    runToEnd();

    ASSERT_EQ(events.size(), 8u);
    std::vector<std::string> pieces(events.begin() + 1, events.begin() + 4);
    std::sort(pieces.begin(), pieces.end());
    EXPECT_EQ(pieces, (std::vector<std::string>{"finished 0", "finished 1", "finished 2"}));
    EXPECT_EQ(std::vector<std::string>(events.begin() + 4, events.end()),
              (std::vector<std::string>{"join pending", "join started", "finished 0", "run finished"}));
    EXPECT_EQ(row->data.State, TRowState::Done);
    EXPECT_EQ(counts, (TRunCounts{.Converted = 1, .Complete = true}));
    ASSERT_EQ(outputs().size(), 1u);
    EXPECT_NEAR(secondsOf(dir + "Output/" + outputs()[0]), 4.0, 0.2);
    EXPECT_EQ(fs::directory_iterator(dir + "Merge"), fs::directory_iterator());
}

// A stop while two jobs convert at once ends both and the one not reached: none leaves a file.
TEST_F(RunWithoutWindow, AStopWhileTwoConvertLeavesNoOutput)
{
    run.SetSimultaneous(2);
    ztest::ClipSpec longer;
    longer.seconds = 10;
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4"}) {
        TaskRow* row = addRow(copyOf(name, longer));
        row->data.EffectOn = true;
    }
    ASSERT_FALSE(run.AddJobs(settings).Refused);
    // The hook holds each job as it reaches it; once both are held the run is stopped.
    std::atomic<int> held{0};
    converter.OnCustomHook = [&](TFFmpegVCL* sender, THookInfo& info) {
        static thread_local int seen = -1;
        if (seen != info.TaskIndex) {
            seen = info.TaskIndex;
            if (++held == 2)
                sender->PauseTasks();
        }
        run.CustomHook(sender, info);
    };
    runToEnd([&] {
        if (held >= 2 && run.Active())
            run.Stop();
    });

    EXPECT_EQ(held, 2);
    EXPECT_TRUE(run.WasStopped());
    EXPECT_EQ(counts, (TRunCounts{.Stopped = 3}));
    EXPECT_TRUE(outputs().empty());
    for (int i = 0; i < tasks.TopLevelCount(); ++i)
        EXPECT_NE(tasks.TopLevel(i)->data.State, TRowState::Done);
}

// The queue of a running run changes: a row added joins at the end, a removed row that was still
// waiting leaves; also when the change comes after the last worker ended but before the run's
// end was told.
struct QueueChange {
    const char* what;
    bool paused;  // the change is made with the run paused at once (nothing of it can end)
    std::function<void(TaskModel&, TaskRow* second, std::function<TaskRow*()> addThird)> change;
    int jobs;      // jobs after the change
    std::vector<std::string> outputs;
};

class QueueWhileRunning : public RunWithoutWindow, public ::testing::WithParamInterface<QueueChange> {};

TEST_P(QueueWhileRunning, TheRunConvertsTheQueueAsChanged)
{
    const QueueChange& c = GetParam();
    ztest::ClipSpec longer;
    longer.seconds = 4;
    addRow(copyOf("first.mp4", longer));
    TaskRow* second = addRow(copyOf("second.mp4"));
    ASSERT_FALSE(run.AddJobs(settings).Refused);
    ASSERT_TRUE(run.Begin());
    if (c.paused) {
        run.Pause();
    } else {
        // Every worker has ended; the run's end is still to be told (no event was delivered).
        while (converter.IsRunning())
            QThread::yieldCurrentThread();
        ASSERT_TRUE(run.Active());
    }
    c.change(tasks, second, [&] { return addRow(copyOf("third.mp4")); });
    EXPECT_FALSE(run.AddJobs(settings).Busy);
    EXPECT_EQ(run.JobCount(), c.jobs);
    if (c.paused)
        run.Resume();
    QEventLoop loop;
    QObject::connect(&run, &ConversionRun::runFinished, &loop, &QEventLoop::quit);
    if (run.Active())
        loop.exec();
    run.Close();

    EXPECT_EQ(counts, (TRunCounts{.Converted = static_cast<int>(c.outputs.size()), .Complete = true}));
    EXPECT_EQ(outputs(), c.outputs);
    for (int i = 0; i < tasks.TopLevelCount(); ++i)
        EXPECT_EQ(tasks.TopLevel(i)->data.State, TRowState::Done) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, QueueWhileRunning,
    ::testing::Values(
        QueueChange{"added", true, [](TaskModel&, TaskRow*, auto addThird) { addThird(); }, 3,
                    {"first_(new).mp4", "second_(new).mp4", "third_(new).mp4"}},
        QueueChange{"waitingRemoved", true, [](TaskModel& m, TaskRow* second, auto) { m.RemoveRow(second); }, 1,
                    {"first_(new).mp4"}},
        QueueChange{"addedAsTheWorkersEnded", false, [](TaskModel&, TaskRow*, auto addThird) { addThird(); }, 3,
                    {"first_(new).mp4", "second_(new).mp4", "third_(new).mp4"}}),
    [](const ::testing::TestParamInfo<QueueChange>& info) { return std::string(info.param.what); });

}  // namespace
