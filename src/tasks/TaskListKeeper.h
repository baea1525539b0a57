#pragma once

#include "media/EventQueue.h"

#include <QObject>
#include <QTimer>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>

class TaskModel;
struct TaskListSnapshot;

// Keeps the task list in its file: every change of the model (rows added, removed or changed,
// check boxes) is saved shortly after it (changes in between are saved together), and on
// request at once. A task that has just become "Done" is saved at once: its output is already
// in place, and a kill before the save would have the next run convert it a second time. A copy
// of the rows is taken on the caller's thread; the text is made, written and flushed to the disk
// on a thread of the keeper's own, one save after another, so neither a long list nor a slow
// disk holds up the window.
//
// The model and the counter must outlive the keeper (their owner owns it); the destructor
// waits for a save in progress.
class TaskListKeeper : public QObject {
    Q_OBJECT

public:
    // At most this long passes between a change and the start of its save.
    static constexpr int kSaveDelayMs = 500;

    TaskListKeeper(TaskModel& model, int& nextTaskID, std::string path, QObject* parent = nullptr);
    ~TaskListKeeper() override;

    const std::string& Path() const { return path_; }

    // Replaces the model's rows by the saved list, brings it back to what a new start relies on
    // (interrupted tasks "Ready" again, gone or changed sources marked), and returns a warning
    // for the user, empty when there is none (no file, or the list loaded from a file of its
    // own).
    std::string Restore();

    // Saves now and waits until the list is on the disk (closing the program). Returns false
    // and reports saveFailed when it could not be written.
    bool SaveNow();

    // True while a change waits for its save.
    bool Pending() const { return timer_.isActive(); }

signals:
    // A save failed; `message` names the file and the reason. Reported once until a save
    // succeeds again.
    void saveFailed(const QString& message);

private:
    void changed();
    void rowsChanged(const QModelIndex& first, const QModelIndex& last);
    void noteDoneTasks();
    void saveLater();
    void waitForWriter();
    void writeSaves();
    Q_INVOKABLE void deliverResults();
    void reportResult(bool ok, const QString& message);

    // The outcome of one save on the writer's thread, told to the keeper's thread.
    struct SaveResult {
        bool ok = false;
        std::string error;
    };

    TaskModel& model_;
    int& nextTaskID_;
    const std::string path_;
    QTimer timer_;
    bool restoring_ = false;
    bool failureReported_ = false;

    // The writer's mailbox: only the newest save waits, as it holds every older change too.
    std::mutex saveMutex_;
    std::condition_variable saveChanged_;
    std::unique_ptr<const TaskListSnapshot> waiting_;  // under saveMutex_
    bool writing_ = false;                             // under saveMutex_
    bool closing_ = false;                             // under saveMutex_
    TEventQueue<SaveResult> results_;
    std::thread writer_;  // started at the end of the constructor, joined by the destructor
    std::unordered_set<int32_t> doneIDs_;  // tasks known to be "Done" (task numbers are never reused)
};
