#include "platform/SystemPower.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMutex>

namespace SystemPower {

namespace {

QMutex g_lock;
QString g_testAddress;

QDBusConnection bus()
{
    QMutexLocker lock(&g_lock);
    if (g_testAddress.isEmpty())
        return QDBusConnection::systemBus();
    return QDBusConnection::connectToBus(g_testAddress, "zandoval-power:" + g_testAddress);
}

}  // namespace

bool Request(Action action)
{
    QDBusConnection connection = bus();
    if (!connection.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
        action == Action::Reboot ? "Reboot" : "PowerOff");
    call << true;  // interactive
    return connection.send(call);
}

void setBusAddressForTesting(const QString& address)
{
    QMutexLocker lock(&g_lock);
    if (!g_testAddress.isEmpty() && g_testAddress != address)
        QDBusConnection::disconnectFromBus("zandoval-power:" + g_testAddress);
    g_testAddress = address;
}

}  // namespace SystemPower
