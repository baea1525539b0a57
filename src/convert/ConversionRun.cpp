#include "convert/ConversionRun.h"

#include "convert/PieceFolders.h"
#include "convert/RunProgress.h"
#include "convert/RunRows.h"
#include "media/FFmpegVCL.h"
#include "tasks/TaskModel.h"

#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include <filesystem>
#include <system_error>

namespace {

// A row's job that could not be set up (a merge row's members that cannot be opened are passed
// over instead).
bool RefusedJob(TJobResult result, bool mergeRow)
{
    return result == TJobResult::OutputFailed || (!mergeRow && result == TJobResult::InputFailed);
}

// Notes in `added` which row's job was refused and why.
void NoteRefusal(ConversionRun::JobsAdded& added, const std::string& file, const std::string& reason)
{
    added.Refused = true;
    added.File = file;
    added.Reason = reason.empty() ? "the job could not be set up" : reason;
    // The component's reasons usually start with the file they concern.
    if (added.Reason.front() != '/')
        added.Reason = file + ": " + added.Reason;
}

}  // namespace

ConversionRun::ConversionRun(TaskModel& tasks, TFFmpegVCL& converter, int& nextTaskId, QObject* parent)
    : QObject(parent), tasks_(tasks), converter_(converter), nextTaskId_(nextTaskId)
{
    qRegisterMetaType<TRunCounts>();
    joinTimer_ = new QTimer(this);
    joinTimer_->setInterval(500);
    connect(joinTimer_, &QTimer::timeout, this, [this] { JoinStep(); });
    converter_.OnProgress = [this](TFFmpegVCL*, const TProgressInfo& i) { Progress(i); };
    converter_.OnTerminate = [this](TFFmpegVCL*, const TTerminateInfo& i) { Terminate(i); };
    converter_.OnPreviewBitmap = [this](TFFmpegVCL*, const TPreviewInfo& i) { PreviewBitmap(i); };
    converter_.OnCustomHook = [this](TFFmpegVCL* s, THookInfo& i) { CustomHook(s, i); };
    connect(&tasks_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex& parent, int first, int last) {
                if (parent.isValid() || !Active())
                    return;
                for (int i = first; i <= last && i < tasks_.TopLevelCount(); ++i)
                    if (const TaskRow* row = tasks_.TopLevel(i); !row->data.IsMerge)
                        dropWaitingJob(row->data.ID);
            });
}

ConversionRun::~ConversionRun()
{
    Detach();
}

void ConversionRun::SetJoinRetry(int milliseconds)
{
    joinTimer_->setInterval(milliseconds);
}

// ---- Starting ----

TJobResult ConversionRun::addRowJob(TaskRow& row)
{
    TJobResult result;
    if (row.data.IsMerge) {
        std::vector<const TTree*> children;
        for (int c = 0; c < row.ChildCount(); ++c)
            children.push_back(&row.Child(c)->data);
        result = AddMergeJobs(converter_, book_, state_.settings, row.data, children);
    } else {
        result = AddTaskJob(converter_, book_, state_.settings, row.data);
    }
    if (RefusedJob(result, row.data.IsMerge))
        emit jobRefused(QString::fromStdString(row.data.FilePath), static_cast<int>(result),
                        QString::fromStdString(book_.LastError));
    return result;
}

