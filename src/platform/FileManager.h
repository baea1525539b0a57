#pragma once

#include <QString>
#include <functional>

class QObject;

// Pointing the desktop's file manager at a file (its folder opened, the file selected), through
// the file-manager service of the session bus.
namespace FileManager {

// Asks the file manager to show `file` selected in its folder, without waiting for it: `then`
// learns later (on `context`'s thread, never after `context` is gone) whether a file manager
// took it; false when none answered (no session bus, no such service, or it refused), and the
// caller opens the folder instead.
void ShowItem(const QString& file, QObject* context, std::function<void(bool shown)> then);

// Tests talk to a bus of their own (an address from a private dbus-daemon); empty: the session
// bus.
void setBusAddressForTesting(const QString& address);

}  // namespace FileManager
