/*
 * Runs a session dbus-daemon for the object's life: the constructor reads the address it prints,
 * serve opens named connections to it, and the destructor closes those before ending the daemon.
 */
#include "support/PrivateBus.h"

#include <QDBusConnection>

namespace ztest {

PrivateBus::PrivateBus()
{
    daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    if (!daemon_.waitForStarted(5000) || !daemon_.waitForReadyRead(5000))
        return;
    address = QString::fromUtf8(daemon_.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    for (const QString& name : connections_)
        QDBusConnection::disconnectFromBus(name);
    daemon_.terminate();
    daemon_.waitForFinished(3000);
}

bool PrivateBus::serve(const QString& name, const QString& service, const QString& path, QObject* object)
{
    if (address.isEmpty())
        return false;
    QDBusConnection bus = QDBusConnection::connectToBus(address, name);
    // The name is recorded even when the connection fails, so the destructor still disconnects it.
    connections_ << name;
    return bus.isConnected() && bus.registerService(service) &&
           bus.registerObject(path, object, QDBusConnection::ExportAllSlots);
}

}  // namespace ztest
