// A kept task list that was made by hand or tampered with, brought back by the real main window:
// what the window restores, what it tells the user, and where its saves go.
#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "support/WindowProgram.h"
#include "tasks/TaskListFile.h"
#include "tasks/TaskListKeeper.h"
#include "tasks/TaskModel.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <set>

namespace {

namespace fs = std::filesystem;

// A list of tasks with the given numbers, each converting `source`.
std::string listOf(const std::vector<int32_t>& ids, int32_t next, const std::string& source)
{
    TaskModel m;
    for (int32_t id : ids) {
        TTree t;
        t.ID = id;
        t.FilePath = source;
        t.FileName = fs::path(source).filename().string();
        t.State = TRowState::Ready;
        m.AddChild(nullptr, t, true);
    }
    return TaskListToJson(m, next).toStdString();
}

std::vector<int32_t> numbers()
{
    std::vector<int32_t> out;
    for (int i = 0; i < Form1->Tasks()->TopLevelCount(); ++i)
        out.push_back(Form1->Tasks()->TopLevel(i)->data.ID);
    return out;
}

int savedRows(const std::string& path)
{
    TaskModel m;
    int32_t next = 0;
    std::string error;
    return LoadTaskList(path, m, next, error) == TaskListLoad::Loaded ? m.TopLevelCount() : -1;
}

}  // namespace

// A list whose numbers collide or sit at the very end of the counter: the rows come back, and
// files added next take numbers no restored row has (a run finds a task by its number).
TEST(TaskListWindow, RestoredAndAddedTasksEachHaveANumberOfTheirOwn)
{
    const std::string clip = ztest::sharedClip("video.avi");
    ASSERT_FALSE(clip.empty());
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    ztest::WindowProgram p([&](const std::string& dir) {
        ztest::writeFile(dir + "Tasks.json", listOf({kMax, 5, 5}, kMax, clip));
    });
    ASSERT_TRUE(p.created);
    EXPECT_TRUE(p.warnings.empty());
    ASSERT_EQ(Form1->Tasks()->TopLevelCount(), 3);

    Form1->AddFiles({clip, clip});
    const std::vector<int32_t> ids = numbers();
    ASSERT_EQ(ids.size(), 5u);
    EXPECT_EQ(std::set<int32_t>(ids.begin(), ids.end()).size(), ids.size());
    for (int32_t id : ids)
        EXPECT_GE(id, 0);
}

// A list that is a link to a file elsewhere is read once, with one notice naming it; the saves
// that follow replace the link by a list of its own and never write the file it points to.
TEST(TaskListWindow, ALinkedListIsNeverWrittenThrough)
{
    const std::string clip = ztest::sharedClip("video.avi");
    ASSERT_FALSE(clip.empty());
    QTemporaryDir elsewhere;
    const std::string outside = elsewhere.filePath("precious.json").toStdString();
    const std::string kept = listOf({0}, 1, clip);
    ztest::writeFile(outside, kept);
    ztest::WindowProgram p([&](const std::string& dir) { fs::create_symlink(outside, dir + "Tasks.json"); });
    ASSERT_TRUE(p.created);
    const std::string list = p.Dir() + "Tasks.json";
    ASSERT_EQ(p.warnings.size(), 1u);
    const std::string notice = p.warnings.front().toStdString();
    EXPECT_NE(notice.find(list), std::string::npos) << notice;
    EXPECT_NE(notice.find("link to " + outside), std::string::npos) << notice;
    EXPECT_EQ(Form1->Tasks()->TopLevelCount(), 1);

    Form1->AddFiles({clip});
    QTRY_VERIFY_WITH_TIMEOUT(savedRows(list) == 2 && !fs::is_symlink(list), 20000);
    Form1->AddFiles({clip});
    ASSERT_TRUE(Form1->TaskKeeper->SaveNow());
    EXPECT_EQ(savedRows(list), 3);
    EXPECT_EQ(ztest::readFile(outside), kept);
    EXPECT_EQ(p.warnings.size(), 1u);
}

// The main window closed at once after a change: the change is in the file when the window is
// gone, whatever saves were still on their way.
TEST(TaskListWindow, TheLastChangeReachesTheDiskWhenTheWindowCloses)
{
    const std::string clip = ztest::sharedClip("video.avi");
    ASSERT_FALSE(clip.empty());
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    const std::string list = p.Dir() + "Tasks.json";
    for (int added = 1; added <= 3; ++added) {
        Form1->AddFiles({clip});
        if (added < 3)
            QTRY_VERIFY_WITH_TIMEOUT(!Form1->TaskKeeper->Pending(), 20000);  // this save is on its way
    }
    Form1->close();
    EXPECT_EQ(savedRows(list), 3);
}
