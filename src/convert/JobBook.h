#pragma once

#include "convert/JobBuilder.h"

#include <functional>
#include <string>
#include <vector>

class TFFmpegVCL;

// One merge row's first pass: the row, and the pieces its members were converted into, in order.
struct TMergeGroup {
    int32_t RowID = -1;
    std::vector<std::string> Pieces;
    bool operator==(const TMergeGroup&) const = default;
};

// The bookkeeping that ties the conversion component's tasks back to rows of the task list.
// The main window owns one; the start command empties the lists, the progress dialog's close
// empties MergeGroups and clears FinalPass.
struct TJobBook {
    // ID of the row each component task belongs to, in task order. Merge members add their
    // merge row's ID. Not filled while FinalPass is set.
    std::vector<int32_t> TaskIDList;
    // The merge groups of the first pass, in the order of their rows; kept through the join,
    // whose pieces they name.
    std::vector<TMergeGroup> MergeGroups;
    bool JoinInputs = false;  // set by the join step, kept for the rest of the program's life
    bool FinalPass = false;   // join pass, or a run the user stopped
    // Why the last input or output could not be added: the component's reason, read before
    // the component task is removed (which forgets it).
    std::string LastError;

    TJobFlags Flags() const { return {JoinInputs, FinalPass}; }
    // Every group's pieces, in order.
    std::vector<std::string> Pieces() const;
};

// With `newTask` set: adds a component task for the input and returns its index, or -1 when
// the input cannot be opened. Otherwise adds the input to task `index` and returns `index`
// whatever that call gives.
int AddJobInput(TFFmpegVCL& ffvcl, int index, const TInputOptions& input, bool newTask);

// Sets the output of task `index`. On success records the task's row (TaskIDList, unless
// FinalPass) and, for a merge row, the piece's name (in its group, the last of MergeGroups). On failure keeps the
// component's reason in book.LastError and removes the component task. When another writer took the chosen name between choosing and creating,
// the next free name of the same naming is tried (output.FileName tells the one used).
bool AddJobOutput(TFFmpegVCL& ffvcl, TJobBook& book, const TJobSettings& settings, int index,
                  TOutputOptions& output, const TTree& task);

enum class TJobResult {
    Added,         // the task's job is in the component
    NotConverted,  // nothing to convert (no profile, or already done)
    InputFailed,   // the source cannot be opened
    OutputFailed,  // the output cannot be set up
};

// The start command's job for one file row: its input, then its output.
TJobResult AddTaskJob(TFFmpegVCL& ffvcl, TJobBook& book, const TJobSettings& settings,
                      TTree& task);

// The first pass of a merge row: one component task per member (children that are "Effect"
// rows are passed over), each converted with the merge row's profile and edits into its own
// piece; members that cannot be opened are skipped. Records the row's group in MergeGroups. The merge row takes each member's picture size in turn.
// Returns OutputFailed when a piece's output cannot be set up (the caller ends the start),
// otherwise Added (also when every member was skipped) or NotConverted.
TJobResult AddMergeJobs(TFFmpegVCL& ffvcl, TJobBook& book, const TJobSettings& settings,
                        TTree& mergeRow, const std::vector<const TTree*>& children);

// The join step of merge groups: every group's pieces become the inputs of one component task
// whose output concatenates them, by stream copy unless a container rule says otherwise, into
// the output folder under the merge row's name. `findRow` gives the row of an ID (or null);
// `nextTaskId` is the program's task counter. On success TaskIDList maps each join task to
// its merge row. Returns false when a group's output cannot be
// set up ("Merge Error!"); groups after it are not added. A group none of whose pieces can be
// opened (all its members failed) gets no task; its row's ID goes to `unjoined`.
bool AddJoinJobs(TFFmpegVCL& ffvcl, TJobBook& book, const TJobSettings& settings,
                 const std::function<const TTree*(int id)>& findRow, int& nextTaskId,
                 std::vector<int32_t>* unjoined = nullptr);

// The record a group's join output is built from: the merge row's output name and settings,
// stream copy, no edits, the aspect of the frame.
TTree JoinRecord(const TTree& mergeRow, int32_t id);
