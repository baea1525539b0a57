#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Where one job of a pass stands.
enum class TJobStatus {
    Waiting,     // in the queue, not taken by a worker yet (or taken, with no progress told)
    Converting,  // its progress was told
    Done,        // converted to its end
    Failed,      // ended with an error; its partial output is gone
    Stopped,     // ended by the user's stop
};

// What is told of a job.
enum class TJobEvent { Progress, Finished, Failed, Stopped };

// The status a job has after `event`: an ended job stays as it ended.
TJobStatus JobStatusAfter(TJobStatus now, TJobEvent event);
bool JobEnded(TJobStatus status);

// One job of a pass, in component task order: the row it converts, the pieces it writes or
// joins, where it stands and how it ended.
struct TQueuedJob {
    int64_t Length = 0;  // microseconds of media it converts; 0 unknown
    int64_t Done = 0;    // microseconds converted so far
    int Percent = 0;
    TJobStatus Status = TJobStatus::Waiting;
    int32_t RowID = -1;  // the task list row (a merge member's job: its merge row)
    std::string Source;  // the file it converts (a merge piece's: its member's); empty for a join
    // A merge row's first pass: the one piece this job writes; its join: the group's pieces,
    // in order. Empty for other jobs.
    std::vector<std::string> Pieces;
    std::string Output;  // the file it writes; written once Status is Done
    std::string Error;   // why it failed (Status Failed)
};

// The jobs of the pass a run converts, in task order: jobs join at the end while it runs and a
// waiting one may leave. Plain data, on the user-interface thread only.
struct TJobQueue {
    std::vector<TQueuedJob> Jobs;

    // The share of the pass's work done, 0..1: each job weighs what it converts (its length of
    // media); ended jobs count whole, jobs of unknown length by their percentage.
    double WorkDone() const;
    // Percent of the pass, each job weighing the same: ended jobs whole, the others by their
    // percentage.
    int TotalPercent() const;
    // Whether a job has not ended (never taken, or still converting).
    bool AnyUnended() const;
    // The job of component task `taskIndex`, or null outside the queue.
    TQueuedJob* At(int taskIndex);
    const TQueuedJob* At(int taskIndex) const;
    // The row of each job, in order.
    std::vector<int32_t> RowIDs() const;
    // The pieces the jobs of row `rowId` write or join, in job order.
    std::vector<std::string> PiecesOf(int32_t rowId) const;
};
