#pragma once

#include "platform/open/DesktopHandler.h"

#include <QString>

class QWidget;

// Opening folders with the desktop's file manager.
namespace Desktop {

// Opens `path` in the file manager when it names an existing folder (Desktop::FolderToOpen);
// anything else, a file or a program included, is never opened. Returns whether the desktop
// was asked to open it. Where the desktop has no handler (no xdg-open, or it fails) a box over
// `parent` (or the active window) says so and shows the path to copy.
bool OpenFolder(const QString& path, QWidget* parent = nullptr);

// The warning shown when a folder to open is not there.
QString MissingFolderText(const QString& path);

// Opens an existing folder as OpenFolder does; a folder that is not there (or a path that names
// no folder) is not opened and the user is told so through the program's message box.
void OpenFolderOrWarn(QWidget* parent, const QString& path);

}  // namespace Desktop
