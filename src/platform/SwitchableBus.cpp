/*
 * Hands out the system or session bus, or a named connection to a test address, with the address
 * guarded by a mutex.
 */
#include "platform/SwitchableBus.h"

SwitchableBus::SwitchableBus(QDBusConnection::BusType type, QString name) : type_(type), name_(std::move(name)) {}

QDBusConnection SwitchableBus::Connection()
{
    QMutexLocker lock(&lock_);
    if (testAddress_.isEmpty())
        return type_ == QDBusConnection::SystemBus ? QDBusConnection::systemBus() : QDBusConnection::sessionBus();
    return QDBusConnection::connectToBus(testAddress_, name_ + testAddress_);
}

void SwitchableBus::SetAddressForTesting(const QString& address)
{
    QMutexLocker lock(&lock_);
    // Only the previous test connection is closed; setting the same address again keeps it open.
    if (!testAddress_.isEmpty() && testAddress_ != address)
        QDBusConnection::disconnectFromBus(name_ + testAddress_);
    testAddress_ = address;
}
