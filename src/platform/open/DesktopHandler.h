#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

// Opening addresses, files and folders with the desktop's handler, and the box shown where the
// desktop has none. Qt only: the program and the uninstaller both use it.
namespace Desktop {

// Whether the program may end while the handler is still starting: a program that closes its
// last window right after asking (the uninstaller) stays until the handler has ended, and then
// until the box that says it failed has been closed.
enum class WhileOpening { MayEnd, StayRunning };

// Opens a web address, a "mailto:" link or a local file or folder with the desktop's handler
// (xdg-open, started with the address as its one argument, never through a shell). Returns
// whether the handler was started; where there is none, or it fails, a box over `parent` (or the
// active window) says so and shows the address (a local file: its path) to copy.
bool OpenUrl(const QUrl& url, QWidget* parent = nullptr, WhileOpening ending = WhileOpening::MayEnd);

// The box that says nothing could open `what` (a path or an address), with `what` in a
// read-only field to select and copy. Not modal; it goes when closed.
QWidget* ShowNoHandler(QWidget* parent, const QString& what);
QString NoHandlerText();

// Tests see each URL that would be opened instead of starting a handler; an empty hook restores
// the desktop. Returns the previous hook.
using OpenHook = std::function<bool(const QUrl& url)>;
OpenHook setOpenHook(OpenHook hook);

}  // namespace Desktop
