/*
 * Turns files reported by a watched folder into task rows and converts them. StartWatching builds
 * a FolderWatcher for the folder named in the preferences, and its filesReady signal feeds
 * convertWatchedFiles. That slot probes each file, applies the chosen profile and passes the
 * usable records to AddRowsAndConvert. AddRowsAndConvert joins them to a running batch, marks them
 * waiting, or starts startWatchedRun on a later event-loop turn. watchedRows_ maps each added task
 * ID to its source file, so the run's finished, failed and refused signals, connected once by
 * connectWatch, reach the watcher through noteWatchOutcome.
 */
#include "app/ui/MainWindow.h"

#include "app/ui/Forms.h"
#include "controls/ui/MessageBox.h"
#include "convert/ConversionRun.h"
#include "convert/FolderWatcher.h"
#include "convert/WatchFolder.h"
#include "media/AVProbe.h"
#include "media/FFmpegVCL.h"
#include "platform/ProgramFolder.h"
#include "profiles/OutputSettings.h"
#include "profiles/ProfileStore.h"
#include "settings/Preferences.h"
#include "settings/ui/Form_Preferences.h"
#include "tasks/RecordFromProbe.h"
#include "tasks/TaskModel.h"

#include <QPlainTextEdit>
#include <QTimer>

void TForm1::StartWatching()
{
    if (closed_)
        return;
    // A folder being typed into the dialog is watched once the dialog closes.
    if (Form_Preferences)
        connect(Form_Preferences, &QDialog::finished, this, &TForm1::StartWatching, Qt::UniqueConnection);
    connectWatch();

    const std::string folder = Prefs().WatchFolder();
    // The same folder is already watched: the watcher is kept rather than rebuilt.
    if (Watcher && folder == Watcher->Folder())
        return;
    // A different or empty folder first drops the old watcher.
    Watcher.reset();
    if (folder.empty())
        return;
    Watcher = std::make_unique<FolderWatcher>(folder, FolderWatcher::kDefaultSettle,
                                              ProgramFolder::settingsDir() + Watch::kLedgerFileName);
    connect(Watcher.get(), &FolderWatcher::filesReady, this, &TForm1::convertWatchedFiles);
    connect(Watcher.get(), &FolderWatcher::problem, this, [this](const QString& message) {
        qWarning("Zandoval: %s", qUtf8Printable(message));
        SkinMessage::Warning(this, "The watched folder: " + message);
    });
    // Start reports a problem as a non-empty string; the watcher is kept even then.
    if (const std::string warning = Watcher->Start(); !warning.empty()) {
        qWarning("Zandoval: %s", warning.c_str());
        SkinMessage::Warning(this, QString::fromStdString("The watched folder: " + warning));
    }
}

void TForm1::OfferWatchProfiles()
{
    if (!Form_Preferences || !Profiles)
        return;
    QStringList names;
    for (const TFormat& f : Profiles->Formats)
        names << QString::fromStdString(f.Name);
    Form_Preferences->SetWatchProfiles(names);
}

void TForm1::convertWatchedFiles(const QStringList& files)
{
    if (closed_ || !AVProbe1 || !Profiles || !Watcher)
        return;
    const std::string wanted = Prefs().WatchProfile();
    // The profile named in the preferences wins, and with no name or no match the current profile
    // is used; the loop does not stop at a match, so when two formats share the name the last one
    // is taken.
    int32_t p = Profiles->CurrentProfile;
    for (size_t i = 0; i < Profiles->Formats.size(); ++i)
        if (!wanted.empty() && Profiles->Formats[i].Name == wanted)
            p = static_cast<int32_t>(i);
    std::vector<TTree> records;
    QStringList problems;
    for (const QString& file : files) {
        const std::string path = file.toStdString();
        // NextTaskID advances only for files that are kept, so the ID tried on a rejected file
        // goes to the next one.
        ProbedRecord probed = RecordFromProbe(*AVProbe1, path, NextTaskID);
        AVProbe1->CloseMedia();
        std::string problem = probed.readable ? std::string() : path + ": " + probed.error;
        // The profile is applied only when p is a valid profile; a failed apply is reported as a
        // video profile finding no video stream.
        if (problem.empty() && Profiles->IsProfile(p) &&
            !OutputSettings::ApplyProfileToTask(probed.record, p, Profiles->Formats[static_cast<size_t>(p)]))
            problem = path + ": has no video stream for the video profile \"" + Profiles->Formats[static_cast<size_t>(p)].Name + "\"";
        if (!problem.empty()) {
            // Told once: the ledger keeps it from being tried again until it changes.
            mmoLog->appendPlainText(QString::fromStdString(problem));
            qWarning("Zandoval: %s", problem.c_str());
            problems << QString::fromStdString(problem);
            Watcher->Failed(file);
            continue;
        }
        probed.record.OutputFolder = Prefs().WatchOutput();
        // Recorded before the run, so its outcome signals can be matched back to this file by task
        // ID.
        watchedRows_[probed.record.ID] = file;
        ++NextTaskID;
        records.push_back(std::move(probed.record));
    }
    // An empty list returns at once there, so a batch of only problems starts nothing.
    AddRowsAndConvert(records);
    // All problems of the batch go into one message box, shown after the rows are added.
    if (!problems.isEmpty())
        SkinMessage::Warning(this, "Files of the watched folder that cannot be converted:\n" + problems.join('\n'));
}

