/*
 * Repairs each top-level task whose stored profile index no longer holds a profile of its stored
 * name. Such a task first takes the same name found elsewhere in the store, or else the store's
 * current profile, or else has its profile cleared. Each repaired row gets a note, and RowChanged
 * is called for it.
 */
#include "profiles/RestoredProfiles.h"

#include "profiles/OutputSettings.h"
#include "profiles/ProfileStore.h"
#include "tasks/TaskModel.h"

namespace {

// Compares names exactly, case included; the first match wins.
int32_t FindByName(const ProfileStore& store, const std::string& name)
{
    for (size_t i = 0; i < store.Formats.size(); ++i)
        if (store.Formats[i].Name == name)
            return static_cast<int32_t>(i);
    return -1;
}

}  // namespace

int RestoreTaskProfiles(TaskModel& model, const ProfileStore& store)
{
    int changed = 0;
    for (int i = 0; i < model.TopLevelCount(); ++i) {
        TaskRow* row = model.TopLevel(i);
        TTree& task = row->data;
        if (task.ProfileIndex < 0)
            continue;  // no profile applied yet
        if (store.IsProfile(task.ProfileIndex) &&
            store.Formats[static_cast<size_t>(task.ProfileIndex)].Name == task.ProfileName)
            continue;

        // The same profile moved: the task keeps its own settings under the new index.
        const int32_t moved = FindByName(store, task.ProfileName);
        if (moved >= 0) {
            task.ProfileIndex = moved;
        } else {
            // The lost name is copied because ApplyProfileToTask overwrites ProfileName.
            const std::string lost = task.ProfileName;
            const TRowState state = task.State;
            const int32_t p = store.CurrentProfile;
            std::string note = "The profile \"" + lost + "\" no longer exists; ";
            if (store.IsProfile(p) && OutputSettings::ApplyProfileToTask(task, p, store.Formats[static_cast<size_t>(p)])) {
                note += "the current profile \"" + task.ProfileName + "\" was given instead.";
                // ApplyProfileToTask may set a new state; only a task that was Done gets Done
                // back.
                task.State = state == TRowState::Done ? state : task.State;
            } else {
                task.ProfileIndex = -1;
                task.ProfileName = task.EstimatedSize = "---";
                task.State = TRowState::NoProfile;
                note += "choose a profile for this file.";
            }
            // A new note goes below any note the row already has, separated by a newline.
            row->Note = row->Note.empty() ? note : row->Note + "\n" + note;
        }
        model.RowChanged(row);
        ++changed;
    }
    return changed;
}
