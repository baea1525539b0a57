#include "tasks/TaskListFile.h"
#include "tasks/TaskListKeeper.h"
#include "tasks/UnfinishedRows.h"

#include "support/Fixtures.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TaskRow* addTask(TaskModel& m, int& next, const std::string& name, const std::string& state = "Ready")
{
    TTree t;
    t.FileName = name;
    t.FilePath = "/nowhere/" + name;
    t.ID = next++;
    t.State = RowStateFromText(state);
    return m.AddChild(nullptr, t, true);
}

std::vector<std::string> savedNames(const std::string& path)
{
    TaskModel m;
    int32_t next = 0;
    std::string error;
    std::vector<std::string> names;
    if (LoadTaskList(path, m, next, error) != TaskListLoad::Loaded)
        return {"<" + error + ">"};
    for (TaskRow* r : m.AllRows())
        names.push_back(r->data.FileName + ":" + RowStateText(r->data.State));
    return names;
}

}  // namespace

// What a user does to the list reaches the file on its own shortly after: adding, changing,
// removing, clearing.
TEST(TaskListKeeper, ChangesReachTheFileShortlyAfter)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("Tasks.json").toStdString();
    TaskModel m;
    int next = 0;
    TaskListKeeper keeper(m, next, path);

    TaskRow* a = addTask(m, next, "a.mp4");
    addTask(m, next, "b.mp4");
    EXPECT_TRUE(keeper.Pending());
    QTRY_VERIFY_WITH_TIMEOUT(savedNames(path) == (std::vector<std::string>{"a.mp4:Ready", "b.mp4:Ready"}), 10000);

    a->data.State = TRowState::Done;
    m.RowChanged(a);
    QTRY_VERIFY_WITH_TIMEOUT(savedNames(path) == (std::vector<std::string>{"a.mp4:Done", "b.mp4:Ready"}), 10000);

    m.RemoveRow(a);
    QTRY_VERIFY_WITH_TIMEOUT(savedNames(path) == (std::vector<std::string>{"b.mp4:Ready"}), 10000);

    m.Clear();
    QTRY_VERIFY_WITH_TIMEOUT(savedNames(path).empty(), 10000);
}

// A task that a run has just finished is saved at once, not after the usual delay: its output
// is already there, and a kill in between would have the next run make it a second time. Other
// changes, also to a finished task, wait as before.
TEST(TaskListKeeper, AFinishedTaskIsSavedAtOnce)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("Tasks.json").toStdString();
    TaskModel m;
    int next = 0;
    TaskListKeeper keeper(m, next, path);
    TaskRow* a = addTask(m, next, "a.mp4", "Converting");
    addTask(m, next, "b.mp4");
    ASSERT_TRUE(keeper.SaveNow());

    a->data.State = TRowState::Done;
    m.RowChanged(a);
    EXPECT_FALSE(keeper.Pending()) << "the save waits for the delay";
    QTRY_VERIFY_WITH_TIMEOUT(savedNames(path) == (std::vector<std::string>{"a.mp4:Done", "b.mp4:Ready"}), 10000);

    a->data.OutputName = "/elsewhere/a.mp4";
    m.RowChanged(a);
    EXPECT_TRUE(keeper.Pending());
}

// Many saves in quick succession (tasks finishing one after another, each saved at once, and
// other changes between): they reach the file in the order they were made, so the file ends
// with the newest list, and a save asked for at the end holds every change.
TEST(TaskListKeeper, NoOlderSaveOverwritesANewerOne)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("Tasks.json").toStdString();
    TaskModel m;
    int next = 0;
    TaskListKeeper keeper(m, next, path);
    std::vector<TaskRow*> rows;
    std::vector<std::string> want;
    for (int i = 0; i < 40; ++i)
        rows.push_back(addTask(m, next, "t" + std::to_string(i) + ".mp4", "Converting"));
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i]->data.State = TRowState::Done;
        m.RowChanged(rows[i]);  // saved at once, on the writer's thread
        want.push_back(rows[i]->data.FileName + ":Done");
    }
    QTRY_VERIFY_WITH_TIMEOUT(savedNames(path) == want, 20000);

    for (TaskRow* row : rows) {
        row->data.State = TRowState::Ready;
        m.RowChanged(row);
    }
    addTask(m, next, "last.mp4");
    ASSERT_TRUE(keeper.SaveNow());
    QCoreApplication::processEvents();
    for (std::string& w : want)
        w.replace(w.find(":Done"), 5, ":Ready");
    want.push_back("last.mp4:Ready");
    EXPECT_EQ(savedNames(path), want);
}

