#pragma once

class TaskRow;

// State shared by the effect, clip and crop dialogs.

// The task (a top-level row of the task list) that the open edit dialog edits; null before the
// first dialog was opened. The dialogs are modal, so the row cannot go away while one is open.
extern TaskRow* CurrentTask;

// Set while the program itself writes into an edit box, so that the box's change handler does
// nothing.
extern bool SyncGuard;