ConversionRun::JobsAdded ConversionRun::joinRunning()
{
    JobsAdded added;
    if (book_.FinalPass || state_.stopped) {
        added.Busy = true;
        return added;
    }
    const int first = converter_.TaskCount();
    std::vector<TTree> hookRows;
    for (int i = 0; i < tasks_.TopLevelCount(); ++i) {
        TaskRow* row = tasks_.TopLevel(i);
        // A merge row converts in two passes: the pieces of a late one would miss the join.
        if (!RowToConvert(*row) || row->data.IsMerge || outcomeOf(row->data.ID))
            continue;
        const TJobResult result = addRowJob(*row);
        // The first refusal is told; the other rows still join.
        if (RefusedJob(result, false) && !added.Refused)
            NoteRefusal(added, row->data.FilePath, book_.LastError);
        if (result != TJobResult::Added)
            continue;
        state_.rows.push_back({row->data.ID});
        row->data.OutputFile = OutputOf(converter_.TaskCount() - 1);
        for (const TaskRow* r : tasks_.AllRows())
            if (r == row || r->Parent() == row || (r->Parent() && r->Parent()->Parent() == row))
                hookRows.push_back(r->data);
        tasks_.RowChanged(row);
    }
    const int count = converter_.TaskCount();
    if (count == first)
        return added;
    hook_.Append(hookRows, count - first);
    for (int i = first; i < count; ++i)
        if (TQueuedJob* job = book_.Queue.At(i))
            job->Length = converter_.TaskLength(i);
    emit outputsChosen();
    emit queueChanged();
    return added;
}

void ConversionRun::dropWaitingJob(int32_t rowId)
{
    if (book_.FinalPass)
        return;
    std::vector<TQueuedJob>& jobs = book_.Queue.Jobs;
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (jobs[i].RowID != rowId)
            continue;
        // A job a worker took converts on: the row's removal does not stop it.
        if (jobs[i].Status != TJobStatus::Waiting || !converter_.RemoveTask(static_cast<int>(i)))
            return;
        jobs.erase(jobs.begin() + static_cast<std::ptrdiff_t>(i));
        hook_.RemoveTask(static_cast<int>(i));
        std::erase_if(state_.rows, [rowId](const RowOutcome& r) { return r.RowID == rowId; });
        emit queueChanged();
        return;
    }
}

ConversionRun::JobsAdded ConversionRun::AddJobs(const TJobSettings& settings, bool keepGoing)
{
    if (Active())
        return joinRunning();
    JobsAdded added;
    if (!converter_.ClearTasks() || converter_.TaskCount() > 0) {
        added.Busy = true;
        return added;
    }
    book_.Clear();
    state_ = RunState{};
    state_.settings = settings;

    for (int i = 0; i < tasks_.TopLevelCount(); ++i) {
        TaskRow* row = tasks_.TopLevel(i);
        if (!RowToConvert(*row))
            continue;
        const TJobResult result = addRowJob(*row);
        if (RefusedJob(result, row->data.IsMerge)) {
            const std::string& file = row->data.FilePath;
            if (!keepGoing) {
                NoteRefusal(added, file, book_.LastError);
                // The (still empty) outputs created so far go with their jobs.
                converter_.ClearTasks();
                book_.Clear();
                state_.rows.clear();
                return added;
            }
        } else if (result == TJobResult::Added) {
            state_.rows.push_back({row->data.ID});
            // The output is known before it is written: kept with the row, it tells a later
            // start that the row converted even if the process ended before "Done" was kept.
            // A merge row's output is chosen by its join.
            row->data.OutputFile = row->data.IsMerge ? std::string() : OutputOf(converter_.TaskCount() - 1);
            // Settings the encoders cannot take were changed: the note says to what.
            if (const std::string note = converter_.LastError(); !row->data.IsMerge && !note.empty())
                emit jobNote(QString::fromStdString(row->data.FilePath), QString::fromStdString(note));
        }
        tasks_.RowChanged(row);
    }
    // Listed before they are written: a kill leaves pieces the next start knows as its own.
    PieceFolders::NotePieces(settings.MergeFolder, book_.PieceFiles);
    if (!state_.rows.empty())
        emit outputsChosen();
    return added;
}

int ConversionRun::JobCount() const
{
    return converter_.TaskCount();
}

QString ConversionRun::FirstJobLine() const
{
    return QString::fromStdString(JobLine(0, converter_.TaskCount(), converter_.GetOutputOptions(0).FileName));
}

std::string ConversionRun::OutputOf(int taskIndex) const
{
    // A checked job's component task writes elsewhere: the queue has the name it would write.
    if (const TQueuedJob* job = book_.Queue.At(taskIndex))
        return job->Output;
    return converter_.GetOutputOptions(taskIndex).FileName;
}

