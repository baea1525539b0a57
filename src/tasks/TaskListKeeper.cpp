#include "tasks/TaskListKeeper.h"

#include "convert/RunRows.h"
#include "tasks/TaskListFile.h"
#include "tasks/TaskModel.h"

#include <algorithm>

TaskListKeeper::TaskListKeeper(TaskModel& model, int& nextTaskID, std::string path, QObject* parent)
    : QObject(parent), model_(model), nextTaskID_(nextTaskID), path_(std::move(path))
{
    timer_.setSingleShot(true);
    timer_.setInterval(kSaveDelayMs);
    connect(&timer_, &QTimer::timeout, this, &TaskListKeeper::saveLater);
    writer_.setMaxThreadCount(1);  // saves reach the disk in the order they were made

    auto onChange = [this] { changed(); };
    connect(&model_, &QAbstractItemModel::rowsInserted, this, onChange);
    connect(&model_, &QAbstractItemModel::rowsRemoved, this, onChange);
    connect(&model_, &QAbstractItemModel::rowsMoved, this, onChange);
    connect(&model_, &QAbstractItemModel::dataChanged, this, &TaskListKeeper::rowsChanged);
    connect(&model_, &QAbstractItemModel::modelReset, this, onChange);
    connect(&model_, &QAbstractItemModel::layoutChanged, this, onChange);
}

TaskListKeeper::~TaskListKeeper()
{
    timer_.stop();
    writer_.waitForDone();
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
    auto snapshot = std::make_shared<const TaskListSnapshot>(SnapshotTaskList(model_, nextTaskID_));
    const uint64_t generation = ++latestSave_;
    // The keeper outlives the job (its destructor waits for it), and the answer is delivered
    // on the keeper's thread only while the keeper exists.
    writer_.start([this, snapshot, generation, path = path_] {
        // Saves run one after another in the order they were made; one that a newer save
        // already waits behind is passed over, as the newer one holds its changes too.
        if (generation != latestSave_.load())
            return;
        std::string error;
        const bool ok = WriteTaskListText(path, TaskListToJson(*snapshot), error);
        QMetaObject::invokeMethod(
            this, [this, ok, message = QString::fromStdString(error)] { reportResult(ok, message); },
            Qt::QueuedConnection);
    });
}

bool TaskListKeeper::SaveNow()
{
    timer_.stop();
    writer_.waitForDone();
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
