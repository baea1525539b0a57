#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// Opening folders with the desktop's file manager.
namespace Desktop {

// Opens `path` in the file manager when it names an existing folder (Desktop::FolderToOpen);
// anything else, a file or a program included, is never opened. Returns whether the desktop
// was asked to open it. Failures are silent, as a file manager that does not start is no
// error of ours.
bool OpenFolder(const QString& path);

// Tests see each URL that would be opened instead of starting a file manager; an empty hook
// restores the desktop. Returns the previous hook.
using OpenHook = std::function<bool(const QUrl& url)>;
OpenHook setOpenHook(OpenHook hook);

}  // namespace Desktop
