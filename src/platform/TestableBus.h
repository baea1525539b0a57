#pragma once

#include <QDBusConnection>
#include <QMutex>
#include <QString>

// A message-bus connection that tests can point at a bus of their own: the standard bus (the
// system's or the session's) unless an address was set for testing.
class TestableBus {
public:
    using Standard = QDBusConnection (*)();
    TestableBus(const QString& name, Standard standard) : name_(name), standard_(standard) {}

    QDBusConnection Connection();
    // Empty: the standard bus again.
    void SetAddressForTesting(const QString& address);

private:
    QMutex lock_;
    QString address_;
    const QString name_;
    const Standard standard_;
};
