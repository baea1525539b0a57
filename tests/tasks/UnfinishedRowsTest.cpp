/*
 * Checks that ResetUnfinishedRows sets top-level rows left in a state other than "Done" back to
 * "Ready" and returns how many rows it changed, while nested rows keep their state.
 */
#include "tasks/TaskModel.h"
#include "tasks/UnfinishedRows.h"

#include <gtest/gtest.h>

namespace {

// Builds a record whose path and name are both "f" plus the id, so id 3 gives "f3".
TTree record(int id, const std::string& state, bool merge = false)
{
    TTree t;
    t.ID = id;
    t.FilePath = t.FileName = "f" + std::to_string(id);
    t.ProfileName = "MP4";
    t.State = state;
    t.IsMerge = merge;
    return t;
}

}  // namespace

TEST(UnfinishedRows, RowsARunLeftBehindAreReadyAgain)
{
    TaskModel model;
    TaskRow* a = model.AddChild(nullptr, record(3, "Converting"), true);
    TaskRow* merge = model.AddChild(nullptr, record(5, "Waiting", true), true);
    model.AddChild(merge, record(3, "Converting"), false);  // below the top level: left alone
    TaskRow* done = model.AddChild(nullptr, record(8, "Done"), true, false);

    // Two rows change: the top-level "Converting" row and the "Waiting" merge row. The nested
    // child and the "Done" row are not counted.
    EXPECT_EQ(ResetUnfinishedRows(model), 2);
    EXPECT_EQ(a->data.State, "Ready");
    EXPECT_EQ(merge->data.State, "Ready");
    EXPECT_EQ(done->data.State, "Done");
    EXPECT_EQ(merge->Child(0)->data.State, "Converting");
}
