#pragma once

#include <QString>
#include <QUrl>
#include <functional>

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

// Opens a web address, a "mailto:" link or a local file (the help) with the desktop's handler
// (xdg-open, started with the address as its one argument). Returns whether the handler was
// started; where there is none, or it fails, a box over `parent` (or the active window) says so
// and shows the address to copy.
bool OpenUrl(const QUrl& url, QWidget* parent = nullptr);

// The box that says nothing could open `what` (a path or an address), with `what` in a
// read-only field to select and copy. Not modal; it goes when closed.
QWidget* ShowNoHandler(QWidget* parent, const QString& what);
QString NoHandlerText();

// Tests see each URL that would be opened instead of starting a file manager; an empty hook
// restores the desktop. Returns the previous hook.
using OpenHook = std::function<bool(const QUrl& url)>;
OpenHook setOpenHook(OpenHook hook);

}  // namespace Desktop
