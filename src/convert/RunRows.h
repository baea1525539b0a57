#pragma once

#include "tasks/RowState.h"

#include <cstdint>
#include <string>
#include <vector>

struct TJobQueue;
class TaskModel;
class TaskRow;

// How a conversion run reads and writes the rows of the task list.

// A task ID as the merge dialog keeps it (decimal text); -1 when the text does not start with a
// number.
int32_t TaskIdOf(const std::string& text);

// A top-level row the start command converts: checked, with a profile, not "Done".
bool RowToConvert(const TaskRow& row);

// The row that component task `taskIndex` belongs to: job `taskIndex` of the queue names
// its ID, the row is the first with that ID in list order. Null when the index is outside the
// list or no row has it.
TaskRow* RowOfTask(const TaskModel& model, const TJobQueue& queue, int taskIndex);

// The state a row takes when one of its tasks has converted to its end: "Done", or "Waiting"
// for a merge row whose pieces still wait for the join.
TRowState FinishedTaskState(bool isMergeRow, bool finalPass);

// After the progress dialog closed: every top-level row that is not "Done" is "Ready" again (if
// it was "Converting" or "Waiting") and names no output. Returns how many rows changed.
int ResetRowsAfterRun(TaskModel& model);