void ConversionRun::SetPriority(int preferenceIndex)
{
    converter_.ThreadPriority = preferenceIndex >= 0 && preferenceIndex <= 5
                                    ? static_cast<TThreadPriority>(preferenceIndex)
                                    : TThreadPriority::Normal;
}

void ConversionRun::SetSimultaneous(int count)
{
    simultaneous_ = std::max(count, 1);
}

int ConversionRun::SimultaneousFor(int requested)
{
    return requested > 0 ? requested : std::max(QThread::idealThreadCount(), 1);
}

void ConversionRun::takeQueue()
{
    std::vector<TQueuedJob>& jobs = book_.Queue.Jobs;
    jobs.resize(static_cast<size_t>(std::max(converter_.TaskCount(), 0)));
    for (size_t i = 0; i < jobs.size(); ++i) {
        TQueuedJob& job = jobs[i];
        job.Length = converter_.TaskLength(static_cast<int>(i));
        job.Done = 0;
        job.Percent = 0;
        job.Status = TJobStatus::Waiting;
        job.Error.clear();
    }
    latest_ = -1;
}

double ConversionRun::WorkDone() const
{
    return book_.Queue.WorkDone();
}

bool ConversionRun::Begin()
{
    // What the hook reads is replaced only while no worker runs.
    if (converter_.IsRunning())
        return false;
    // The hook reads this copy of the rows on the conversion thread, never the live list.
    hook_.Take(tasks_);
    hook_.PrepareTasks(converter_.TaskCount());
    state_.stopped = false;
    state_.joinFailed = false;
    converter_.Tag = 1;
    hook_.SetActive(true);
    takeQueue();
    if (!converter_.StartTask(simultaneous_))
        return false;
    emit started();
    return true;
}

// ---- While it runs ----

void ConversionRun::Pause()
{
    converter_.PauseTasks();
    emit pauseChanged(true);
}

void ConversionRun::Resume()
{
    converter_.ResumeTasks();
    emit pauseChanged(false);
}

bool ConversionRun::Paused() const
{
    return converter_.IsPaused();
}

void ConversionRun::Stop()
{
    // No join follows a stopped run; its end is delivered while StopTasks waits.
    book_.FinalPass = true;
    state_.stopped = true;
    converter_.StopTasks();
}

bool ConversionRun::Active() const
{
    return converter_.Tag == 1;
}

void ConversionRun::SetPreview(bool on)
{
    converter_.SetPreviewBitmap(on);
}

// ---- Afterwards ----

void ConversionRun::Close()
{
    // No join may start once the run's listeners have gone.
    joinTimer_->stop();
    converter_.Tag = 0;
    hook_.SetActive(false);
    // A run stopped early leaves the outputs of the jobs it never reached empty.
    converter_.ClearTasks();
    for (const std::string& piece : book_.PieceFiles) {
        std::error_code ec;
        std::filesystem::remove(piece, ec);
    }
    if (!book_.MergeRows.empty() || !book_.PieceFiles.empty())
        PieceFolders::NotePieces(state_.settings.MergeFolder, {});
    book_.MergeRows.clear();
    book_.PieceFiles.clear();
    book_.FinalPass = false;
}

void ConversionRun::Detach()
{
    joinTimer_->stop();
    hook_.SetActive(false);
    // Detaching waits for a hook call in progress, so nothing of the run's listeners runs
    // afterwards.
    converter_.OnCustomHook = nullptr;
    converter_.OnProgress = nullptr;
    converter_.OnTerminate = nullptr;
    converter_.OnPreviewBitmap = nullptr;
    converter_.StopTasks();
    // Outputs of jobs the run never reached are empty files: they go.
    converter_.ClearTasks();
}

// ---- The component's events ----

