/*
 * Checks RestoreTaskProfiles, which matches the tasks in a TaskModel against the store's profile
 * table. Each case adds one top-level task with an old index, name, video flag and state, and the
 * test then checks the index, name, state and tooltip note the task ends with.
 */
#include "profiles/RestoredProfiles.h"
#include "profiles/ProfileStore.h"
#include "tasks/TaskModel.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TFormat profile(const std::string& name, int width)
{
    // Width 0 also gives height 0, the audio-only form.
    TFormat f;
    f.Name = f.BuiltInName = name;
    f.Extension = ".mp4";
    f.Width = width;
    f.Height = width ? 240 : 0;
    f.Audio_Bitrate = 128000;
    return f;
}

}  // namespace

// A restored task keeps its profile where it still is, follows it where it moved, and takes the
// current profile (said in its tooltip) where it is gone; done tasks stay done.
TEST(RestoredProfiles, TasksFollowMovedProfilesAndGetTheCurrentOneForGoneProfiles)
{
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString() + "/";
    ProfileStore store({d + "format.dat", d + "User.ini", d + "Setup.ini"});
    // Three built-ins are set directly, without LoadProfiles, so no file is read, and profile 0 is
    // current.
    store.Formats = {profile("Video A", 320), profile("Audio B", 0), profile("Video C", 640)};
    store.BuiltInHigh = 2;
    store.CurrentProfile = 0;

    struct Case {
        const char* what;
        int32_t index;
        std::string name;
        bool video;
        std::string state;
        // Expected:
        int32_t index2;
        std::string name2;
        std::string state2;
        const char* note;  // a part of the tooltip; empty: none
    };
    // "moved": index 7 is past the table, but the name "Audio B" is at 1. "gone": neither index 4
    // nor "My Phone" matches, so the task takes current profile 0. Without video, that task is
    // left with no profile instead.
    const std::vector<Case> cases = {
        {"in place", 2, "Video C", true, "Ready", 2, "Video C", "Ready", ""},
        {"moved", 7, "Audio B", true, "Ready", 1, "Audio B", "Ready", ""},
        {"gone", 4, "My Phone", true, "Ready", 0, "Video A", "Ready", "\"My Phone\" no longer exists; the current profile \"Video A\""},
        {"gone, done", 4, "My Phone", true, "Done", 0, "Video A", "Done", "the current profile"},
        {"gone, no pictures", 4, "My Phone", false, "Ready", -1, "---", "---", "choose a profile"},
        {"none yet", -1, "---", true, "---", -1, "---", "---", ""},
    };
    TaskModel m;
    for (const Case& c : cases) {
        TTree t;
        t.FileName = c.what;
        t.ProfileIndex = c.index;
        t.ProfileName = c.name;
        t.HasVideo = c.video;
        t.HasAudio = true;
        t.State = RowStateFromText(c.state);
        t.Width = 123;  // the task's own setting
        m.AddChild(nullptr, t, true);
    }
    // Four tasks change: moved, gone, gone-done and gone-without-pictures; in place and none yet
    // do not.
    EXPECT_EQ(RestoreTaskProfiles(m, store), 4);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const TaskRow* row = m.TopLevel(static_cast<int>(i));
        EXPECT_EQ(row->data.ProfileIndex, c.index2);
        EXPECT_EQ(row->data.ProfileName, c.name2);
        EXPECT_EQ(RowStateText(row->data.State), c.state2);
        // Only tasks whose index stayed the same are checked for the width they had.
        if (c.index2 == c.index) {
            EXPECT_EQ(row->data.Width, 123) << "settings of a kept profile stay the task's own";
        }
        if (*c.note)
            EXPECT_NE(row->Note.find(c.note), std::string::npos) << row->Note;
        else
            EXPECT_TRUE(row->Note.empty()) << row->Note;
    }
}
