#include "media/engine/Converter.h"

#include "media/MemoryGuard.h"
#include "media/ReservedName.h"
#include "media/engine/Common.h"
#include "media/engine/Plan.h"
#include "media/engine/Transcode.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace zengine {
namespace {

struct Task {
    std::vector<std::unique_ptr<InputFacts>> inputs;
    std::unique_ptr<OutputPlan> plan;  // null until an output is set
    std::string reserved;              // the hidden file that holds the output's name
    dev_t dev = 0;                     // ... as this task created it
    ino_t ino = 0;
    bool ran = false;
    bool settling = false;  // taken, and no packet written yet (under the converter's mutex_)
    bool held = false;      // added during a run, its output not set yet: not to be taken

    std::vector<const InputFacts*> inputList() const
    {
        std::vector<const InputFacts*> list;
        for (const auto& in : inputs)
            list.push_back(in.get());
        return list;
    }

    // Whether the hidden name still holds the empty file this task created.
    bool ownsReservation() const
    {
        struct stat st {};
        return plan && lstat(reserved.c_str(), &st) == 0 && st.st_dev == dev && st.st_ino == ino &&
               st.st_size == 0;
    }

    // The output's name is free again: the output is in place, or there is none.
    void releaseName()
    {
        if (ownsReservation())
            unlink(reserved.c_str());
    }

    // The reservation of a task that never ran is not left behind.
    void dropUnusedOutput()
    {
        if (!ran)
            releaseName();
    }
};

void ApplyPriority(TThreadPriority priority)
{
    if (priority == TThreadPriority::Normal)
        return;
    if (priority == TThreadPriority::Idle) {
        sched_param param{};
        pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);  // refusal ignored
        return;
    }
    int delta = 0;
    switch (priority) {
    case TThreadPriority::Lowest: delta = 10; break;
    case TThreadPriority::Lower: delta = 5; break;
    case TThreadPriority::Higher: delta = -5; break;
    case TThreadPriority::Highest: delta = -10; break;
    default: break;
    }
    // On Linux the nice value belongs to the thread; threads the encoders start inherit it.
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, tid);
    if (errno == 0)
        setpriority(PRIO_PROCESS, tid, now + delta);  // raising may be refused: ignored
}

std::atomic<uint64_t> g_converters{0};

class Converter final : public IConverter {
public:
    ~Converter() override
    {
        Stop();
        Wait();
        std::lock_guard lock(mutex_);
        for (auto& t : tasks_)
            t->dropUnusedOutput();
        dropJournals();
    }

    void SetEvents(IConverterEvents* events) override
    {
        std::lock_guard lock(mutex_);
        events_ = events;
    }

    int AddTask(const std::string& fileName, const TInputOptions& options) override
    {
        return addInput(-1, fileName, options);
    }

    int AddInputFile(int taskIndex, const std::string& fileName, const TInputOptions& options) override
    {
        if (!validIndex(taskIndex) || refuseTaken(taskIndex))
            return -1;
        return addInput(taskIndex, fileName, options);
    }

    bool SetOutputFile(int taskIndex, const std::string& fileName, const TOutputOptions& options) override
    {
        if (!validIndex(taskIndex) || refuseTaken(taskIndex))
            return false;
        Task* task;
        {
            std::lock_guard lock(mutex_);
            task = tasks_[taskIndex].get();
        }
        auto plan = std::make_unique<OutputPlan>();
        std::string error = BuildPlan(task->inputList(), fileName, options, *plan);
        struct stat st {};
        const std::string folder = fileName.substr(0, fileName.find_last_of('/') + 1);
        std::string journal;
        // Only the task that runs first keeps the encoders its check opened, for its run to
        // take: a waiting task would hold an open encoder's buffers for nothing.
        if (taskIndex != 0)
            plan->DropOpenedEncoders();
        if (error.empty()) {
            journal = PlaceholderJournal(folder, id_);
            std::lock_guard lock(mutex_);
            if (journals_.insert(journal).second)
                RemoveLeftovers(folder);  // what a killed run left in this folder
        }
        const std::string reserved = ReservedNameOf(fileName);
        if (error.empty()) {
            // The name is taken from now on by a hidden file created here, exclusively; an
            // existing file (a source, another task's output) is never overwritten.
            struct stat existing {};
            int fd = -1;
            if (lstat(fileName.c_str(), &existing) == 0)
                errno = EEXIST;
            else if (errno == ENOENT)
                fd = open(reserved.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0)
                error = fileName + ": " + std::strerror(errno);
            else {
                fstat(fd, &st);
                close(fd);
                NotePlaceholder(journal, reserved);
            }
        }
        std::lock_guard lock(mutex_);
        if (!error.empty()) {
            error_ = error;
            return false;
        }
        task->dropUnusedOutput();
        task->plan = std::move(plan);
        task->reserved = reserved;
        task->dev = st.st_dev;
        task->ino = st.st_ino;
        task->ran = false;
        error_ = task->plan->warnings;
        if (task->held) {
            // Complete now: a worker waiting for it takes it.
            task->held = false;
            taskEnded_.notify_all();
        }
        return true;
    }

