#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QLocalServer;
class QLocalSocket;

// Keeps the converter to one running copy per user. The first copy listens on a local socket
// named from a fixed key and the user id, in a folder only this user may enter ($XDG_RUNTIME_DIR,
// else a private folder made in the temporary folder); a later copy finds it there, asks it to
// come to the front, and ends. A socket left behind by a copy that crashed answers nobody and
// is taken over; one whose copy still runs (it holds a lock file beside the socket while it
// lives) is never taken, even when that copy is stopped or too busy to answer. Either end talks
// only to a process of the same user.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Role {
        Primary,    // this is the only copy; it now listens
        Secondary,  // another copy runs and answered
        Unanswered, // another copy runs (it holds the owner lock) but does not answer
    };

    explicit SingleInstance(const QString& key, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket's full path for `key`; empty when no private folder can be had.
    static QString SocketPath(const QString& key);

    // Decides whether this process is the first copy. A copy that cannot listen (an unusable
    // folder) runs as Primary without the guard rather than not at all.
    Role Start();

    // For a Secondary: asks the running copy to restore and raise its main window. True when
    // it confirmed within `timeoutMs`.
    bool ActivateRunning(int timeoutMs = 3000);
    // For a Secondary: as ActivateRunning, and hands over files and folders to add (absolute
    // paths; see app/CommandLine.h).
    bool HandOver(const QStringList& paths, int timeoutMs = 3000);

    bool Listening() const;
    // The path of the socket ("" when there is no private folder for it).
    const QString& Path() const { return path_; }

signals:
    // A later copy handed over files and folders to add (before activationRequested).
    void filesRequested(const QStringList& paths);
    // A later copy asked this one to come to the front.
    void activationRequested();

private:
    void onNewConnection();
    // Takes the lock file that marks the copy that listens; false when another process holds it.
    bool TakeOwnerLock();

    QString path_;
    std::unique_ptr<QLocalServer> server_;
    std::unique_ptr<QLocalSocket> peer_;
    int ownerFd_ = -1;  // held open (and locked) while this copy is the one that listens
};
