#pragma once

#include "tasks/TaskModel.h"

#include <QByteArray>
#include <cstdint>
#include <string>
#include <vector>

// The task list kept on disk ("Tasks.json" in the settings folder), so that a crash, a kill or
// a restart loses nothing a user set up: every row of every kind with its whole record, its
// place in the tree and its check box, and the task number counter.
//
// The file is versioned JSON text. A file of a newer version, or one that cannot be read as a
// list of this version, is refused whole: the caller keeps it aside and starts empty.

inline constexpr int kTaskListVersion = 1;
// A list of many thousands of rows stays far below this; anything larger is not ours.
inline constexpr qint64 kTaskListMaxBytes = 64ll * 1024 * 1024;

// What a save writes, copied from the model: every row in list order with its depth (0 for a
// task), so the text can be made on another thread while the window changes the model.
struct TaskListSnapshot {
    struct Row {
        TTree data;
        int64_t sourceSize = -1;
        int64_t sourceModifiedMs = 0;
        int check = -1;  // a CheckState, -1 without a check box
        int depth = 0;
    };
    std::vector<Row> rows;
    int32_t nextTaskID = 0;
};

TaskListSnapshot SnapshotTaskList(const TaskModel& model, int32_t nextTaskID);

// The whole list as the file's text.
QByteArray TaskListToJson(const TaskListSnapshot& snapshot);
QByteArray TaskListToJson(const TaskModel& model, int32_t nextTaskID);

// Replaces the rows of `model` by the list in `json`. On success returns true and sets
// `nextTaskID` above every restored row's ID; a list whose task numbers collide or leave the
// counter no room has its rows numbered afresh. On failure the model is left empty, `error`
// says what is wrong, and false is returned.
bool TaskListFromJson(const QByteArray& json, TaskModel& model, int32_t& nextTaskID,
                      std::string& error);

// Writes `text` (a list made by TaskListToJson) atomically: a temporary file beside `path`,
// flushed to the disk, then renamed over it; a link at `path` is replaced, never written
// through. Safe to call from any thread.
bool WriteTaskListText(const std::string& path, const QByteArray& text, std::string& error);

// Writes the list atomically: a temporary file beside `path`, flushed to the disk, then renamed
// over it, so a power cut leaves either the old list or the new one, never half of one.
bool SaveTaskList(const std::string& path, const TaskModel& model, int32_t nextTaskID,
                  std::string& error);

enum class TaskListLoad { Loaded, NoFile, Refused };

// Reads the list at `path` into `model`. A missing file gives an empty list (NoFile). A file
// that is not a regular file, too large, damaged or of a newer version is moved aside to
// `path` + ".broken" (replacing an older one) and gives an empty list (Refused) with the reason
// in `error`, naming the file. A list read through a link (Loaded) leaves a notice in `error`
// that the next save replaces the link by a file of its own.
TaskListLoad LoadTaskList(const std::string& path, TaskModel& model, int32_t& nextTaskID,
                          std::string& error);

// Notes the size and time of every file and member row's source that has none yet; called
// before a save, so the saved list keeps what the source was when the row came in.
void StampSources(TaskModel& model);

// After a load: every row whose source file is gone or differs (size or time) from what the
// list kept is shown as such, with a tooltip that says what happened; a "Done" task stays
// "Done". Rows are never dropped. Returns how many rows were marked.
int MarkChangedSources(TaskModel& model);
