/*
 * Polls one folder for files that have settled and reports them: both a timer and the file
 * system's change notices call look, which asks the folder for a poll and emits ready files, files
 * held open and problems. The ledger is shared with the folder object; Start loads it and starts
 * the polling, and Converted and Failed record outcomes and save it at once.
 */
#include "convert/FolderWatcher.h"

#include <algorithm>

FolderWatcher::FolderWatcher(const std::string& folder, std::chrono::milliseconds settle,
                             const std::string& ledgerPath, QObject* parent)
    : QObject(parent), ledger_(ledgerPath), folder_(folder, settle, ledger_)
{
    // Often enough that a file is taken soon after it settles; not a busy loop when the settle
    // period is tiny.
    timer_.setInterval(std::clamp(settle / 2, std::chrono::milliseconds(50), std::chrono::milliseconds(1000)));
    connect(&timer_, &QTimer::timeout, this, &FolderWatcher::look);
    connect(&notices_, &QFileSystemWatcher::directoryChanged, this, [this] {
        if (!paused_)
            QTimer::singleShot(0, this, &FolderWatcher::look);
    });
}

std::string FolderWatcher::Start()
{
    std::string error;
    // A load error does not stop the watch; it is only returned, with a warning added.
    ledger_.Load(error);
    notices_.addPath(QString::fromStdString(folder_.Path()));
    timer_.start();
    QTimer::singleShot(0, this, &FolderWatcher::look);
    return error.empty() ? error : error + "; files converted before may be converted again";
}

void FolderWatcher::SetPaused(bool paused)
{
    paused_ = paused;
    // While paused, notices are also ignored, by the paused_ checks.
    if (paused)
        timer_.stop();
    else
        timer_.start();
}

void FolderWatcher::look()
{
    if (paused_)
        return;
    const Watch::Folder::Poll poll = folder_.Look(Watch::Clock::now());
    if (!poll.readable) {
        // Told once per spell of unreadability, not at every tick.
        if (!unreadableTold_)
            emit problem(QString::fromStdString(poll.error));
        unreadableTold_ = true;
        return;
    }
    if (unreadableTold_) {
        // The folder came back (it was made again): its entries are noticed again.
        notices_.addPath(QString::fromStdString(folder_.Path()));
        unreadableTold_ = false;
    }
    for (const std::string& file : poll.heldOpen)
        emit heldOpen(QString::fromStdString(file));
    if (poll.ready.empty())
        return;
    QStringList files;
    for (const std::string& file : poll.ready)
        files << QString::fromStdString(file);
    emit filesReady(files);
}

void FolderWatcher::save()
{
    std::string error;
    if (!ledger_.Save(error))
        emit problem(QString::fromStdString("the list of watched files cannot be saved: " + error));
}

void FolderWatcher::Converted(const QString& file, const QString& output)
{
    folder_.Converted(file.toStdString(), output.toStdString());
    // Saved after every outcome; a failed save is reported through problem.
    save();
}

void FolderWatcher::Failed(const QString& file)
{
    folder_.Failed(file.toStdString());
    save();
}

// Unlike Converted and Failed, this does not save the ledger.
void FolderWatcher::Released(const QString& file) { folder_.Released(file.toStdString()); }
