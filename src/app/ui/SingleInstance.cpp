#include "app/ui/SingleInstance.h"

#include "app/CommandLine.h"
#include "app/InstanceFolder.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QFile>
#include <QLockFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr char kDone[] = "ok\n";
constexpr int kConnectMs = 1000;

}  // namespace

SingleInstance::SingleInstance(const QString& key, QObject* parent)
    : QObject(parent), path_(SocketPath(key))
{
}

SingleInstance::~SingleInstance()
{
    if (ownerFd_ >= 0)
        ::close(ownerFd_);
}

QString SingleInstance::SocketPath(const QString& key)
{
    std::string problem;
    const std::string dir = InstanceFolder::Choose(qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString(),
                                                   QDir::tempPath().toStdString(), ::geteuid(), problem);
    if (dir.empty()) {
        qWarning("Zandoval: no private folder for the single-instance socket: %s", problem.c_str());
        return {};
    }
    return QDir(QString::fromStdString(dir)).filePath(key + "-" + QString::number(::geteuid()));
}

bool SingleInstance::Listening() const
{
    return server_ && server_->isListening();
}

SingleInstance::Role SingleInstance::Start()
{
    if (path_.isEmpty())
        return Role::Primary;  // no private folder: run without the guard
    // Two copies starting at the same moment take turns here, so exactly one listens.
    QLockFile lock(path_ + ".lock");
    lock.setStaleLockTime(10000);
    const bool locked = lock.tryLock(5000);

    auto peer = std::make_unique<QLocalSocket>();
    peer->connectToServer(path_);
    if (peer->waitForConnected(kConnectMs)) {
        if (InstanceFolder::PeerAllowed(InstanceFolder::PeerUid(static_cast<int>(peer->socketDescriptor())),
                                        ::geteuid())) {
            peer_ = std::move(peer);
            return Role::Secondary;
        }
        // Someone else listens at our name: tell them nothing, and run without the guard.
        qWarning("Zandoval: the single-instance socket %s belongs to another user; it is not used",
                 qUtf8Printable(path_));
        peer->abort();
        return Role::Primary;
    }

    // A copy that runs holds its owner lock until it ends, however busy or stopped it is; the
    // kernel lets it go when the process dies. A copy that did not answer but holds it is not
    // gone, and its socket is left alone.
    if (!TakeOwnerLock()) {
        qWarning("Zandoval: a running copy holds %s but does not answer", qUtf8Printable(path_));
        if (locked)
            lock.unlock();
        return Role::Unanswered;
    }
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path_)) {
        // Nobody answered and nobody holds the owner lock, so whatever lies at the path is left
        // from a copy that ended without cleaning up: take its place.
        QLocalServer::removeServer(path_);
        if (!server_->listen(path_))
            server_.reset();
    }
    if (server_)
        connect(server_.get(), &QLocalServer::newConnection, this,
                &SingleInstance::onNewConnection);
    if (locked)
        lock.unlock();
    return Role::Primary;
}

bool SingleInstance::TakeOwnerLock()
{
    const QByteArray owner = QFile::encodeName(path_ + ".owner");
    ownerFd_ = ::open(owner.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    if (ownerFd_ < 0)
        return true;  // no lock to be had: the guard works as well as it can without one
    int result = 0;
    do
        result = ::flock(ownerFd_, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0 || errno != EWOULDBLOCK)
        return true;
    ::close(ownerFd_);
    ownerFd_ = -1;
    return false;
}

bool SingleInstance::ActivateRunning(int timeoutMs) { return HandOver({}, timeoutMs); }

bool SingleInstance::HandOver(const QStringList& paths, int timeoutMs)
{
    if (!peer_ || peer_->state() != QLocalSocket::ConnectedState)
        return false;
    peer_->write(CommandLine::EncodeRequest(paths));
    while (peer_->bytesToWrite() > 0)
        if (!peer_->waitForBytesWritten(timeoutMs))
            return false;
    QByteArray answer;
    while (!answer.contains('\n') && peer_->waitForReadyRead(timeoutMs))
        answer += peer_->read(64);
    peer_->disconnectFromServer();
    return answer == kDone;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket* client = server_->nextPendingConnection()) {
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        if (!InstanceFolder::PeerAllowed(InstanceFolder::PeerUid(static_cast<int>(client->socketDescriptor())),
                                         ::geteuid())) {
            // Only copies started by this user may hand over files.
            client->abort();
            client->deleteLater();
            continue;
        }
        connect(client, &QLocalSocket::readyRead, this, [this, client] {
            // One request per connection: "activate", or "open" with the paths to add.
            const QByteArray received = client->property("request").toByteArray() + client->readAll();
            bool bad = false;
            const auto request = CommandLine::DecodeRequest(received, &bad);
            if (!request && !bad) {
                client->setProperty("request", received);
                return;
            }
            if (request) {
                client->write(kDone);
                client->flush();
                if (!request->paths.isEmpty())
                    emit filesRequested(request->paths);
                emit activationRequested();
            }
            client->disconnectFromServer();
        });
    }
}
