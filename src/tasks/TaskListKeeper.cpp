#include "tasks/TaskListKeeper.h"

#include "tasks/TaskListFile.h"
#include "tasks/TaskModel.h"
#include "tasks/UnfinishedRows.h"

#include <algorithm>

TaskListKeeper::TaskListKeeper(TaskModel& model, int& nextTaskID, std::string path, QObject* parent)
    : QObject(parent), model_(model), nextTaskID_(nextTaskID), path_(std::move(path))
{
    timer_.setSingleShot(true);
    timer_.setInterval(kSaveDelayMs);
    connect(&timer_, &QTimer::timeout, this, &TaskListKeeper::saveLater);

    auto onChange = [this] { changed(); };
    connect(&model_, &QAbstractItemModel::rowsInserted, this, onChange);
    connect(&model_, &QAbstractItemModel::rowsRemoved, this, onChange);
    connect(&model_, &QAbstractItemModel::rowsMoved, this, onChange);
    connect(&model_, &QAbstractItemModel::dataChanged, this, &TaskListKeeper::rowsChanged);
    connect(&model_, &QAbstractItemModel::modelReset, this, onChange);
    connect(&model_, &QAbstractItemModel::layoutChanged, this, onChange);
    writer_ = std::thread([this] { writeSaves(); });
}

TaskListKeeper::~TaskListKeeper()
{
    timer_.stop();
    {
        std::lock_guard lock(saveMutex_);
        closing_ = true;
    }
    saveChanged_.notify_all();
    writer_.join();  // after the save that still waits
}

void TaskListKeeper::changed()
{
    // Changes coming in while a save waits join it; the first one sets when it happens.
    if (!restoring_ && !timer_.isActive())
        timer_.start();
}

void TaskListKeeper::rowsChanged(const QModelIndex& first, const QModelIndex& last)
{
    if (!restoring_ && first.isValid() && first.parent() == last.parent() && !first.parent().isValid()) {
        for (int r = first.row(); r <= last.row() && r < model_.TopLevelCount(); ++r) {
            const TaskRow* row = model_.TopLevel(r);
            if (row && row->data.State == TRowState::Done && doneIDs_.insert(row->data.ID).second) {
                timer_.stop();
                saveLater();
                return;
            }
        }
    }
    changed();
}

void TaskListKeeper::noteDoneTasks()
{
    doneIDs_.clear();
    for (int i = 0; i < model_.TopLevelCount(); ++i)
        if (model_.TopLevel(i)->data.State == TRowState::Done)
            doneIDs_.insert(model_.TopLevel(i)->data.ID);
}

std::string TaskListKeeper::Restore()
{
    restoring_ = true;
    int32_t next = 0;
    std::string error;
    const TaskListLoad result = LoadTaskList(path_, model_, next, error);
    if (result == TaskListLoad::Loaded) {
        nextTaskID_ = std::max(nextTaskID_, static_cast<int>(next));
        ResetUnfinishedRows(model_);
        MarkChangedSources(model_);
    }
    restoring_ = false;
    timer_.stop();
    noteDoneTasks();
    if (result == TaskListLoad::Loaded)
        return error;  // a notice, when the list was read through a link
    if (result == TaskListLoad::NoFile)
        return {};
    return "The saved task list could not be read, so the list starts empty.\n" + error;
}

void TaskListKeeper::saveLater()
{
    StampSources(model_);
    // Only the copy of the rows is made here; the text is made and written on the writer's
    // thread, so a long list never holds up the window.
    auto snapshot = std::make_unique<const TaskListSnapshot>(SnapshotTaskList(model_, nextTaskID_));
    {
        std::lock_guard lock(saveMutex_);
        waiting_ = std::move(snapshot);  // a save not yet begun is passed over for the newer one
    }
    saveChanged_.notify_all();
}

// The writer's thread: saves one after another, in the order they were made. Everything it
// shares with the keeper's thread passes through saveMutex_ and results_, never through Qt's
// own queues, so the handover is plain to see (and to check with a thread sanitizer).
void TaskListKeeper::writeSaves()
{
    std::unique_lock lock(saveMutex_);
    for (;;) {
        saveChanged_.wait(lock, [this] { return waiting_ || closing_; });
        if (!waiting_)
            return;
        const std::unique_ptr<const TaskListSnapshot> snapshot = std::move(waiting_);
        writing_ = true;
        lock.unlock();
        SaveResult result;
        result.ok = WriteTaskListText(path_, TaskListToJson(*snapshot), result.error);
        // The call reaches the keeper on its own thread, and is dropped with it.
        if (results_.Post(std::move(result), [](SaveResult&, SaveResult&) { return false; }))
            QMetaObject::invokeMethod(this, "deliverResults", Qt::QueuedConnection);
        lock.lock();
        writing_ = false;
        saveChanged_.notify_all();
    }
}

void TaskListKeeper::waitForWriter()
{
    std::unique_lock lock(saveMutex_);
    saveChanged_.wait(lock, [this] { return !waiting_ && !writing_; });
}

void TaskListKeeper::deliverResults()
{
    SaveResult result;
    while (results_.Take(result))
        reportResult(result.ok, QString::fromStdString(result.error));
}

bool TaskListKeeper::SaveNow()
{
    timer_.stop();
    waitForWriter();
    deliverResults();  // the earlier saves' outcomes come before this one's
    StampSources(model_);
    std::string error;
    const bool ok = WriteTaskListText(path_, TaskListToJson(model_, nextTaskID_), error);
    reportResult(ok, QString::fromStdString(error));
    return ok;
}

void TaskListKeeper::reportResult(bool ok, const QString& message)
{
    if (ok) {
        failureReported_ = false;
        return;
    }
    if (failureReported_)
        return;
    failureReported_ = true;
    emit saveFailed(message);
}
