/*
 * Sends freedesktop Notify calls over a shared switchable session bus and builds the end-of-run
 * text. Send posts the call without awaiting a reply, and tests redirect the bus through
 * setBusAddressForTesting.
 */
#include "platform/DesktopNotify.h"

#include "platform/SwitchableBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace DesktopNotify {

namespace {

SwitchableBus& bus()
{
    // One bus per process, created on first use; its private-bus connection name starts with this
    // prefix.
    static SwitchableBus b(QDBusConnection::SessionBus, "zandoval-notify:");
    return b;
}

// Singular only for exactly one, so 0 gives "0 tasks".
QString tasks(int n) { return n == 1 ? QStringLiteral("1 task") : QString("%1 tasks").arg(n); }

}  // namespace

bool Send(const QString& summary, const QString& body)
{
    QDBusConnection connection = bus().Connection();
    if (!connection.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.Notifications",
                                                       "/org/freedesktop/Notifications",
                                                       "org.freedesktop.Notifications", "Notify");
    call << QStringLiteral("Zandoval")  // application name
         << 0u                          // replaces no earlier notification
         << QStringLiteral("zandoval")  // icon
         << summary << body
         << QStringList()               // no actions
         << QVariantMap()               // no hints
         << -1;                         // the server's own time-out
    // send only queues the message; true means it was handed to the bus.
    return connection.send(call);
}

QString RunFinishedSummary() { return QStringLiteral("Conversion finished"); }

QString RunFinishedBody(int converted, int failed)
{
    QString text = tasks(converted) + " converted";
    // Failures are named only when positive: (3, 0) gives "3 tasks converted.", (1, 2) gives "1
    // task converted, 2 failed."
    if (failed > 0)
        text += ", " + QString::number(failed) + " failed";
    return text + ".";
}

void setBusAddressForTesting(const QString& address) { bus().SetAddressForTesting(address); }

}  // namespace DesktopNotify
