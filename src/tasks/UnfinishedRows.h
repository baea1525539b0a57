#pragma once

#include <string>

class TaskModel;

// Whether `path` names a complete output: a regular file that is not empty. (Outputs take their
// name only once complete.)
bool OutputStands(const std::string& path);

// When a kept list is restored: a top-level row whose output was chosen (OutputFile) and stands
// complete is "Done", since its run converted it even if the process ended before that was
// kept; every other row still "Converting" or "Waiting" is "Ready" again. Returns how many rows
// changed.
int ResetUnfinishedRows(TaskModel& model);
