/*
 * Computes status changes and progress totals for the jobs of one pass. JobStatusAfter folds told
 * events into a job's status. JobEnded decides which jobs WorkDone, TotalPercent and AnyUnended
 * count as whole. At, RowIDs and PiecesOf read the queue by task index or by row.
 */
#include "convert/JobQueue.h"

#include <algorithm>
#include <cmath>

bool JobEnded(TJobStatus status)
{
    return status == TJobStatus::Done || status == TJobStatus::Failed || status == TJobStatus::Stopped;
}

TJobStatus JobStatusAfter(TJobStatus now, TJobEvent event)
{
    // Done, Failed and Stopped are final, so a late Progress after Finished cannot put a job back
    // to Converting.
    if (JobEnded(now))
        return now;
    switch (event) {
    case TJobEvent::Progress: return TJobStatus::Converting;
    case TJobEvent::Finished: return TJobStatus::Done;
    case TJobEvent::Failed: return TJobStatus::Failed;
    case TJobEvent::Stopped: return TJobStatus::Stopped;
    }
    return now;
}

double TJobQueue::WorkDone() const
{
    if (Jobs.empty())
        return 0;
    int64_t length = 0, done = 0;
    double shares = 0;
    int unknown = 0;
    for (const TQueuedJob& j : Jobs) {
        const bool ended = JobEnded(j.Status);
        // Jobs of known length are weighed by microseconds. Done is capped at Length so an
        // overshoot cannot push the share past 1.
        if (j.Length > 0) {
            length += j.Length;
            done += ended ? j.Length : std::min(j.Done, j.Length);
        } else {
            ++unknown;
            shares += ended ? 1.0 : j.Percent / 100.0;
        }
    }
    const double known = length > 0 ? static_cast<double>(done) / static_cast<double>(length) : 0;
    if (unknown == 0)
        return known;
    // The known-length jobs together count as their number of whole jobs. Example: one job of 100
    // with 50 done and one of unknown length at 40%: known 0.5, then (0.5 × 1 + 0.4) / 2 = 0.45.
    const double knownJobs = static_cast<double>(Jobs.size() - static_cast<size_t>(unknown));
    return (known * knownJobs + shares) / static_cast<double>(Jobs.size());
}

int TJobQueue::TotalPercent() const
{
    if (Jobs.empty())
        return 0;
    double sum = 0;
    for (const TQueuedJob& j : Jobs)
        sum += JobEnded(j.Status) ? 100 : j.Percent;
    // Rounded to the nearest whole percent and held in 0..100. Example: 100, 33 and 0 give 133 /
    // 3, which becomes 44.
    return std::clamp(static_cast<int>(std::lround(sum / static_cast<double>(Jobs.size()))), 0, 100);
}

bool TJobQueue::AnyUnended() const
{
    return std::any_of(Jobs.begin(), Jobs.end(), [](const TQueuedJob& j) { return !JobEnded(j.Status); });
}

TQueuedJob* TJobQueue::At(int taskIndex)
{
    return taskIndex >= 0 && static_cast<size_t>(taskIndex) < Jobs.size() ? &Jobs[static_cast<size_t>(taskIndex)]
                                                                          : nullptr;
}

const TQueuedJob* TJobQueue::At(int taskIndex) const
{
    return const_cast<TJobQueue*>(this)->At(taskIndex);
}

std::vector<int32_t> TJobQueue::RowIDs() const
{
    std::vector<int32_t> ids;
    for (const TQueuedJob& j : Jobs)
        ids.push_back(j.RowID);
    return ids;
}

std::vector<std::string> TJobQueue::PiecesOf(int32_t rowId) const
{
    std::vector<std::string> pieces;
    for (const TQueuedJob& j : Jobs)
        if (j.RowID == rowId)
            pieces.insert(pieces.end(), j.Pieces.begin(), j.Pieces.end());
    return pieces;
}