ConversionRun::RowOutcome* ConversionRun::outcomeOf(int32_t rowId)
{
    for (RowOutcome& r : state_.rows)
        if (r.RowID == rowId)
            return &r;
    return nullptr;
}

void ConversionRun::markRow(int taskIndex, RowOutcome::Result result)
{
    if (const TaskRow* row = RowOfTask(tasks_, book_.Queue, taskIndex))
        if (RowOutcome* r = outcomeOf(row->data.ID))
            r->Outcome = result;
}

void ConversionRun::Progress(const TProgressInfo& info)
{
    if (converter_.Tag == 0)
        return;
    emit jobProgress(info);
    const int i = info.TaskIndex;
    const int n = converter_.TaskCount();
    if (TaskRow* row = RowOfTask(tasks_, book_.Queue, i)) {
        if (row->data.State != TRowState::Converting) {
            row->data.State = TRowState::Converting;
            tasks_.RowChanged(row);
        }
    }
    const QString line = QString::fromStdString(JobLine(i, n, converter_.GetOutputOptions(i).FileName));
    const int p = TaskPercent(info.CurrentDuration, info.TotalDuration);
    if (TQueuedJob* queued = book_.Queue.At(i)) {
        TQueuedJob& job = *queued;
        if (job.Status == TJobStatus::Waiting) {
            job.Status = JobStatusAfter(job.Status, TJobEvent::Progress);
            latest_ = i;
            emit taskStarted(i, line);
        }
        if (job.Length <= 0 && info.TotalDuration > 0)
            job.Length = info.TotalDuration;
        job.Done = info.CurrentDuration;
        if (p >= 0)
            job.Percent = p;
        emit taskProgress(i, p);
    }
    // The job line and the task gauge follow the job that started last.
    if (i != latest_ && latest_ >= 0)
        return;
    emit jobLine(line);
    if (p < 0)
        return;  // no total duration: nothing to measure against
    emit taskPercent(p);
    emit totalPercent(book_.Queue.Jobs.empty() ? TotalPercent(p, i, n) : book_.Queue.TotalPercent());
}

void ConversionRun::Terminate(const TTerminateInfo& info)
{
    if (converter_.Tag == 0)
        return;
    if (info.TaskIndex >= 0) {
        const QString output = QString::fromStdString(converter_.GetOutputOptions(info.TaskIndex).FileName);
        if (TQueuedJob* job = book_.Queue.At(info.TaskIndex)) {
            job->Status = JobStatusAfter(job->Status, info.Finished    ? TJobEvent::Finished
                                                      : info.Exception ? TJobEvent::Failed
                                                                       : TJobEvent::Stopped);
            job->Output = output.toStdString();
            if (job->Status == TJobStatus::Failed)
                job->Error = info.ErrorText;
        }
        if (info.Finished) {
            if (TaskRow* row = RowOfTask(tasks_, book_.Queue, info.TaskIndex)) {
                row->data.State = FinishedTaskState(row->data.IsMerge, book_.FinalPass);
                // What "Open" and "Show in folder" of a finished row point at (a piece of a
                // merge row is no output of the row).
                if (row->data.State == TRowState::Done)
                    row->data.OutputFile = output.toStdString();
                tasks_.RowChanged(row);
                if (row->data.State == TRowState::Done)
                    markRow(info.TaskIndex, RowOutcome::Result::Converted);
            }
            emit taskFinished(info.TaskIndex, output);
        }
        if (info.Exception) {
            // A file standing under the failed job's name now (one that took it meanwhile) is
            // none of the row's.
            if (TaskRow* row = RowOfTask(tasks_, book_.Queue, info.TaskIndex); row && row->data.State != TRowState::Done)
                row->data.OutputFile.clear();
            // A member that failed leaves its group to be joined from the other pieces.
            if (book_.FinalPass)
                markRow(info.TaskIndex, RowOutcome::Result::Failed);
            else if (const TaskRow* row = RowOfTask(tasks_, book_.Queue, info.TaskIndex);
                     row && !row->data.IsMerge)
                markRow(info.TaskIndex, RowOutcome::Result::Failed);
            emit taskFailed(info.TaskIndex, output, QString::fromStdString(info.ErrorText));
        }
        // Its worker is done with the job: the job's effect state goes.
        hook_.ReleaseTask(info.TaskIndex);
        emit taskEnded(info.TaskIndex);
        return;
    }
    // Jobs that joined while the last workers were ending were never taken: the run goes on
    // with them.
    if (book_.Queue.AnyUnended() && !state_.stopped && !book_.FinalPass && converter_.StartTask(simultaneous_))
        return;
    if (!book_.MergeRows.empty() && !book_.FinalPass) {
        emit joinPending();
        joinTimer_->start();
        return;
    }
    finish(true);
}