// A restart brings the list back: interrupted tasks are ready to convert again, done ones stay
// done, and new tasks get numbers of their own.
TEST(TaskListKeeper, RestoreMakesInterruptedTasksReadyAndKeepsDoneOnes)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("Tasks.json").toStdString();
    {
        TaskModel m;
        int next = 0;
        TaskListKeeper keeper(m, next, path);
        addTask(m, next, "done.mp4", "Done");
        addTask(m, next, "converting.mp4", "Converting");
        addTask(m, next, "waiting.mp4", "Waiting");
        addTask(m, next, "ready.mp4", "Ready");
        ASSERT_TRUE(keeper.SaveNow());
    }
    TaskModel m;
    int next = 0;
    TaskListKeeper keeper(m, next, path);
    EXPECT_EQ(keeper.Restore(), "");
    EXPECT_EQ(savedNames(path).size(), 4u);
    std::vector<std::string> states;
    for (TaskRow* r : m.AllRows())
        states.push_back(r->data.FileName + ":" + RowStateText(r->data.State));
    EXPECT_EQ(states, (std::vector<std::string>{"done.mp4:Done", "converting.mp4:Ready",
                                                "waiting.mp4:Ready", "ready.mp4:Ready"}));
    EXPECT_EQ(next, 4);
    EXPECT_FALSE(keeper.Pending()) << "restoring is no change to save";
}

// Only tasks change: a row below one (a merge member) keeps its state.
TEST(TaskListKeeper, ResettingUnfinishedRowsCountsTheTasksItMadeReady)
{
    TaskModel m;
    int next = 0;
    TaskRow* converting = addTask(m, next, "a.mp4", "Converting");
    TaskRow* merge = addTask(m, next, "Merged Item 1", "Waiting");
    TTree member = converting->data;
    m.AddChild(merge, member, false);
    TaskRow* done = addTask(m, next, "done.mp4", "Done");

    EXPECT_EQ(ResetUnfinishedRows(m), 2);
    EXPECT_EQ(converting->data.State, TRowState::Ready);
    EXPECT_EQ(merge->data.State, TRowState::Ready);
    EXPECT_EQ(done->data.State, TRowState::Done);
    EXPECT_EQ(merge->Child(0)->data.State, TRowState::Converting);
}

// A damaged list gives one warning naming the file, is kept aside, and the empty list that
// follows is saved afresh on the first change.
TEST(TaskListKeeper, ADamagedListWarnsOnceAndTheNextChangeSavesAFreshList)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("Tasks.json").toStdString();
    ztest::writeFile(path, "{\"format\": \"Zandoval task list\", \"version\": 1, \"rows\": [");
    TaskModel m;
    int next = 0;
    TaskListKeeper keeper(m, next, path);
    const std::string warning = keeper.Restore();
    EXPECT_NE(warning.find("could not be read"), std::string::npos) << warning;
    EXPECT_NE(warning.find(path + ".broken"), std::string::npos) << warning;
    EXPECT_TRUE(m.IsEmpty());

    addTask(m, next, "new.mp4");
    QTRY_VERIFY_WITH_TIMEOUT(savedNames(path) == (std::vector<std::string>{"new.mp4:Ready"}), 10000);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path + ".broken")));
}

// A list that cannot be written is said once, naming the file, not at every change.
TEST(TaskListKeeper, AFailingSaveIsReportedOnce)
{
    QTemporaryDir dir;
    ztest::writeFile(dir.filePath("settings").toStdString(), "a file where a folder should be");
    const std::string path = dir.filePath("settings/Tasks.json").toStdString();
    TaskModel m;
    int next = 0;
    TaskListKeeper keeper(m, next, path);
    QSignalSpy failed(&keeper, &TaskListKeeper::saveFailed);
    addTask(m, next, "a.mp4");
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 10000);
    addTask(m, next, "b.mp4");
    EXPECT_FALSE(keeper.SaveNow());
    EXPECT_EQ(failed.count(), 1);
    EXPECT_TRUE(failed.at(0).at(0).toString().contains(QString::fromStdString(path)));
}

// The keeper may go while a save is on its way (the program closing): nothing is lost or
// touched after it is gone.
TEST(TaskListKeeper, GoingAwayDuringASaveIsSafe)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("Tasks.json").toStdString();
    TaskModel m;
    int next = 0;
    for (int round = 0; round < 6; ++round) {
        auto keeper = std::make_unique<TaskListKeeper>(m, next, path);
        addTask(m, next, "r" + std::to_string(round) + ".mp4");
        QTest::qWait(TaskListKeeper::kSaveDelayMs + round % 3);  // the save starts around now
        keeper.reset();
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(savedNames(path).empty());
}
