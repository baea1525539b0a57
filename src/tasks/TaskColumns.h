#pragma once

#include <vector>

// How the task list's columns share its width, without a window.
namespace TaskColumns {

// The widths of the columns when `available` pixels are shared out. A column that is not
// `flexible` (and the `pinned` one, the column the user is dragging; -1 for none) takes
// `wanted`, at least `least`; the flexible ones share what is left in proportion to `wanted`,
// each at least its `least`, so that together they fill `available` exactly. A pinned column
// gives up what the others need at least. When even the least widths do not fit, every
// column takes its least (the list then scrolls). All vectors are of one size.
std::vector<int> Share(int available, const std::vector<int>& wanted, const std::vector<int>& least,
                       const std::vector<bool>& flexible, int pinned = -1);

}  // namespace TaskColumns
