/*
 * Turns the task list's rows into what a conversion run needs and back: IDs parsed from text,
 * which rows to convert, which row a queued job belongs to, and the state rows return to once the
 * run's dialog has closed.
 */
#include "convert/RunRows.h"

#include "convert/JobQueue.h"
#include "tasks/TaskModel.h"

#include <algorithm>
#include <charconv>

int32_t TaskIdOf(const std::string& text)
{
    // from_chars leaves `id` untouched when no digits start the text, so -1 comes back; "12abc"
    // gives 12.
    int32_t id = -1;
    std::from_chars(text.data(), text.data() + text.size(), id);
    return id;
}

bool RowToConvert(const TaskRow& row)
{
    return row.IsChecked() && row.data.ProfileName != "---" && row.data.State != TRowState::Done;
}

TaskRow* RowOfTask(const TaskModel& model, const TJobQueue& queue, int taskIndex)
{
    const TQueuedJob* job = queue.At(taskIndex);
    return job ? model.FindByID(job->RowID) : nullptr;
}

TRowState FinishedTaskState(bool isMergeRow, bool finalPass)
{
    return isMergeRow && !finalPass ? TRowState::Waiting : TRowState::Done;
}

int ResetRowsAfterRun(TaskModel& model)
{
    int changed = 0;
    for (int i = 0; i < model.TopLevelCount(); ++i) {
        TaskRow* row = model.TopLevel(i);
        // Done rows keep their state and their output.
        if (row->data.State == TRowState::Done)
            continue;
        // An output chosen for a row the run did not convert names nothing of the row's.
        const bool unfinished = row->data.State == TRowState::Converting || row->data.State == TRowState::Waiting;
        // A Ready row without an output has nothing to reset and is not counted.
        if (!unfinished && row->data.OutputFile.empty())
            continue;
        if (unfinished)
            row->data.State = TRowState::Ready;
        row->data.OutputFile.clear();
        model.RowChanged(row);
        ++changed;
    }
    return changed;
}
