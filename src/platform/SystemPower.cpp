/*
 * Sends a restart or power-off request to the login manager over a bus connection built once in a
 * function-local static, which the test setter can point elsewhere.
 */
#include "platform/SystemPower.h"

#include "platform/SwitchableBus.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace SystemPower {

namespace {

SwitchableBus& bus()
{
    static SwitchableBus b(QDBusConnection::SystemBus, "zandoval-power:");
    return b;
}

}  // namespace

bool Request(Action action)
{
    // A disconnected connection, whether there is no system bus or a test address cannot be
    // reached, returns false before any message is built.
    QDBusConnection connection = bus().Connection();
    if (!connection.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
        action == Action::Reboot ? "Reboot" : "PowerOff");
    call << true;  // interactive
    return connection.send(call);
}

void setBusAddressForTesting(const QString& address) { bus().SetAddressForTesting(address); }

}  // namespace SystemPower
