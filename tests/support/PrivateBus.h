#pragma once

#include <QProcess>
#include <QString>

namespace ztest {

// A message bus of the test's own (a dbus-daemon started for it), so that stand-ins for
// desktop services can be registered without touching the user's session.
struct PrivateBus {
    QProcess daemon;
    QString address;  // empty when the daemon did not start

    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
};

}  // namespace ztest
