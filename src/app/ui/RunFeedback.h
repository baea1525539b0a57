#pragma once

#include <QString>

#include <functional>

class QSystemTrayIcon;
class QWidget;

// What the desktop sees of a run: the total percent in the main window's title and at the top
// of the tray icon's hint while it runs, and at its end a notification of how many tasks
// converted and failed when the user is busy elsewhere (no window of the program is active).
class RunFeedback {
public:
    RunFeedback(QWidget& window, QSystemTrayIcon& tray);

    // "37 % – Zandoval".
    static QString ProgressTitle(int percent);
    static QString ProgramTitle();

    // The run's total percent, after the tray's hint for it was set.
    void Percent(int percent);
    // The run ended: the title is the program's again; a run that ended by itself (not stopped
    // by the user) is announced when the user is not looking at the program.
    void Finished(int converted, int failed, bool announce);

    // Whether one of the program's windows is the active one (the user sees the end).
    std::function<bool()> ProgramActive;

private:
    QWidget& window_;
    QSystemTrayIcon& tray_;
};
