#pragma once

#include <string_view>

// Where a row of the task list stands. The list shows, and the task list file keeps, each state
// as the text RowStateText gives.
enum class TRowState {
    None,        // "": rows below a task (members, edits, parameters)
    NoProfile,   // "---": no profile applied yet
    Ready,       // "Ready": to convert
    Waiting,     // "Waiting": queued in a run, or a merge row whose pieces wait for the join
    Converting,  // "Converting"
    Done,        // "Done": converted
    Changed,     // "Changed": the source changed since it was added
    Missing,     // "Missing": the source is gone
};

// The text the list shows for `state`.
const char* RowStateText(TRowState state);
// The state a text names; a text no state has (written by a later version, or damaged) reads as
// Ready, so the row can still be converted.
TRowState RowStateFromText(std::string_view text);
