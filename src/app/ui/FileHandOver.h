#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class TForm1;

// Adds files and folders named on the command line, or handed over by a second start, to the
// main window's task list, as dropped files are added. While the window is busy (adding files,
// or a modal window such as the splash or a running conversion is up) the paths wait and are
// added once it is free; nothing handed over is lost.
class TFileHandOver : public QObject {
    Q_OBJECT

public:
    explicit TFileHandOver(TForm1* form, QObject* parent = nullptr);

    void Add(const QStringList& paths);
    // Paths still waiting.
    const QStringList& Pending() const { return pending_; }

private:
    void tryAdd();

    QPointer<TForm1> form_;
    QStringList pending_;
    QTimer retry_;
};
