#pragma once

#include "convert/JobBuilder.h"
#include "convert/JobQueue.h"

#include <functional>
#include <string>
#include <vector>

class TFFmpegVCL;

// What a run's job builders keep besides the component's tasks: the queue (one record per
// task: its row, pieces and outcome) and what belongs to the run as a whole. The start command
// empties the queue and the merge rows; the progress dialog's close removes the pieces and
// clears FinalPass.
struct TJobBook {
    // One job per component task, in task order. Not added to while FinalPass is set; the join
    // replaces the first pass's jobs with its own.
    TJobQueue Queue;
    // The merge rows of the first pass, in list order, kept through the join (a row none of
    // whose members could be opened has no job, and still ends unjoined).
    std::vector<int32_t> MergeRows;
    // Every piece the run's merge rows write, until the run is closed and they go.
    std::vector<std::string> PieceFiles;
    bool JoinInputs = false;  // set by the join step, kept for the rest of the program's life
    bool FinalPass = false;   // join pass, or a run the user stopped
    // Why the last input or output could not be added: the component's reason, read before
    // the component task is removed (which forgets it).
    std::string LastError;

    TJobFlags Flags() const { return {JoinInputs, FinalPass}; }
    // Empties the queue and what the run kept of its merge rows and pieces.
    void Clear();
};

// With `newTask` set: adds a component task for the input and returns its index, or -1 when
// the input cannot be opened. Otherwise adds the input to task `index` and returns `index`
// whatever that call gives.
int AddJobInput(TFFmpegVCL& ffvcl, int index, const TInputOptions& input, bool newTask);

// Sets the output of task `index`. On success queues the task's job (its row and output; unless
// FinalPass) and, for a merge row, the piece's name (in the job and in PieceFiles). On failure keeps the
// component's reason in book.LastError and removes the component task. When another writer took the chosen name between choosing and creating,
// the next free name of the same naming is tried (output.FileName tells the one used).
// With settings.CheckFolder the job is only checked (see TJobSettings): its name skips those
// of the jobs queued before it, as their created files would make it.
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
// piece; members that cannot be opened are skipped. Notes the row in MergeRows. The merge row takes each member's picture size in turn.
// Returns OutputFailed when a piece's output cannot be set up (the caller ends the start),
// otherwise Added (also when every member was skipped) or NotConverted.
TJobResult AddMergeJobs(TFFmpegVCL& ffvcl, TJobBook& book, const TJobSettings& settings,
                        TTree& mergeRow, const std::vector<const TTree*>& children);

// The join step of merge groups: every group's pieces become the inputs of one component task
// whose output concatenates them, by stream copy unless a container rule says otherwise, into
// the output folder under the merge row's name. `findRow` gives the row of an ID (or null);
// `nextTaskId` is the program's task counter. On success the queue holds one job per join task:
// its merge row and the pieces it joins. Returns false when a group's output cannot be
// set up ("Merge Error!"); groups after it are not added. A group none of whose pieces can be
// opened (all its members failed) gets no task; its row's ID goes to `unjoined`.
bool AddJoinJobs(TFFmpegVCL& ffvcl, TJobBook& book, const TJobSettings& settings,
                 const std::function<const TTree*(int id)>& findRow, int& nextTaskId,
                 std::vector<int32_t>* unjoined = nullptr);

// The record a group's join output is built from: the merge row's output name and settings,
// stream copy, no edits, the aspect of the frame.
TTree JoinRecord(const TTree& mergeRow, int32_t id);
