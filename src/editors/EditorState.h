#pragma once

class TaskRow;

// State shared by the effect, clip and crop dialogs.

// The task (a top-level row of the task list) that the open edit dialog edits; null while no
// dialog is open. Set only for a dialog's showing (TEditedTask): the dialogs are modal, so the
// row cannot go away meanwhile, and afterwards nothing points at a row that may be removed.
extern TaskRow* CurrentTask;

// Makes `task` the CurrentTask for as long as it lives (around a dialog's showing).
class TEditedTask {
public:
    explicit TEditedTask(TaskRow* task) { CurrentTask = task; }
    ~TEditedTask() { CurrentTask = nullptr; }
    TEditedTask(const TEditedTask&) = delete;
    TEditedTask& operator=(const TEditedTask&) = delete;
};

// Set while the program itself writes into an edit box, so that the box's change handler does
// nothing.
extern bool SyncGuard;
