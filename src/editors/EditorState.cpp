/*
 * Storage for the shared edited-task pointer and sync flag, both starting cleared.
 */
#include "editors/EditorState.h"

TaskRow* CurrentTask = nullptr;
bool SyncGuard = false;
