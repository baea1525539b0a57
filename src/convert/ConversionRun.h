#pragma once

#include "convert/HookRows.h"
#include "convert/JobBook.h"
#include "convert/JobQueue.h"
#include "media/ConvertInfo.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class QTimer;
class TFFmpegVCL;
class TaskModel;
class TaskRow;

// How the rows of a run ended, counted when the run is over.
struct TRunCounts {
    int Converted = 0;  // rows whose output (or joined output) was written to its end
    int Failed = 0;     // rows whose conversion failed, or whose group had nothing to join
    int Stopped = 0;    // rows the user's stop left unfinished
    // The run went to its end without a stop and without a failed join: what the user chose to
    // happen after a finished batch may follow.
    bool Complete = false;
    bool JoinFailed = false;  // a group's joined output could not be set up
    bool operator==(const TRunCounts&) const = default;
};

// One conversion run over the rows of a task list: adds the jobs of the rows to convert to the
// conversion component, starts, pauses, resumes and stops it, turns the component's events
// into row states and signals, converts merge rows in two passes (a piece per member, then the
// join of the pieces) and removes the pieces when the run is closed. No window: the progress
// dialog, the tray, the task list and the command line listen to its signals.
//
// The component's Tag is the run flag: 1 while a run goes on, 0 once it ended or closed. The
// component, the task list and the task counter must outlive the run.
class ConversionRun : public QObject {
    Q_OBJECT

public:
    ConversionRun(TaskModel& tasks, TFFmpegVCL& converter, int& nextTaskId, QObject* parent = nullptr);
    // Detaches from the component and stops what is still running.
    ~ConversionRun() override;

    // ---- Starting ----
    struct JobsAdded {
        bool Busy = false;     // the component still holds a run's jobs: nothing was added
        // A row's job could not be set up: the start was taken back (while a run converts,
        // the first such row is told and the others joined).
        bool Refused = false;
        std::string File;      // that row's file
        std::string Reason;    // why, starting with the file it concerns
    };
    // Adds the jobs of every top-level row to convert, in list order. A row whose job cannot be
    // set up is reported (jobRefused); with `keepGoing` the other rows still get theirs,
    // otherwise every job added so far is taken back and the result says which row and why.
    // While a run converts its first pass, the rows to convert that are not in it yet (files
    // added or checked meanwhile) join it at the end of its queue instead, with the run's
    // settings; a refused row takes no other back, and merge rows wait for the next start.
    // Nothing is added while the component still holds the tasks of a run that is over, or
    // during the join pass or after a stop (Busy).
    JobsAdded AddJobs(const TJobSettings& settings, bool keepGoing = false);
    // Jobs in the component.
    int JobCount() const;
    // The job line of the first job, as the run shows it before its first progress.
    QString FirstJobLine() const;
    // The output file of a job in the component.
    std::string OutputOf(int taskIndex) const;
    // The component's priority from the preference's index ("Idle" .. "Highest"; others give
    // "Normal").
    void SetPriority(int preferenceIndex);
    // How many jobs convert at once (at least 1; 1 unless set). Jobs start in list order; a
    // merge row's pieces may convert side by side and its join waits for all of them.
    void SetSimultaneous(int count);
    int Simultaneous() const { return simultaneous_; }
    // The count a request gives: 0 or less means one per processor core.
    static int SimultaneousFor(int requested);
    // Sets the run flag and starts the component's jobs; false (and runFinished will not come)
    // when the component refuses.
    bool Begin();

    // ---- While it runs ----
    void Pause();
    void Resume();
    bool Paused() const;
    // Stops at the user's request and waits for the component: no join follows, the running
    // job leaves no output, and the end of the run is reported before this returns.
    void Stop();
    bool Active() const;
    bool WasStopped() const { return state_.stopped; }
    // Whether the job being converted belongs to the join pass.
    bool JoinPass() const { return book_.FinalPass && !state_.stopped; }
    void SetPreview(bool on);
    // The share of the pass's work done, 0..1: each job weighs what it converts (its length of
    // media); finished jobs count whole.
    double WorkDone() const;
    // The jobs of the pass and where each stands (task order).
    const TJobQueue& Queue() const { return book_.Queue; }
    // The job that started last (the one the job line, the task gauge and the preview follow);
    // -1 before the first.
    int LatestTask() const { return latest_; }

