#include "convert/HookRows.h"
#include "convert/RunProgress.h"
#include "convert/JobQueue.h"
#include "convert/RunRows.h"
#include "tasks/TaskModel.h"

#include <gtest/gtest.h>

TEST(RunProgress, TimeTextTruncatesToWholeSeconds)
{
    const std::pair<int64_t, const char*> cases[] = {
        {0, "00:00:00"},
        {999999, "00:00:00"},
        {1000000, "00:00:01"},
        {3725999999LL, "01:02:05"},
        {59LL * 60 * 1000000 + 59999999, "00:59:59"},
        {100LL * 3600 * 1000000, "100:00:00"},
        {-5, "00:00:00"},
    };
    for (const auto& [us, text] : cases)
        EXPECT_EQ(RunTimeText(us), text) << us;
}

TEST(RunProgress, RemainingTimeIsUnknownUntilTheFirstPercentage)
{
    EXPECT_LT(RemainingTime(0, 100, 20000000), 0);
    EXPECT_EQ(RemainingTimeText(RemainingTime(0, 100, 20000000)), "??:??:??");
    EXPECT_EQ(RemainingTime(25, 100, 20000000), 60000000);
    EXPECT_EQ(RemainingTimeText(RemainingTime(25, 100, 20000000)), "00:01:00");
    EXPECT_EQ(RemainingTime(100, 100, 20000000), 0);
    // round((100 - 3) / 3 x 1 s): 32.333... s.
    EXPECT_EQ(RemainingTime(3, 100, 1000000), 32333333);
}

// The time left from the work done: twelve equal tasks converted at an even pace of 10 s each
// show 110, 100, 90 ... s left after each task, and within a task it falls with the work (the
// whole total percent would stand at 8 % for a while and the time left rise meanwhile).
TEST(RunProgress, RemainingTimeFollowsTheWorkDone)
{
    const struct {
        double work;
        int value;  // the total gauge
        int64_t elapsed;
        int64_t left;
    } cases[] = {
        {0, 0, 20000000, -1},                // nothing known yet
        {0, 25, 20000000, 60000000},         // no work reported: the gauge stands for it
        {0.25, 25, 20000000, 60000000},      // a quarter after 20 s: one minute
        {1.0 / 12, 8, 10000000, 110000000},  // the first of twelve 10 s tasks done
        {1.5 / 12, 13, 15000000, 105000000}, // half of the second
        {1.9 / 12, 16, 19000000, 101000000}, // the gauge shows 16 % from 1.86 to 1.98 tasks
        {1.0, 100, 120000000, 0},
        {1.2, 100, 120000000, 0},            // never below nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("work " + std::to_string(c.work));
        const int64_t left = RunRemainingTime(c.work, c.value, 100, c.elapsed);
        if (c.left < 0)
            EXPECT_LT(left, 0);
        else
            EXPECT_NEAR(static_cast<double>(left), static_cast<double>(c.left), 1.0);
    }
    EXPECT_EQ(RemainingTimeText(RunRemainingTime(0, 0, 100, 5000000)), "??:??:??");
    EXPECT_EQ(RemainingTimeText(RunRemainingTime(1.0 / 12, 8, 100, 10000000)), "00:01:50");
    // Within the second task the time left falls as the work grows, while the gauge's whole
    // percent (here 16) would give 99.8 s at 1.9 tasks and 102.9 s at 1.96.
    EXPECT_GT(RunRemainingTime(1.9 / 12, 16, 100, 19000000), RunRemainingTime(1.96 / 12, 16, 100, 19600000));
    EXPECT_LT(RemainingTime(16, 100, 19000000), RemainingTime(16, 100, 19600000));
}

