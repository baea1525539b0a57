#include "app/ui/SingleInstance.h"

#include "app/CommandLine.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <unistd.h>

namespace {

constexpr char kDone[] = "ok\n";
constexpr int kConnectMs = 1000;

}  // namespace

SingleInstance::SingleInstance(const QString& key, QObject* parent)
    : QObject(parent), path_(SocketPath(key))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::SocketPath(const QString& key)
{
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !QFileInfo(dir).isDir() || !QFileInfo(dir).isWritable())
        dir = QDir::tempPath();
    return QDir(dir).filePath(key + "-" + QString::number(::getuid()));
}

bool SingleInstance::Listening() const
{
    return server_ && server_->isListening();
}

SingleInstance::Role SingleInstance::Start()
{
    // Two copies starting at the same moment take turns here, so exactly one listens.
    QLockFile lock(path_ + ".lock");
    lock.setStaleLockTime(10000);
    const bool locked = lock.tryLock(5000);

    auto peer = std::make_unique<QLocalSocket>();
    peer->connectToServer(path_);
    if (peer->waitForConnected(kConnectMs)) {
        peer_ = std::move(peer);
        return Role::Secondary;
    }

    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path_)) {
        // Nobody answered, so whatever lies at the path is left from a copy that ended
        // without cleaning up: take its place.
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
