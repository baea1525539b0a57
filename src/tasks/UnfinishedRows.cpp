/*
 * Tells whether an output file is complete and repairs the states of a restored task list.
 * ResetUnfinishedRows visits only top-level rows, calls OutputStands on each row's OutputFile and
 * reports every change to the model.
 */
#include "tasks/UnfinishedRows.h"

#include "tasks/TaskModel.h"

#include <sys/stat.h>

bool OutputStands(const std::string& path)
{
    struct stat st {};
    // lstat does not follow a symbolic link, so a link, even to a complete file, does not count.
    return !path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

int ResetUnfinishedRows(TaskModel& model)
{
    int changed = 0;
    for (int i = 0; i < model.TopLevelCount(); ++i) {
        TaskRow* row = model.TopLevel(i);
        // A row already Done or with the profile "---" is never marked Done here.
        if (row->data.State != TRowState::Done && row->data.ProfileName != "---" && OutputStands(row->data.OutputFile)) {
            // Converted, though the process ended before "Done" was kept: never converted twice.
            row->data.State = TRowState::Done;
            model.RowChanged(row);
            ++changed;
        } else if (row->data.State == TRowState::Converting || row->data.State == TRowState::Waiting) {
            row->data.State = TRowState::Ready;
            model.RowChanged(row);
            ++changed;
        }
    }
    return changed;
}
