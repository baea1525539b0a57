#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class QWidget;

// Accessibility of the program's windows, so that screen readers and outside tools (AT-SPI)
// can find and press every control.
namespace Accessible {

// Makes the program's picture controls (TSorbButton, TSorbImage) known as buttons with a
// "press" action. Done once; harmless to call again.
void InstallFactory();

// Gives every control of `window` (and of its child windows that are not windows of their own)
// that has no accessible name one: from `names` (by object name), else its tool tip, else the
// text of the label whose buddy it is.
void NameControls(QWidget* window, const QMap<QString, QString>& names = {});

// A button announced by a name that is neither its caption nor its tool tip ("OK" announced as
// "Apply Start Time") shows that name as its tool tip, so what is heard is also what is seen.
void TipsFromNames(QWidget* window);

// The operable controls under `window` (buttons, boxes, edits, sliders, lists, tabs) that are
// enabled and visible in the accessibility tree yet have no name, as "objectName (class)".
QStringList Unnamed(QWidget* window);

}  // namespace Accessible