void ConversionRun::finish(bool complete)
{
    converter_.Tag = 0;
    hook_.SetActive(false);
    TRunCounts counts;
    for (const RowOutcome& r : state_.rows) {
        switch (r.Outcome) {
        case RowOutcome::Result::Converted: ++counts.Converted; break;
        case RowOutcome::Result::Failed: ++counts.Failed; break;
        case RowOutcome::Result::Pending: ++(state_.stopped ? counts.Stopped : counts.Failed); break;
        }
    }
    counts.Complete = complete && !state_.stopped;
    counts.JoinFailed = state_.joinFailed;
    emit runFinished(counts);
}

void ConversionRun::PreviewBitmap(const TPreviewInfo& info)
{
    if (converter_.Tag == 0 || (latest_ >= 0 && info.TaskIndex != latest_))
        return;
    emit previewPicture(info);
}

void ConversionRun::CustomHook(TFFmpegVCL* sender, THookInfo& info)
{
    // A worker thread. The rows are the copy taken when the run started.
    if (!hook_.Active() || !info.Bitmap)
        return;
    // Each job has its own effect state: the pieces of a merge row and other jobs may convert
    // at once on other threads.
    if (const TTree* row = hook_.EffectRowFor(sender->GetOutputOptions(info.TaskIndex).Tag))
        hook_.ApplyTaskEffects(info.TaskIndex, *row, *info.Bitmap);
}

void ConversionRun::JoinStep()
{
    // The component may still be winding down the first pass: try again at the next tick.
    if (!converter_.ClearTasks())
        return;
    joinTimer_->stop();
    // A run stopped or closed meanwhile joins nothing.
    if (converter_.Tag != 1 || book_.FinalPass)
        return;

    const auto findRow = [this](int id) -> const TTree* {
        const TaskRow* row = tasks_.FindByID(id);
        return row ? &row->data : nullptr;
    };
    std::vector<int32_t> unjoined;
    const bool ok = AddJoinJobs(converter_, book_, state_.settings, findRow, nextTaskId_, &unjoined);

    // A group none of whose files converted has nothing to join; the other groups go on.
    for (const int32_t id : unjoined) {
        const TaskRow* row = tasks_.FindByID(id);
        if (!row)
            continue;
        if (RowOutcome* r = outcomeOf(row->data.ID))
            r->Outcome = RowOutcome::Result::Failed;
        emit groupNotJoined(QString::fromStdString(row->data.FileName));
    }
    if (!ok) {
        state_.joinFailed = true;
        emit joinFailed(QString::fromStdString(book_.LastError));
        finish(false);
        return;
    }
    for (int i = 0; i < converter_.TaskCount(); ++i)
        if (TaskRow* row = RowOfTask(tasks_, book_.Queue, i)) {
            row->data.OutputFile = OutputOf(i);
            tasks_.RowChanged(row);
        }
    if (converter_.TaskCount() > 0)
        emit outputsChosen();
    converter_.SetPreviewBitmap(false);
    emit joinStarted();
    takeQueue();
    hook_.PrepareTasks(converter_.TaskCount());
    // Nothing to join, or a join that cannot start, is no finished batch.
    if (converter_.TaskCount() == 0 || !converter_.StartTask(simultaneous_))
        finish(false);
}
