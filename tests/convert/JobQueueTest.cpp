// The queue of a run's jobs on its own: how each job's status moves, and what the pass's
// progress makes of jobs that joined, converted or ended.
#include "convert/JobQueue.h"

#include <gtest/gtest.h>

namespace {

// Tests the job queue's two pure parts: JobStatusAfter as a table of status plus event to next
// status, and TJobQueue's progress summary (WorkDone, TotalPercent, AnyUnended) over jobs built by
// a local helper. Each table row runs in a loop, tagged so that a failure names its case.
TEST(JobQueue, StatusesMoveOnlyUntilTheJobEnded)
{
    using S = TJobStatus;
    using E = TJobEvent;
    struct Case {
        S now;
        E event;
        S after;
    };
    // Ended statuses (Done, Failed, Stopped) ignore every event listed here, while Waiting and
    // Converting take the event's outcome, with Progress giving Converting.
    const Case cases[] = {
        {S::Waiting, E::Progress, S::Converting},   {S::Waiting, E::Finished, S::Done},
        {S::Waiting, E::Failed, S::Failed},         {S::Waiting, E::Stopped, S::Stopped},
        {S::Converting, E::Progress, S::Converting}, {S::Converting, E::Finished, S::Done},
        {S::Converting, E::Failed, S::Failed},      {S::Converting, E::Stopped, S::Stopped},
        {S::Done, E::Progress, S::Done},            {S::Done, E::Failed, S::Done},
        {S::Failed, E::Finished, S::Failed},        {S::Stopped, E::Progress, S::Stopped},
    };
    // The enums are cast to int so a failing pair prints as numbers.
    for (const Case& c : cases)
        EXPECT_EQ(JobStatusAfter(c.now, c.event), c.after)
            << static_cast<int>(c.now) << " + " << static_cast<int>(c.event);
}

TEST(JobQueue, ProgressCountsJobsThatJoinedAndEnded)
{
    const auto job = [](int64_t length, int64_t done, int percent, TJobStatus status) {
        TQueuedJob j;
        j.Length = length;
        j.Done = done;
        j.Percent = percent;
        j.Status = status;
        return j;
    };
    struct Case {
        const char* what;
        std::vector<TQueuedJob> jobs;
        double work;
        int percent;
        bool unended;
    };
    // Worked numbers: lengths 4 and 4 with 4 and 2 done give 6/8 = 0.75; a failed job of length 2
    // counts as 2 done, so (2+6)/8 = 1; without lengths, 40% and a stopped job counted as 100%
    // average 70.
    const std::vector<Case> cases = {
        {"empty", {}, 0, 0, false},
        {"one of two long ones done, the other half way",
         {job(4, 4, 100, TJobStatus::Done), job(4, 2, 50, TJobStatus::Converting)}, 0.75, 75, true},
        {"a job joined at the end of a done one: half the work left",
         {job(4, 4, 100, TJobStatus::Done), job(4, 0, 0, TJobStatus::Waiting)}, 0.5, 50, true},
        {"a failed job counts whole", {job(2, 1, 50, TJobStatus::Failed), job(6, 6, 100, TJobStatus::Done)}, 1, 100, false},
        {"lengths unknown: by percentage", {job(0, 0, 40, TJobStatus::Converting), job(0, 0, 0, TJobStatus::Stopped)}, 0.7, 70, true},
    };
    for (const Case& c : cases) {
        // The trace adds the case's text to any failure inside this iteration.
        SCOPED_TRACE(c.what);
        const TJobQueue queue{c.jobs};
        EXPECT_DOUBLE_EQ(queue.WorkDone(), c.work);
        EXPECT_EQ(queue.TotalPercent(), c.percent);
        EXPECT_EQ(queue.AnyUnended(), c.unended);
    }
}

}  // namespace