void TForm1::AddRowsAndConvert(const std::vector<TTree>& records)
{
    if (records.empty())
        return;
    MAIN_LOGO->hide();
    for (const TTree& record : records)
        Tasks()->AddChild(nullptr, record, true, true);
    // A run converting its first pass takes them at the end of its queue; one that cannot (its
    // join pass, a stop) leaves them waiting checked, and a run follows it.
    if (JoinRunningBatch())
        return;
    // While another run or its dialog is busy, the rows are only flagged as waiting, not given a
    // second run.
    if (watchRunGoing_ || ConvertShowing() || FFVCL->TaskCount() > 0) {
        watchRowsWaiting_ = true;
        return;
    }
    // Deferred to the event loop, so the watcher's signal returns before the modal run begins.
    QTimer::singleShot(0, this, &TForm1::startWatchedRun);
}

void TForm1::startWatchedRun()
{
    if (closed_ || watchRunGoing_ || ConvertShowing())
        return;
    // The flag is set before the modal click, so rows arriving during the run are only marked
    // waiting.
    watchRunGoing_ = true;
    watchRowsWaiting_ = false;
    // Modal until the progress dialog is closed.
    SorbButton_RUNClick();
    watchRunGoing_ = false;
    // Rows that came in during the run start another one, unless the user stopped it.
    if (!closed_ && watchRowsWaiting_ && !Run->WasStopped())
        QTimer::singleShot(0, this, &TForm1::startWatchedRun);
}

void TForm1::connectWatch()
{
    // Connects only once and only when Run exists, so a call made before Run exists does nothing
    // and a later call connects.
    if (watchConnected_ || !Run)
        return;
    watchConnected_ = true;
    // A folder set while the dialog is closed (Default, a script) is watched at once.
    connect(&Prefs(), &Preferences::changed, this, [this] {
        if (!Form_Preferences || !Form_Preferences->isVisible())
            StartWatching();
    });
    // The Tag of a task's output options is used as the task ID that keys watchedRows_.
    const auto idOf = [this](int taskIndex) { return FFVCL->GetOutputOptions(taskIndex).Tag; };
    connect(Run.get(), &ConversionRun::taskFinished, this, [this, idOf](int taskIndex, const QString& output) {
        noteWatchOutcome(idOf(taskIndex), output, true);
    });
    connect(Run.get(), &ConversionRun::taskFailed, this, [this, idOf](int taskIndex, const QString&, const QString&) {
        noteWatchOutcome(idOf(taskIndex), QString(), false);
    });
    connect(Run.get(), &ConversionRun::jobRefused, this, [this](const QString& file, int, const QString&) {
        // A refused job names only its file, so the watched rows are searched by path, and only
        // the first match is reported.
        for (const auto& [id, watched] : watchedRows_)
            if (const TaskRow* row = Tasks()->FindByID(id); row && row->data.FilePath == file.toStdString()) {
                noteWatchOutcome(id, QString(), false);
                return;
            }
    });
}

void TForm1::noteWatchOutcome(int32_t id, const QString& output, bool converted)
{
    // Tasks that were not added from the watched folder, or were already reported, are ignored.
    const auto it = watchedRows_.find(id);
    if (it == watchedRows_.end())
        return;
    if (Watcher) {
        if (converted)
            Watcher->Converted(it->second, output);
        else
            Watcher->Failed(it->second);
    }
    // Erasing the entry means each task reports its outcome to the watcher at most once.
    watchedRows_.erase(it);
}
