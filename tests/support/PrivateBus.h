#pragma once

#include <QProcess>
#include <QString>

namespace ztest {

// A private message bus (a session dbus-daemon of the test's own) for stand-ins of the
// desktop's services; it ends with this object.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the daemon could not be started.
    QString address;

    // A connection of the test's own to the bus, under `name`, serving `object` at `path` as
    // `service`. False when any step fails.
    bool serve(const QString& name, const QString& service, const QString& path, QObject* object);

private:
    QProcess daemon_;
    QStringList connections_;
};

}  // namespace ztest