    bool RemoveTask(int taskIndex) override
    {
        if (!validIndex(taskIndex))
            return false;
        {
            std::lock_guard lock(mutex_);
            // During a run, a task no worker took yet may go (checked and removed under the lock
            // the workers take tasks under); the tasks after it are not taken either, so no
            // running task's index moves.
            if (running_ && (static_cast<size_t>(taskIndex) < next_ || tasks_[taskIndex]->ran)) {
                error_ = "The conversion is running.";
                return false;
            }
            tasks_[taskIndex]->dropUnusedOutput();
            tasks_.erase(tasks_.begin() + taskIndex);
            error_.clear();
        }
        taskEnded_.notify_all();  // a worker waiting for a held task looks again
        return true;
    }

    bool ClearTasks() override
    {
        if (refuseWhileRunning())
            return false;
        Wait();  // a finished run's thread may still be ending
        std::lock_guard lock(mutex_);
        for (auto& t : tasks_)
            t->dropUnusedOutput();
        tasks_.clear();
        dropJournals();
        error_.clear();
        return true;
    }

    int TaskCount() const override
    {
        std::lock_guard lock(mutex_);
        return static_cast<int>(tasks_.size());
    }

    bool GetOutputOptions(int taskIndex, TOutputOptions& options) const override
    {
        std::lock_guard lock(mutex_);
        if (taskIndex < 0 || taskIndex >= static_cast<int>(tasks_.size()) || !tasks_[taskIndex]->plan)
            return false;
        options = tasks_[taskIndex]->plan->options;
        return true;
    }

    int64_t TaskLength(int taskIndex) const override
    {
        std::lock_guard lock(mutex_);
        if (taskIndex < 0 || taskIndex >= static_cast<int>(tasks_.size()) || !tasks_[taskIndex]->plan)
            return 0;
        const Task& task = *tasks_[taskIndex];
        return ExpectedLength(task.inputList(), *task.plan);
    }

    std::string LastError() const override
    {
        std::lock_guard lock(mutex_);
        return error_;
    }

    bool Start(TThreadPriority priority, int workers) override
    {
        if (refuseWhileRunning())
            return false;
        Wait();
        std::lock_guard lock(mutex_);
        if (tasks_.empty()) {
            error_ = "There are no tasks to convert.";
            return false;
        }
        stop_ = false;
        paused_ = false;
        pausedFor_ = {};
        running_ = true;
        error_.clear();
        next_ = 0;
        for (auto& t : tasks_)
            t->held = false;
        busy_ = 0;
        unsettled_ = 0;
        const size_t count = std::min<size_t>(std::max(workers, 1), tasks_.size());
        // Side by side, the memory guard counts what tasks add from here on: an encoder the first
        // task's check left open would go uncounted, so that task opens its own.
        if (count > 1)
            for (auto& t : tasks_)
                if (t->plan)
                    t->plan->DropOpenedEncoders();
        residentAtStart_ = ReadMemoryFigures().ResidentBytes;
        live_ = count;
        std::lock_guard join(joinMutex_);
        for (size_t i = 0; i < count; ++i)
            workers_.emplace_back([this, priority] { work(priority); });
        return true;
    }

    void Pause() override
    {
        std::lock_guard lock(pauseMutex_);
        if (running_ && !paused_) {
            paused_ = true;
            pausedAt_ = std::chrono::steady_clock::now();
        }
    }

    void Resume() override
    {
        {
            std::lock_guard lock(pauseMutex_);
            if (!paused_)
                return;
            paused_ = false;
            pausedFor_ += std::chrono::steady_clock::now() - pausedAt_;
        }
        pauseCv_.notify_all();
    }

