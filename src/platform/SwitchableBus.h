#pragma once

#include <QDBusConnection>
#include <QMutex>
#include <QString>

// The message bus a desktop service is reached on: the system or the session bus, or, for
// tests, a private bus at a given address (with a stand-in of the service).
class SwitchableBus {
public:
    // `name`: the connection's name on a private bus (with its address appended).
    SwitchableBus(QDBusConnection::BusType type, QString name);

    QDBusConnection Connection();
    // An empty address restores the system or session bus.
    void SetAddressForTesting(const QString& address);

private:
    QDBusConnection::BusType type_;
    QString name_;
    QMutex lock_;
    QString testAddress_;
};
