#pragma once

#include "media/ConvertInfo.h"
#include "media/EngineApi.h"
#include "media/EventQueue.h"
#include "media/MediaOptions.h"

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <variant>

// An event handler that may be set and cleared from one thread while another calls it:
// assignment waits for a call in progress to end. A handler may replace or clear itself while
// it runs: the call keeps the function it started with alive until it returns.
template <typename... Args>
class TEventHandler {
public:
    using Function = std::function<void(Args...)>;
    TEventHandler& operator=(Function f)
    {
        auto next = f ? std::make_shared<const Function>(std::move(f)) : nullptr;
        std::lock_guard lock(mutex_);
        f_ = std::move(next);
        return *this;
    }
    TEventHandler& operator=(std::nullptr_t) { return *this = Function(); }
    explicit operator bool() const
    {
        std::lock_guard lock(mutex_);
        return static_cast<bool>(f_);
    }
    // Calls the handler if one is set; returns whether one was.
    bool operator()(Args... args) const
    {
        std::lock_guard lock(mutex_);
        const std::shared_ptr<const Function> running = f_;
        if (!running)
            return false;
        (*running)(std::forward<Args>(args)...);
        return true;
    }

private:
    mutable std::recursive_mutex mutex_;  // the handler's own thread may assign while it runs
    std::shared_ptr<const Function> f_;
};

// The same for a handler that several threads call at once (the frame hook of tasks that
// convert side by side): calls do not wait for each other, assignment waits for every call in
// progress. A handler must not replace itself.
template <typename... Args>
class TConcurrentEventHandler {
public:
    using Function = std::function<void(Args...)>;
    TConcurrentEventHandler& operator=(Function f)
    {
        std::unique_lock lock(mutex_);
        f_ = std::move(f);
        return *this;
    }
    TConcurrentEventHandler& operator=(std::nullptr_t) { return *this = Function(); }
    explicit operator bool() const
    {
        std::shared_lock lock(mutex_);
        return static_cast<bool>(f_);
    }
    bool operator()(Args... args) const
    {
        std::shared_lock lock(mutex_);
        if (!f_)
            return false;
        f_(std::forward<Args>(args)...);
        return true;
    }

private:
    mutable std::shared_mutex mutex_;
    Function f_;
};

// The conversion component: a list of tasks, each with one or more inputs and one output,
// converted with the FFmpeg libraries on worker threads, one task at a time unless StartTask
// asks for more.
//
// Events: OnProgress, OnTerminate and OnPreviewBitmap are delivered on the thread that created
// the component (through its Qt event loop; a QCoreApplication is enough), in the order they
// happened. OnCustomHook is called on the worker threads, synchronously, for every decoded
// video frame of an output whose CustomHook option is set.
//
// Task indexes count from 0 in the order AddTask returned them; RemoveTask shifts later ones.
// While a run is active, tasks added at the end join it once their output is set; a task no
// worker took yet may still be removed. Other changes are refused then (LastError says so).
class TFFmpegVCL : public QObject {
    Q_OBJECT
public:
    explicit TFFmpegVCL(QObject* parent = nullptr);
    // Stops a running conversion and waits for it; undelivered events are dropped.
    ~TFFmpegVCL() override;

    // The shared loader of the media engine (see media/MediaLoader.h).
    static bool LibrariesLoaded();
    static bool LoadLibraries(const std::string& folder);
    // Tidies `folder` after conversions that were killed part-way (see the engine).
    static void RemoveLeftovers(const std::string& folder);

    // Opens `fileName` as the first input of a new task; returns the task's index, or -1 when
    // the input cannot be opened (LastError says why). `options.FileName` is not used.
    // Input options: FileFormat forces the container; TimeStart seeks before decoding (ss);
    // ExtOptions lines "vn=1" drop the input's video (other names are ignored and reported).
    int AddTask(const std::string& fileName, const TInputOptions& options);
    // Adds a further input to a task (used with the output's Join); returns the input's index
    // within the task, or -1.
    int AddInputFile(int taskIndex, const std::string& fileName, const TInputOptions& options);
    // Checks the output options against the task's inputs (container, encoders, sizes, rates)
    // and creates the output file at once, exclusively: an existing file is never overwritten
    // and two tasks never get the same file. On failure nothing is created and LastError says
    // why. A task may have one output; setting it again replaces it. See MediaOptions.h for
    // the fields; how they are applied is described in the engine (media/engine/OutputPlan.h).
    bool SetOutputFile(int taskIndex, const std::string& fileName, const TOutputOptions& options);
    // Removes a task; the empty output file of a task that never ran is deleted with it.
    bool RemoveTask(int taskIndex);
    // Removes all tasks; refused (false) while a run is active or its thread still ends.
    bool ClearTasks();
    int TaskCount() const;
    // The output options of a task as given to SetOutputFile (thread-safe; the hook may call
    // it). Default options for an unknown index or a task without output.
    TOutputOptions GetOutputOptions(int taskIndex) const;
    // The last failure of AddTask, AddInputFile, SetOutputFile, RemoveTask or StartTask, or a
    // note about ignored options after a success.
    std::string LastError() const;

    // Starts converting the tasks at ThreadPriority, up to `threads` at once (each on a worker
    // of its own), started in task order; with 1 they convert one after another. A worker does
    // not start another task while others convert and the machine's memory is short. False
    // when already running or nothing to do.
    bool StartTask(int threads = 1);
    // Microseconds of output the task will write; 0 when unknown.
    int64_t TaskLength(int taskIndex) const;
    void PauseTasks();
    void ResumeTasks();
    // Stops the run and waits for the workers: the running tasks' outputs are closed properly
    // and kept, tasks not reached do not run. Events already queued are delivered before
    // this returns when called on the component's thread.
    void StopTasks();
    bool IsRunning() const;
    bool IsPaused() const;

    // Properties.
    TThreadPriority ThreadPriority = TThreadPriority::Normal;  // read by StartTask
    int Tag = -1;                                               // the caller's own number
    void SetPreviewBitmap(bool on);                             // preview pictures wanted
    bool PreviewBitmap() const;

    // Events.
    TEventHandler<TFFmpegVCL*, const TProgressInfo&> OnProgress;
    TEventHandler<TFFmpegVCL*, const TTerminateInfo&> OnTerminate;
    TEventHandler<TFFmpegVCL*, const TPreviewInfo&> OnPreviewBitmap;
    TConcurrentEventHandler<TFFmpegVCL*, THookInfo&> OnCustomHook;  // worker threads

    // Delivers the events queued so far on the calling (component's) thread now.
    Q_INVOKABLE void ProcessPendingEvents();

private:
    class Events;
    using Event = std::variant<TProgressInfo, TTerminateInfo, TPreviewInfo>;
    void post(Event event);
    bool ensureConverter();

    std::unique_ptr<Events> events_;
    std::unique_ptr<zengine::IConverter> converter_;
    std::string error_;
    TEventQueue<Event> queue_;
};
