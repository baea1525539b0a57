#pragma once

#include <QString>

// Restarting and shutting down the computer through systemd-logind on the system bus
// (org.freedesktop.login1.Manager Reboot / PowerOff, interactive, so that the desktop may ask
// for authorisation). The request is sent without waiting for its answer; a refusal changes
// nothing and is not reported.
namespace SystemPower {

enum class Action { Reboot, PowerOff };

// True when the request was handed to the bus.
bool Request(Action action);

// Tests: the address of a private bus (with a stand-in logind) to use instead of the system
// bus; an empty address restores the system bus.
void setBusAddressForTesting(const QString& address);

}  // namespace SystemPower
