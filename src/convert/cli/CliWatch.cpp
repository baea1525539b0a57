/*
 * Watches a folder until Ctrl+C or an interrupted batch, after checking the folder and that a
 * signal descriptor was given. FolderWatcher signals become stderr messages or queued files, and a
 * zero-delay timer hands the queue to the supplied convert callback one batch at a time, with the
 * watcher paused meanwhile. Each file's outcome goes back to the watcher as converted, released or
 * failed.
 */
#include "convert/cli/CliWatch.h"

#include "convert/FolderWatcher.h"
#include "convert/cli/CliRun.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

// Every message is prefixed with the program name and written to stderr.
void say(const std::string& text) { std::fprintf(stderr, "zandoval-cli: %s\n", text.c_str()); }

}  // namespace

int RunWatch(const std::string& folder, std::chrono::milliseconds settle, const std::string& ledgerPath,
             int signalFd, const ConvertBatch& convert)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        say("the watched folder " + folder + " is not a folder");
        return kCliUsage;
    }
    FolderWatcher watcher(folder, settle, ledgerPath);
    QEventLoop loop;
    int status = kCliOk;
    bool busy = false;
    QStringList waiting;

    if (signalFd < 0) {
        say("cannot watch: Ctrl+C could not be caught to end the watch cleanly");
        return kCliFailed;
    }
    QSocketNotifier ending(signalFd, QSocketNotifier::Read);
    QObject::connect(&ending, &QSocketNotifier::activated, &loop, [&] {
        char c;
        // Reads the descriptor one byte at a time until a read returns anything but one byte, then
        // ends the loop.
        while (::read(signalFd, &c, 1) == 1) {
        }
        loop.quit();
    });
    QObject::connect(&watcher, &FolderWatcher::heldOpen, &loop, [](const QString& file) {
        say(file.toStdString() + ": waiting; another program is still writing it");
    });
    QObject::connect(&watcher, &FolderWatcher::problem, &loop,
                     [](const QString& message) { say("warning: " + message.toStdString()); });

    // One batch at a time; files that become complete meanwhile wait for the next. Nothing is
    // looked at while a batch writes, so its outputs are in the ledger before they are seen.
    const auto convertWaiting = [&] {
        if (busy || waiting.isEmpty())
            return;
        busy = true;
        std::vector<std::string> files;
        for (const QString& f : std::as_const(waiting))
            files.push_back(f.toStdString());
        waiting.clear();
        watcher.SetPaused(true);
        // The batch's own run answers Ctrl+C and stops the conversion in progress.
        ending.setEnabled(false);
        // Runs the whole batch before returning; results are looked up by the same path strings
        // passed in.
        const WatchBatch batch = convert(files);
        ending.setEnabled(true);
        const bool stopped = batch.status == kCliInterrupted;
        for (const std::string& file : files) {
            const auto done = batch.converted.find(file);
            if (done != batch.converted.end())
                watcher.Converted(QString::fromStdString(file), QString::fromStdString(done->second));
            else if (stopped)
                watcher.Released(QString::fromStdString(file));
            else
                watcher.Failed(QString::fromStdString(file));
        }
        // Keeps the first failing status: a batch returning 1, then one returning 0, leaves 1; an
        // interrupted batch always sets 130.
        if (stopped || (batch.status != kCliOk && status == kCliOk))
            status = batch.status;
        busy = false;
        // After an interruption the watcher stays paused and the loop ends.
        if (stopped) {
            loop.quit();
            return;
        }
        watcher.SetPaused(false);
    };
    QObject::connect(&watcher, &FolderWatcher::filesReady, &loop, [&](const QStringList& files) {
        waiting << files;
        // Conversion is started from the event loop rather than inside the signal; a call during a
        // batch returns early, leaving the files queued.
        QTimer::singleShot(0, &loop, convertWaiting);
    });

    if (const std::string warning = watcher.Start(); !warning.empty())
        say("warning: " + warning);
    say("watching " + watcher.Folder() + " (Ctrl+C ends)");
    loop.exec();
    return status;
}
