#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

// Opening folders with the desktop's file manager.
namespace Desktop {

// Opens `path` in the file manager when it names an existing folder (Desktop::FolderToOpen);
// anything else, a file or a program included, is never opened. Returns whether the desktop
// was asked to open it. Failures are silent, as a file manager that does not start is no
// error of ours.
bool OpenFolder(const QString& path);

// The warning shown when a folder to open is not there.
QString MissingFolderText(const QString& path);

// Opens an existing folder as OpenFolder does; a folder that is not there (or a path that names
// no folder) is not opened and the user is told so through the program's message box.
void OpenFolderOrWarn(QWidget* parent, const QString& path);

// Opens a web address, a "mailto:" link or a local file (the help) with the desktop. Returns
// whether the desktop was asked; failures are silent.
bool OpenUrl(const QUrl& url);

// Tests see each URL that would be opened instead of starting a file manager; an empty hook
// restores the desktop. Returns the previous hook.
using OpenHook = std::function<bool(const QUrl& url)>;
OpenHook setOpenHook(OpenHook hook);

}  // namespace Desktop
