#pragma once

#include <QString>

// Desktop notifications through the freedesktop notification service on the session bus
// (org.freedesktop.Notifications Notify). Sent without waiting for an answer: a desktop without
// the service shows nothing, which is no error of ours.
namespace DesktopNotify {

// True when the notification was handed to the bus.
bool Send(const QString& summary, const QString& body);

// The end of a run: how many tasks converted and how many failed.
QString RunFinishedSummary();
QString RunFinishedBody(int converted, int failed);

// Tests: the address of a private bus (with a stand-in notification service) to use instead of
// the session bus; an empty address restores the session bus.
void setBusAddressForTesting(const QString& address);

}  // namespace DesktopNotify
