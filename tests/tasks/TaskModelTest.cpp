/*
 * Tests the task list model: rows built by two record helpers are added with AddChild, then walked
 * in tree order and checked for level, kind, top row, check box, lookup by ID, removal and
 * clearing, all under a QAbstractItemModelTester. Further tests check the six header captions with
 * their alignment, and that a check made through setData emits rowChecked while SetCheckState does
 * not.
 */
#include "tasks/TaskModel.h"
#include "tasks/TaskRules.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// A file row that has no profile yet: "---" for profile and estimated size, state NoProfile,
// profile index -1. FileName is what follows the last '/'; a path with no '/' gives npos, and npos
// + 1 wraps to 0, so the whole path is used.
TTree fileRecord(const std::string& path, int id, bool video = true)
{
    TTree t;
    t.FilePath = path;
    t.FileName = path.substr(path.rfind('/') + 1);
    t.OutputName = path;
    t.ID = id;
    t.HasVideo = video;
    t.HasAudio = true;
    t.ProfileName = t.EstimatedSize = "---";
    t.State = TRowState::NoProfile;
    t.ProfileIndex = -1;
    t.Volume = -1;
    return t;
}

// A merge row uses its name as path, file name and output, and has only IsMerge and HasVideo set.
TTree mergeRecord(const std::string& name, int id)
{
    TTree t;
    t.FilePath = t.FileName = t.OutputName = name;
    t.ID = id;
    t.IsMerge = true;
    t.HasVideo = true;
    return t;
}

// AllRows gives parents before their children, depth first, as the expected list below shows:
// "a.avi", then its Clip row, then the Clip row's three lines.
std::vector<std::string> names(const TaskModel& m)
{
    std::vector<std::string> out;
    for (TaskRow* r : m.AllRows())
        out.push_back(r->data.FileName);
    return out;
}

}  // namespace

// A list with a file row (with a clip edit) and a merge row of two members walks in tree order,
// knows each row's level, kind and task, and stays a consistent Qt model while it changes.
TEST(TaskModel, TreeOrderLevelsKindsAndTopRow)
{
    TaskModel m;
    // In Fatal mode the tester checks the model after every change and stops the run at the first
    // inconsistency.
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);

    TaskRow* file = m.AddChild(nullptr, fileRecord("/v/a.avi", 0), true);
    // Times are in microseconds: 2,000,000 is shown as "00:00:02.000" on the Clip row's EndTime
    // line.
    file->data.ClipEnd = 2'000'000;
    TaskRow* clip = ReplaceEditRow(m, file, EditKind::Clip);
    TaskRow* merge = m.AddChild(nullptr, mergeRecord("Merged Item 1", 1), true);
    // Members are added with false and, as checked below, get no check box.
    TaskRow* m1 = m.AddChild(merge, fileRecord("/v/b.mp4", 2), false);
    TaskRow* m2 = m.AddChild(merge, fileRecord("/v/c.mp4", 3), false);

    EXPECT_EQ(names(m), (std::vector<std::string>{
                            "a.avi", "Clip", "StartTime = 00:00:00.000",
                            "EndTime   = 00:00:02.000", "TotalTime = 00:00:02.000",
                            "Merged Item 1", "b.mp4", "c.mp4"}));
    // Last is the last row in tree order, here the deepest row, the second member.
    EXPECT_EQ(m.Last(), m2);

    TaskRow* param = clip->Child(0);
    EXPECT_EQ(file->Level(), 0);
    EXPECT_EQ(clip->Level(), 1);
    EXPECT_EQ(param->Level(), 2);
    EXPECT_EQ(file->Kind(), RowKind::File);
    EXPECT_EQ(merge->Kind(), RowKind::Merge);
    EXPECT_EQ(m1->Kind(), RowKind::Member);
    EXPECT_EQ(clip->Kind(), RowKind::Edit);
    EXPECT_EQ(param->Kind(), RowKind::Parameter);
    EXPECT_EQ(TopRow(param), file);
    EXPECT_EQ(TopRow(m2), merge);
    EXPECT_EQ(TopRow(merge), merge);
    // The invisible root has no task above it.
    EXPECT_EQ(TopRow(m.Root()), nullptr);

    // Check boxes: tasks and edit rows have one, created checked; members and parameters none.
    EXPECT_TRUE(file->IsChecked());
    EXPECT_TRUE(clip->IsChecked());
    EXPECT_FALSE(m1->HasCheckBox());
    EXPECT_FALSE(param->HasCheckBox());
    EXPECT_EQ(m.data(m.IndexOf(m1), Qt::CheckStateRole), QVariant());

    EXPECT_EQ(m.FindByID(3), m2);
    EXPECT_EQ(m.FindByID(42), nullptr);
    // RowOf maps an index in any column, here column 3, back to its row.
    EXPECT_EQ(m.RowOf(m.IndexOf(m1, 3)), m1);

    // Removing the file row also removes its Clip row and the Clip row's parameter lines.
    m.RemoveRow(file);
    EXPECT_EQ(names(m), (std::vector<std::string>{"Merged Item 1", "b.mp4", "c.mp4"}));
    m.Clear();
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_EQ(m.Last(), nullptr);
}

TEST(TaskModel, HeaderCaptionsAndAlignment)
{
    TaskModel m;
    const char* captions[] = {"File Name", "Duration", "Size", "Profile", "Estimated Size",
                              "States"};
    ASSERT_EQ(m.columnCount(), 6);
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(m.headerData(c, Qt::Horizontal).toString(), captions[c]);
        const auto align = m.headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt();
        EXPECT_EQ(align & Qt::AlignHorizontal_Mask, c == 0 ? Qt::AlignLeft : Qt::AlignHCenter);
    }
}

// The user's check box click goes through setData and reports the row; program code setting
// the state directly (Check All) does not.
TEST(TaskModel, UserCheckIsReportedDirectCheckIsNot)
{
    TaskModel m;
    TaskRow* file = m.AddChild(nullptr, fileRecord("/v/a.avi", 0), true);
    QSignalSpy spy(&m, &TaskModel::rowChecked);

    // Setting the state directly emits no rowChecked; the spy stays at zero.
    m.SetCheckState(file, CheckState::Unchecked);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(file->IsChecked());

    ASSERT_TRUE(m.setData(m.IndexOf(file), Qt::Checked, Qt::CheckStateRole));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<TaskRow*>(), file);
    EXPECT_TRUE(file->IsChecked());
    EXPECT_TRUE(m.flags(m.IndexOf(file)) & Qt::ItemIsUserCheckable);
}