    // ---- Afterwards ----
    // The run is over for its listeners (the progress dialog closed): no join starts any more,
    // jobs the run never reached lose their empty outputs, merge pieces are deleted and the lists
    // are emptied.
    void Close();
    // The program ends: the component's events are detached (waiting for a hook call in
    // progress), the run is stopped and the jobs cleared. Nothing of the listeners runs afterwards.
    void Detach();

    // ---- The component's events (connected by the constructor; callable directly) ----
    void Progress(const TProgressInfo& info);
    void Terminate(const TTerminateInfo& info);
    void PreviewBitmap(const TPreviewInfo& info);
    void CustomHook(TFFmpegVCL* sender, THookInfo& info);  // worker threads, several at once
    // The join step, tried on the join timer until the component is free.
    void JoinStep();

    TJobBook& Book() { return book_; }
    THookRows& Hook() { return hook_; }
    // Ticks every JoinRetryMs while the first pass winds down; the join step runs on it.
    QTimer* JoinTimer() const { return joinTimer_; }
    void SetJoinRetry(int milliseconds);

signals:
    // A row's job could not be added at the start: its file, the builder's result (TJobResult)
    // and the reason.
    void jobRefused(const QString& file, int result, const QString& reason);
    // A job was added with settings the encoders could not take; `note` says what changed.
    void jobNote(const QString& file, const QString& note);
    // The outputs of the rows about to convert were chosen and noted in their rows (OutputFile),
    // before any of them is written: a listener keeping the list keeps it now.
    void outputsChosen();
    // The component's jobs started.
    void started();
    void pauseChanged(bool paused);
    // The component's progress of the job being converted, as it reported it.
    void jobProgress(const TProgressInfo& info);
    // "Current Clip [i/n]: output" for the job that started last.
    void jobLine(const QString& line);
    // Percentages of the job that started last and of the whole run.
    void taskPercent(int percent);
    void totalPercent(int percent);
    // Each job's own start, progress (-1: unknown) and end (converted, failed or stopped), for
    // a listener that shows every job converting at once.
    void taskStarted(int taskIndex, const QString& line);
    void taskProgress(int taskIndex, int percent);
    void taskEnded(int taskIndex);
    // A job converted to its end (its row's state already changed).
    void taskFinished(int taskIndex, const QString& output);
    // A job failed; its partial output is gone.
    void taskFailed(int taskIndex, const QString& output, const QString& reason);
    // Jobs joined the running run or left it before converting: counts and time left change.
    void queueChanged();
    // A picture of the job that started last, for a preview.
    void previewPicture(const TPreviewInfo& info);
    // The first pass of the merge rows is over; the join follows.
    void joinPending();
    // The join pass starts (no preview pictures in it).
    void joinStarted();
    // A group none of whose pieces could be converted: nothing of it is joined.
    void groupNotJoined(const QString& groupName);
    // A group's joined output could not be set up: no join runs.
    void joinFailed(const QString& reason);
    // The run is over: no more events follow until the next Begin.
    void runFinished(const TRunCounts& counts);

private:
    // What the run knows of one row it converts.
    struct RowOutcome {
        int32_t RowID = -1;
        enum class Result { Pending, Converted, Failed } Outcome = Result::Pending;
    };
    struct RunState {
        bool stopped = false;      // the user stopped the run
        bool joinFailed = false;   // the join could not be set up
        TJobSettings settings;     // as the start read them; the join reuses them
        std::vector<RowOutcome> rows;
    };

    RowOutcome* outcomeOf(int32_t rowId);
    // Jobs of rows added while the run converts (see AddJobs).
    JobsAdded joinRunning();
    // Adds the job of one file or merge row; reports a refusal.
    TJobResult addRowJob(TaskRow& row);
    // A top-level row is about to leave the list: a job of it that no worker took goes too.
    void dropWaitingJob(int32_t rowId);
    // A new pass: its queued jobs start waiting, with the length of media each converts.
    void takeQueue();
    void markRow(int taskIndex, RowOutcome::Result result);
    // The run is over: run flag 0, counts reported. `complete`: it went to its planned end.
    void finish(bool complete);

    TaskModel& tasks_;
    TFFmpegVCL& converter_;
    int& nextTaskId_;
    TJobBook book_;
    THookRows hook_;
    RunState state_;
    int latest_ = -1;
    int simultaneous_ = 1;
    QTimer* joinTimer_ = nullptr;
};

Q_DECLARE_METATYPE(TRunCounts)
