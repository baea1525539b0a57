/*
 * Hands out either the standard connection or a named connection to a test address, both under one
 * mutex; changing the address drops the old named connection.
 */
#include "platform/TestableBus.h"

QDBusConnection TestableBus::Connection()
{
    QMutexLocker lock(&lock_);
    if (address_.isEmpty())
        return standard_();
    return QDBusConnection::connectToBus(address_, name_ + ":" + address_);
}

void TestableBus::SetAddressForTesting(const QString& address)
{
    QMutexLocker lock(&lock_);
    if (!address_.isEmpty() && address_ != address)
        QDBusConnection::disconnectFromBus(name_ + ":" + address_);
    address_ = address;
}
