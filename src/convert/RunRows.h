#pragma once

#include <string>
#include <vector>

class TaskModel;
class TaskRow;

// How a conversion run reads and writes the rows of the task list.

// A top-level row the start command converts: checked, with a profile, not "Done".
bool RowToConvert(const TaskRow& row);

// The row that component task `taskIndex` belongs to: entry `taskIndex` of TaskIDList names
// its ID, the row is the first with that ID in list order. Null when the index is outside the
// list, the entry is not a number or no row has it.
TaskRow* RowOfTask(const TaskModel& model, const std::vector<std::string>& taskIDList, int taskIndex);

// The state a row takes when one of its tasks has converted to its end: "Done", or "Waiting"
// for a merge row whose pieces still wait for the join.
const char* FinishedTaskState(bool isMergeRow, bool finalPass);

// After the progress dialog closed: every top-level row still "Converting" or "Waiting" is
// "Ready" again. Returns how many rows changed.
int ResetUnfinishedRows(TaskModel& model);

// How a run's rows ended: "Done" converted; any other state failed (or was never reached).
// Each row counts once, however many tasks it had.
struct RunResults {
    int converted = 0;
    int failed = 0;
};
RunResults CountRunResults(const TaskModel& model, const std::vector<std::string>& taskIDList);
