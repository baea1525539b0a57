/*
 * Add queues the paths and starts the timer at once; tryAdd passes the whole queue to the main
 * window or, while the window is busy, hidden or under a modal window, tries again every 250 ms.
 */
#include "app/ui/FileHandOver.h"

#include "app/ui/MainWindow.h"

#include <QApplication>

TFileHandOver::TFileHandOver(TForm1* form, QObject* parent) : QObject(parent), form_(form)
{
    retry_.setSingleShot(true);
    retry_.setInterval(250);
    connect(&retry_, &QTimer::timeout, this, &TFileHandOver::tryAdd);
}

void TFileHandOver::Add(const QStringList& paths)
{
    pending_ += paths;
    if (!retry_.isActive())
        retry_.start(0);
}

void TFileHandOver::tryAdd()
{
    if (pending_.isEmpty() || !form_)
        return;
    if (form_->AddingFiles() || QApplication::activeModalWidget() || !form_->isVisible()) {
        retry_.start(250);
        return;
    }
    std::vector<std::string> paths;
    for (const QString& p : pending_)
        paths.push_back(p.toStdString());
    // Cleared before the hand-over, so paths queued during it are kept and retried at once.
    pending_.clear();
    form_->AddDroppedPaths(paths);
    if (!pending_.isEmpty())
        retry_.start(0);
}