TEST(RunProgress, RunningTaskLinesKeepTheNumberAndTheFileName)
{
    const struct {
        int index, count;
        std::string output, text;
    } cases[] = {
        {1, 4, "/home/u/Videos/Output/clip_(new).mp4", "[2/4] clip_(new).mp4"},
        {11, 12, "/home/u/a very long folder name indeed/another/clip_(new_1).avi", "[12/12] clip_(new_1).avi"},
        {0, 1, "name without folder.mp4", "[1/1] name without folder.mp4"},
        {0, 1, "", "[1/1] "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunningTaskText(c.index, c.count, c.output), c.text) << c.output;
}

TEST(RunProgress, TaskAndTotalPercentages)
{
    EXPECT_EQ(TaskPercent(0, 0), -1);
    EXPECT_EQ(TaskPercent(5, -1), -1);
    EXPECT_EQ(TaskPercent(400000, 1000000), 40);
    EXPECT_EQ(TaskPercent(1005000, 1000000), 100);  // the last packet may overshoot
    EXPECT_EQ(TaskPercent(125, 1000), 12);          // 12.5: half to even
    EXPECT_EQ(TaskPercent(135, 1000), 14);

    // Two tasks: the first report of task 2 at 40 % is 70 in all, tray picture 7.
    EXPECT_EQ(TotalPercent(40, 1, 2), 70);
    EXPECT_EQ(TrayImageIndex(TotalPercent(40, 1, 2)), 7);
    EXPECT_EQ(TotalPercent(100, 0, 2), 50);
    EXPECT_EQ(TotalPercent(100, 2, 3), 100);
    EXPECT_EQ(TotalPercent(50, 0, 3), 17);  // 16.67
    EXPECT_EQ(TrayImageIndex(0), 0);
    EXPECT_EQ(TrayImageIndex(99), 9);
    EXPECT_EQ(TrayImageIndex(100), 10);
}

TEST(RunProgress, JobLineShortensFoldersFromTheDeepestUpward)
{
    struct Case {
        int index, count;
        std::string file, line;
    };
    const Case cases[] = {
        // Short enough: as it is.
        {0, 1, "/out/clip_(new).mp4", "Current Clip [1/1]: /out/clip_(new).mp4"},
        // 80 characters: one folder goes, 60 remain.
        {0, 1, "C:/Videos/Holiday 2009/Converted output files/clip_(new).mp4",
         "Current Clip [1/1]: C:/Videos/Holiday 2009/../clip_(new).mp4"},
        // 98 characters: four rounds, 63 remain.
        {0, 1, "C:/Documents and Settings/User/My Documents/My Videos/Converted/clip_(new).mp4",
         "Current Clip [1/1]: C:/Documents and Settings/../clip_(new).mp4"},
        // A single folder that is still too long leaves the drive marker, then the cut.
        {1, 2, "C:/" + std::string(70, 'f') + "/clip_(new).mp4",
         "Current Clip [2/2]: C:/../clip_(new).mp4"},
        // The same on a Linux path: the root marker stays.
        {0, 1, "/" + std::string(70, 'f') + "/clip_(new).mp4",
         "Current Clip [1/1]: /../clip_(new).mp4"},
        {0, 1, "/home/a/" + std::string(20, 'f') + "/" + std::string(35, 'n') + ".mp4",
         "Current Clip [1/1]: /../" + std::string(35, 'n') + ".mp4"},
        // Hidden folders are passed over as the start of a replaced part.
        {0, 1, "/home/user/.local/share/Zandoval/Output/some long name of a clip_(new).mp4",
         "Current Clip [1/1]: /home/../some long name of a clip_(new).mp4"},
    };
    for (const Case& c : cases) {
        const std::string line = JobLine(c.index, c.count, c.file);
        EXPECT_EQ(line, c.line) << c.file;
        EXPECT_LE(line.size(), static_cast<size_t>(kJobLineMax));
    }
    EXPECT_EQ(JobLine(0, 1, "C:/Videos/Holiday 2009/Converted output files/clip_(new).mp4").size(), 60u);

    // A file name that alone is too long is cut to 63 characters and "..".
    const std::string longName = "/" + std::string(80, 'n') + ".mp4";
    const std::string cut = JobLine(0, 1, longName);
    EXPECT_EQ(cut, ("Current Clip [1/1]: /" + std::string(80, 'n')).substr(0, 63) + "..");
}

TEST(RunProgress, JobLineCountsCharactersNotBytes)
{
    // 45 two-byte characters: 20 + 1 + 45 + 4 = 70 characters, cut to 63 and "..".
    std::string name;
    for (int i = 0; i < 45; ++i)
        name += "\xc3\xa9";  // é
    const std::string line = JobLine(0, 1, "/" + name + ".mp4");
    EXPECT_EQ(QString::fromStdString(line).size(), 65);
    EXPECT_EQ(line.substr(line.size() - 4), "\xc3\xa9..");
}

TEST(RunProgress, ConvertingAnimation)
{
    EXPECT_TRUE(WaitingAnimationRuns(""));
    EXPECT_TRUE(WaitingAnimationRuns("Converting.."));
    EXPECT_FALSE(WaitingAnimationRuns("40 %"));
    EXPECT_EQ(ConvertingText(1), "Converting.");
    EXPECT_EQ(ConvertingText(2), "Converting..");
    EXPECT_EQ(ConvertingText(3), "Converting...");
    EXPECT_EQ(ConvertingText(4), "Converting");
    int d = 1;
    std::string seen;
    for (int i = 0; i < 6; ++i) {
        seen += std::to_string(d);
        d = NextDotCount(d);
    }
    EXPECT_EQ(seen, "123412");
    EXPECT_EQ(NextWaitingGaugeValue(0), 1);
    EXPECT_EQ(NextWaitingGaugeValue(98), 99);
    EXPECT_EQ(NextWaitingGaugeValue(99), 1);
}

TEST(RunProgress, FitRectKeepsProportions)
{
    const TRunRect box{0, 0, 278, 210};
    // Wider picture: the width fills, rows 27 to 183.
    EXPECT_EQ(FitRect({0, 0, 1280, 720}, box), (TRunRect{0, 27, 278, 183}));
    // Taller picture: the height fills, columns 60 to 218.
    EXPECT_EQ(FitRect({0, 0, 480, 640}, box), (TRunRect{60, 0, 218, 210}));
    // Same shape: fills exactly.
    EXPECT_EQ(FitRect({0, 0, 556, 420}, box), box);
    // Half to even: (210 - 200) / 2 = 5 exactly; (11 - 8) / 2 = 1.5 gives 2, (13 - 8) / 2 = 2.5 gives 2.
    EXPECT_EQ(FitRect({0, 0, 278, 200}, box), (TRunRect{0, 5, 278, 205}));
    EXPECT_EQ(FitRect({0, 0, 8, 8}, {0, 0, 8, 11}), (TRunRect{0, 2, 8, 9}));
    EXPECT_EQ(FitRect({0, 0, 8, 8}, {0, 0, 8, 13}), (TRunRect{0, 2, 8, 11}));
    // An offset target keeps its offset.
    EXPECT_EQ(FitRect({0, 0, 1280, 720}, {10, 20, 288, 230}), (TRunRect{10, 47, 288, 203}));
}

namespace {

TTree record(int id, const std::string& state, bool merge = false)
{
    TTree t;
    t.ID = id;
    t.FilePath = t.FileName = "f" + std::to_string(id);
    t.ProfileName = "MP4";
    t.State = RowStateFromText(state);
    t.IsMerge = merge;
    return t;
}

}  // namespace

TEST(RunRows, RowsOfTasksAndTheirStates)
{
    TaskModel model;
    TaskRow* a = model.AddChild(nullptr, record(3, "Ready"), true);
    TaskRow* merge = model.AddChild(nullptr, record(5, "Ready", true), true);
    TTree member = record(3, "---");  // a member may carry a number seen before it
    model.AddChild(merge, member, false);
    TaskRow* unchecked = model.AddChild(nullptr, record(8, "Ready"), true, false);

    EXPECT_TRUE(RowToConvert(*a));
    EXPECT_FALSE(RowToConvert(*unchecked));
    a->data.State = TRowState::Done;
    EXPECT_FALSE(RowToConvert(*a));
    a->data.State = TRowState::Ready;
    a->data.ProfileName = "---";
    EXPECT_FALSE(RowToConvert(*a));

    TJobQueue ids;
    for (const int32_t id : {3, 5, 5, -1, 99}) {
        TQueuedJob job;
        job.RowID = id;
        ids.Jobs.push_back(job);
    }
    EXPECT_EQ(RowOfTask(model, ids, 0), a);  // the first row in list order
    EXPECT_EQ(RowOfTask(model, ids, 2), merge);
    EXPECT_EQ(RowOfTask(model, ids, 3), nullptr);
    EXPECT_EQ(RowOfTask(model, ids, 4), nullptr);
    EXPECT_EQ(RowOfTask(model, ids, 5), nullptr);
    EXPECT_EQ(RowOfTask(model, ids, -1), nullptr);

    EXPECT_EQ(FinishedTaskState(false, false), TRowState::Done);
    EXPECT_EQ(FinishedTaskState(true, false), TRowState::Waiting);
    EXPECT_EQ(FinishedTaskState(true, true), TRowState::Done);
}

TEST(HookRows, FindsTheRowByTagOnlyWhileActive)
{
    TaskModel model;
    TTree plain = record(1, "Ready");
    TTree effects = record(2, "Ready");
    effects.EffectOn = true;
    effects.Brightness = 40;
    model.AddChild(nullptr, plain, true);
    model.AddChild(nullptr, effects, true);

    THookRows rows;
    rows.Take(model);
    EXPECT_EQ(rows.Size(), 2u);
    EXPECT_EQ(rows.EffectRowFor(2), nullptr);  // not active yet
    rows.SetActive(true);
    ASSERT_NE(rows.EffectRowFor(2), nullptr);
    EXPECT_EQ(rows.EffectRowFor(2)->Brightness, 40);
    EXPECT_EQ(rows.EffectRowFor(1), nullptr);  // no effects
    EXPECT_EQ(rows.EffectRowFor(7), nullptr);  // no such row
    ASSERT_NE(rows.FindByTag(1), nullptr);

    // The copy does not follow later changes of the list.
    model.TopLevel(1)->data.Brightness = -10;
    EXPECT_EQ(rows.EffectRowFor(2)->Brightness, 40);
    rows.SetActive(false);
    EXPECT_EQ(rows.EffectRowFor(2), nullptr);
}
