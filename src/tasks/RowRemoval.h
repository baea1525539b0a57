#pragma once

#include "tasks/TaskModel.h"

#include <vector>

// What "Remove" does with the selected rows, decided before anything changes.
struct RemovePlan {
    // A member of a merge row that has fewer than three children was selected: a merge keeps at
    // least two pieces, so nothing at all is removed (and no edit flag is cleared).
    bool refused = false;
    // Parameter rows: deselected, never removed on their own.
    std::vector<TaskRow*> deselect;
    // "Effect", "Clip" and "Crop" rows whose edit flag on the parent is cleared.
    std::vector<TaskRow*> editRows;
    // The rows to delete with their children, in list order; none lies below another.
    std::vector<TaskRow*> remove;
};

// `selected`: the selected rows in list order.
RemovePlan PlanRemove(const std::vector<TaskRow*>& selected);

// Clears EffectOn, ClipOn or CropOn of each edit row's parent.
void ClearEditFlags(const RemovePlan& plan);
