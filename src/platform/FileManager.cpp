#include "platform/FileManager.h"

#include "platform/SwitchableBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QTimer>
#include <QStringList>
#include <QUrl>

namespace FileManager {

namespace {

SwitchableBus& bus()
{
    static SwitchableBus b(QDBusConnection::SessionBus, "zandoval-files:");
    return b;
}

// A file manager that is there answers at once; one that has to be started by the bus may
// take a moment, but not longer than a user waits for a click to do something.
constexpr int kReplyTimeoutMs = 3000;

}  // namespace

void ShowItem(const QString& file, QObject* context, std::function<void(bool shown)> then)
{
    QDBusConnection connection = bus().Connection();
    if (!connection.isConnected()) {
        QTimer::singleShot(0, context, [then] { then(false); });
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems");
    call << QStringList{QUrl::fromLocalFile(file).toString()} << QString();
    auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(call, kReplyTimeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [then](QDBusPendingCallWatcher* w) {
                         w->deleteLater();
                         then(!w->isError());
                     });
}

void setBusAddressForTesting(const QString& address)
{
    bus().SetAddressForTesting(address);
}

}  // namespace FileManager
