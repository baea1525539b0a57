#include "platform/DesktopNotify.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMutex>
#include <QStringList>
#include <QVariantMap>

namespace DesktopNotify {

namespace {

QMutex g_lock;
QString g_testAddress;

QDBusConnection bus()
{
    QMutexLocker lock(&g_lock);
    if (g_testAddress.isEmpty())
        return QDBusConnection::sessionBus();
    return QDBusConnection::connectToBus(g_testAddress, "zandoval-notify:" + g_testAddress);
}

QString tasks(int n) { return n == 1 ? QStringLiteral("1 task") : QString("%1 tasks").arg(n); }

}  // namespace

bool Send(const QString& summary, const QString& body)
{
    QDBusConnection connection = bus();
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
    return connection.send(call);
}

QString RunFinishedSummary() { return QStringLiteral("Conversion finished"); }

QString RunFinishedBody(int converted, int failed)
{
    QString text = tasks(converted) + " converted";
    if (failed > 0)
        text += ", " + QString::number(failed) + " failed";
    return text + ".";
}

void setBusAddressForTesting(const QString& address)
{
    QMutexLocker lock(&g_lock);
    if (!g_testAddress.isEmpty() && g_testAddress != address)
        QDBusConnection::disconnectFromBus("zandoval-notify:" + g_testAddress);
    g_testAddress = address;
}

}  // namespace DesktopNotify
