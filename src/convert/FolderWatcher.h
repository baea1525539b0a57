#pragma once

#include "convert/WatchFolder.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <string>

// Drives a watched folder from the event loop. The folder is looked at again and again (a file
// that grows changes no folder entry, so the kernel's notice of changed entries, taken through
// QFileSystemWatcher, only brings the next look forward); each complete media file comes once in
// `filesReady`, and its outcome must be given back (Converted, Failed or Released). The ledger is
// saved after each outcome.
class FolderWatcher : public QObject {
    Q_OBJECT
public:
    // The default time a file must stay unchanged before it counts as complete.
    static constexpr std::chrono::milliseconds kDefaultSettle{2000};

    FolderWatcher(const std::string& folder, std::chrono::milliseconds settle, const std::string& ledgerPath,
                  QObject* parent = nullptr);

    // Reads the ledger and starts looking. Returns a warning (the ledger could not be read, so
    // files converted before may be converted again), empty when there is none.
    std::string Start();
    // While paused nothing is looked at (the caller writes into the folder).
    void SetPaused(bool paused);
    const std::string& Folder() const { return folder_.Path(); }

    void Converted(const QString& file, const QString& output);
    void Failed(const QString& file);
    void Released(const QString& file);

signals:
    // Complete files, taken: each needs its outcome.
    void filesReady(const QStringList& files);
    // A file that would be complete but a writer still holds open; told once per file.
    void heldOpen(const QString& file);
    // The folder cannot be read (told once until it can again), or the ledger cannot be saved.
    void problem(const QString& message);

private:
    void look();
    void save();

    Watch::Ledger ledger_;
    Watch::Folder folder_;
    QFileSystemWatcher notices_;
    QTimer timer_;
    bool paused_ = false;
    bool unreadableTold_ = false;
};