    void Stop() override
    {
        {
            // Under the lock, so that a worker about to wait for memory in takeTask either sees
            // the stop or is already waiting when it is told.
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        Resume();
        taskEnded_.notify_all();  // a worker held back for memory ends too
    }

    void Wait() override
    {
        std::lock_guard lock(joinMutex_);
        for (std::thread& worker : workers_)
            if (worker.joinable() && worker.get_id() != std::this_thread::get_id())
                worker.join();
        std::erase_if(workers_, [](const std::thread& w) { return !w.joinable(); });
    }

    bool Running() const override { return running_; }
    bool Paused() const override { return running_ && paused_; }

private:
    // Once no task holds a placeholder, the journals naming them have done their part.
    void dropJournals()
    {
        for (const std::string& journal : journals_)
            unlink(journal.c_str());
        journals_.clear();
    }

    bool validIndex(int index)
    {
        std::lock_guard lock(mutex_);
        if (index >= 0 && index < static_cast<int>(tasks_.size()))
            return true;
        error_ = "There is no task " + std::to_string(index) + ".";
        return false;
    }

    // Reads the input and appends it to task `taskIndex`, or to a new task when it is -1.
    // Returns the new task's index, or the input's index within the task; -1 on failure.
    int addInput(int taskIndex, const std::string& fileName, const TInputOptions& options)
    {
        auto facts = std::make_unique<InputFacts>();
        std::string error = ReadInputFacts(fileName, options, *facts);
        std::lock_guard lock(mutex_);
        if (!error.empty()) {
            error_ = error;
            return -1;
        }
        error_ = facts->warnings;
        if (taskIndex < 0) {
            tasks_.push_back(std::make_unique<Task>());
            // A worker of the run must not take it before its output is set.
            tasks_.back()->held = running_;
            tasks_.back()->inputs.push_back(std::move(facts));
            return static_cast<int>(tasks_.size()) - 1;
        }
        auto& inputs = tasks_[taskIndex]->inputs;
        inputs.push_back(std::move(facts));
        return static_cast<int>(inputs.size()) - 1;
    }

    // A task a worker may take or has taken is not changed under it: during a run only tasks
    // added during it and still held are. Changes and starts come from the owner's thread only,
    // so a run cannot begin between this check and the change it guards; a run that ends
    // meanwhile only makes the refusal needless.
    bool refuseTaken(int taskIndex)
    {
        std::lock_guard lock(mutex_);
        if (!running_ || tasks_[taskIndex]->held)
            return false;
        error_ = "The conversion is running.";
        return true;
    }

    // Read under the lock Start sets the flag under (see refuseTaken).
    bool refuseWhileRunning()
    {
        std::lock_guard lock(mutex_);
        if (!running_)
            return false;
        error_ = "The conversion is running.";
        return true;
    }

    void waitWhilePaused()
    {
        std::unique_lock lock(pauseMutex_);
        pauseCv_.wait(lock, [this] { return !paused_ || stop_; });
    }

    // Microseconds the run has been paused so far, the pause in progress included.
    std::chrono::steady_clock::duration pausedSoFar()
    {
        std::lock_guard lock(pauseMutex_);
        auto span = pausedFor_;
        if (paused_)
            span += std::chrono::steady_clock::now() - pausedAt_;
        return span;
    }

    // The next task to convert, in task order, or null when none is left or the run stops.
    // While other tasks convert, a task waits here until memory allows one more.
    Task* takeTask(int32_t& index)
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (stop_)
                return nullptr;
            while (next_ < tasks_.size() && tasks_[next_]->ran)
                ++next_;  // converted by an earlier run
            if (next_ >= tasks_.size())
                return nullptr;
            // A task being added during the run: its output follows at once.
            if (tasks_[next_]->held) {
                taskEnded_.wait(lock);
                continue;
            }
            // A task just started has not yet taken its memory: the next waits until every
            // running task has, so the guard weighs what they really take; but no longer than a
            // few seconds, as a task may write nothing for long (an exact cut far into a file).
            const bool shown = unsettled_ == 0 || std::chrono::steady_clock::now() - lastStart_ >= std::chrono::seconds(3);
            if (busy_ == 0 || (shown && memoryAllowsAnother()))
                break;
            // Memory frees as tasks end (or as other programs give it back).
            taskEnded_.wait_for(lock, std::chrono::milliseconds(250));
        }
        index = static_cast<int32_t>(next_);
        Task* task = tasks_[next_++].get();
        task->ran = true;
        task->settling = true;
        ++unsettled_;
        lastStart_ = std::chrono::steady_clock::now();
        ++busy_;
        return task;
    }

    // `task` has written its first packet, or ended.
    void taskSettled(Task& task)
    {
        {
            std::lock_guard lock(mutex_);
            if (!task.settling)
                return;
            task.settling = false;
            --unsettled_;
        }
        taskEnded_.notify_all();
    }

    bool memoryAllowsAnother() const
    {
        const TMemoryFigures m = ReadMemoryFigures();
        const uint64_t grown = m.ResidentBytes > residentAtStart_ ? m.ResidentBytes - residentAtStart_ : 0;
        return MayStartAnotherTask(m.AvailableBytes, m.TotalBytes, busy_ > 0 ? grown / busy_ : 0);
    }

    void work(TThreadPriority priority)
    {
        ApplyPriority(priority);
        IConverterEvents* events;
        {
            std::lock_guard lock(mutex_);
            events = events_;
        }
        int32_t index = -1;
        while (Task* task = takeTask(index)) {
            TTerminateInfo end;
            end.TaskIndex = index;
            if (!task->plan) {
                end.Exception = true;
                end.ErrorText = "No output file was set for this task.";
            } else {
                const auto started = std::chrono::steady_clock::now();
                const auto pausedBefore = pausedSoFar();
                RunControl control;
                control.taskIndex = end.TaskIndex;
                control.stop = &stop_;
                control.events = events;
                // An encoder starts its threads when it opens, and they keep the priority of the
                // thread that opened it: under another priority than the caller's the run opens
                // its own.
                if (priority == TThreadPriority::Normal) {
                    control.videoEncoder = std::move(task->plan->openedVideo);
                    control.audioEncoder = std::move(task->plan->openedAudio);
                }
                task->plan->DropOpenedEncoders();
                control.waitWhilePaused = [this] { waitWhilePaused(); };
                control.settled = [this, task] { taskSettled(*task); };
                control.elapsed = [this, started, pausedBefore] {
                    const auto span = std::chrono::steady_clock::now() - started - (pausedSoFar() - pausedBefore);
                    return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::microseconds>(span).count());
                };
                const RunResult result = RunTask(task->inputList(), *task->plan, control);
                end.Finished = result.finished;
                end.Exception = !result.error.empty();
                end.ErrorText = result.error;
                // Converted, the output holds its name itself; failed or stopped, nothing was
                // written under it, and a new run writes the task under its own name again.
                task->releaseName();
            }
            if (events)
                events->Terminate(end);
            taskSettled(*task);
            {
                std::lock_guard lock(mutex_);
                --busy_;
            }
            taskEnded_.notify_all();
        }
        // The last worker to end tells the end of the run, after every task's own end.
        if (--live_ > 0)
            return;
        TTerminateInfo over;
        over.TaskIndex = -1;
        {
            std::lock_guard lock(mutex_);
            running_ = false;
        }
        if (events)
            events->Terminate(over);
    }

    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Task>> tasks_;
    const uint64_t id_ = ++g_converters;
    std::set<std::string> journals_;  // placeholder journals this converter wrote
    std::string error_;
    IConverterEvents* events_ = nullptr;

    std::mutex joinMutex_;
    std::vector<std::thread> workers_;
    std::atomic<bool> running_{false}, stop_{false};
    std::atomic<size_t> live_{0};      // workers not yet ended
    size_t next_ = 0;                  // the next task to take (under mutex_)
    size_t busy_ = 0;                  // tasks converting now (under mutex_)
    size_t unsettled_ = 0;             // of them, those without a packet written yet (under mutex_)
    std::chrono::steady_clock::time_point lastStart_;  // of the latest task (under mutex_)
    std::condition_variable taskEnded_;
    uint64_t residentAtStart_ = 0;

    std::mutex pauseMutex_;
    std::condition_variable pauseCv_;
    std::atomic<bool> paused_{false};
    std::chrono::steady_clock::time_point pausedAt_;
    std::chrono::steady_clock::duration pausedFor_{};
};

}  // namespace

std::unique_ptr<IConverter> MakeConverter() { return std::make_unique<Converter>(); }

}  // namespace zengine
