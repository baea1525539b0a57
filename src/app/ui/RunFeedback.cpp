/*
 * Shows a run's progress in the window title and tray hint; at the end it restores the title and
 * may send a desktop notification.
 */
#include "app/ui/RunFeedback.h"

#include "platform/DesktopNotify.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QWidget>

RunFeedback::RunFeedback(QWidget& window, QSystemTrayIcon& tray)
    : ProgramActive([] { return QApplication::activeWindow() != nullptr; }), window_(window), tray_(tray)
{
}

QString RunFeedback::ProgramTitle() { return QStringLiteral("Zandoval"); }

QString RunFeedback::ProgressTitle(int percent)
{
    return QString("%1 % \u2013 ").arg(percent) + ProgramTitle();
}

void RunFeedback::Percent(int percent)
{
    const QString title = ProgressTitle(percent);
    window_.setWindowTitle(title);
    // Desktops that show one line of a tray hint show this one.
    tray_.setToolTip(title + "\r" + tray_.toolTip());
}

void RunFeedback::Finished(int converted, int failed, bool announce)
{
    window_.setWindowTitle(ProgramTitle());
    // An empty ProgramActive counts as not active, so the notification is sent.
    if (announce && !(ProgramActive && ProgramActive()))
        DesktopNotify::Send(DesktopNotify::RunFinishedSummary(), DesktopNotify::RunFinishedBody(converted, failed));
}
