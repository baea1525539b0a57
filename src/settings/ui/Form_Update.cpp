/*
 * Downloads each file of an update list on a worker thread into a staging folder, checks its
 * SHA-256, then writes "Update.dat" beside the program and starts the "Upgrade" program.
 * SetDownloads stores the targets, and a programmatic show resets the gauge and, half a second
 * later, clicks the hidden "Download Now" button. Button_downloadClick starts the worker with
 * copies of the targets, options and staging path. The worker posts queued calls back to
 * onFileStarted, onProgress and onEnded, each tagged with a run number so that reports from a run
 * that has ended are ignored. `cancel_` is shared with the worker and is the only way to stop it.
 */
#include "settings/ui/Form_Update.h"

#include "controls/ui/MessageBox.h"
#include "platform/ProgramFolder.h"
#include "settings/SetupIni.h"
#include "settings/UpdateSettings.h"
#include "settings/UpdateVerify.h"
#include "settings/ui/Form_About.h"
#include "settings/ui/Form_Preferences.h"
#include "settings/ui/UpdateCheck.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A function-local static, so the hook exists on first use. While it is empty, finish starts the
// updater itself and then ends the program.
TForm_Update::FinishHook& finishHook()
{
    static TForm_Update::FinishHook hook;
    return hook;
}

// For example, counterText(2, 5) gives "[2/5]".
QString counterText(int index, int count)
{
    return QStringLiteral("[%1/%2]").arg(index).arg(count);
}

// Written beside the program under a private name first, so the updater never reads half a list.
bool writeUpdateDat(const std::string& programDir, const std::string& text)
{
    // The folder is joined without a separator, so `programDir` must already end with one.
    const std::string path = programDir + "Update.dat";
    const std::string tmp = path + ".tmp";
    {
        // Truncating discards a temporary file left by an earlier failed attempt. A failed write
        // shows up as a failed flush.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush())
            return false;
    }
    std::error_code ec;
    // On a failed rename the temporary file is removed, so no partial list is left lying about.
    fs::rename(tmp, path, ec);
    if (ec)
        fs::remove(tmp, ec);
    return !ec;
}

}  // namespace

// Returns the previous hook so a test can put it back afterwards.
TForm_Update::FinishHook TForm_Update::setFinishHook(FinishHook hook)
{
    FinishHook previous = std::move(finishHook());
    finishHook() = std::move(hook);
    return previous;
}

std::string TForm_Update::StagingDir()
{
    // The trailing slash lets finish append each target's relative path directly.
    return ProgramFolder::settingsDir() + "Update/";
}

TForm_Update::TForm_Update(TForm_Preferences* preferences, TForm_About* about,
                           std::function<void()> endProgram, QWidget* parent)
    : QDialog(parent), preferences_(preferences), about_(about), endProgram_(std::move(endProgram))
{
    setObjectName("Form_Update");
    setWindowTitle("Updating");
    setModal(true);

    Label1 = new QLabel(QStringLiteral("Updating ..."), this);
    Label1->setObjectName("Label1");
    Label_count = new QLabel(counterText(1, 1), this);
    Label_count->setObjectName("Label_count");
    Label_count->setAccessibleName(QStringLiteral("File being downloaded"));
    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName("Gauge1");
    Gauge1->setAccessibleName(QStringLiteral("Download progress"));
    // A range of 0..1 at value 0 shows an empty bar until the first progress report sets the real
    // length.
    Gauge1->setRange(0, 1);
    Gauge1->setValue(0);
    Gauge1->setFormat(QStringLiteral("0 %"));
    Button_download = new QPushButton(QStringLiteral("Download Now"), this);
    Button_download->setObjectName("Button_download");
    Button_download->setAccessibleName(QStringLiteral("Download Now"));
    // It stays hidden: it is only the trigger that showEvent's timer clicks.
    Button_download->hide();
    Button_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Button_cancel->setObjectName("Button_cancel");
    Button_cancel->setAccessibleName(QStringLiteral("Cancel"));

    auto* top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addStretch();
    top->addWidget(Label_count);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button_download);
    buttons->addWidget(Button_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Gauge1);
    layout->addLayout(buttons);
    setMinimumWidth(360);

    connect(Button_download, &QPushButton::clicked, this, &TForm_Update::Button_downloadClick);
    connect(Button_cancel, &QPushButton::clicked, this, &TForm_Update::Button_cancelClick);

    Check = new TUpdateCheck(this);
    // Created after the preferences dialog: its "Update Now" runs this check.
    if (preferences_)
        connect(preferences_, &TForm_Preferences::updateNowRequested, Check, &TUpdateCheck::Button_nowClick);
}

TForm_Preferences* TForm_Update::Preferences() const { return preferences_; }
TForm_About* TForm_Update::About() const { return about_; }

TForm_Update::~TForm_Update()
{
    // The worker must be joined before the members it reads through `this` are destroyed.
    stopWorker();
}

void TForm_Update::stopWorker()
{
    // Setting the flag before joining makes the worker stop at its next check instead of fetching
    // every remaining file.
    cancel_ = true;
    if (worker_.joinable())
        worker_.join();
}

// Addresses and Folders run parallel to the targets. A relative path such as "plugins/a.dll" gives
// the folder "plugins", and a bare "a.exe" gives ".".
void TForm_Update::SetDownloads(std::vector<UpdateFiles::Target> targets)
{
    targets_ = std::move(targets);
    Addresses.clear();
    Folders.clear();
    for (const UpdateFiles::Target& t : targets_) {
        Addresses << QString::fromStdString(t.address);
        Folders << QFileInfo(QString::fromStdString(t.relative)).path();
    }
}

void TForm_Update::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Shows from the window system, such as restoring a minimised window, neither reset the dialog
    // nor start another download.
    if (event->spontaneous())
        return;
    // With an empty target list this reads "[1/0]".
    Label_count->setText(counterText(1, static_cast<int>(targets_.size())));
    Gauge1->setRange(0, 1);
    Gauge1->setValue(0);
    Gauge1->setFormat(QStringLiteral("0 %"));
    Button_download->setEnabled(true);
    // The click is skipped if the dialog was closed within the half second or a download already
    // disabled the button.
    QTimer::singleShot(500, this, [this] {
        if (isVisible() && Button_download->isEnabled())
            Button_download->click();
    });
}

void TForm_Update::Button_downloadClick()
{
    // A second click while a download runs would otherwise replace a joinable std::thread, which
    // terminates the program.
    if (running_)
        return;
    Button_download->setEnabled(false);
    stopWorker();  // a cancelled download ends (and clears the staging folder) before a new one
    cancel_ = false;
    running_ = true;
    // Every report of this download carries `run`. The on* handlers drop any report whose number
    // no longer matches `run_`.
    const int run = ++run_;
    // Settings are read here, on the user-interface thread; the worker gets its own copies.
    worker_ = std::thread([this, run, targets = targets_, options = UpdateSettings::FileOptions(),
                           staging = StagingDir()] { download(run, targets, options, staging); });
}

// Runs on the worker thread with its own copies of what it needs: touches no widget, reports
// through queued calls to this dialog, which joins the thread before it is destroyed. `run`
// tells the reports of this download from those of an earlier, cancelled one.
void TForm_Update::download(int run, const std::vector<UpdateFiles::Target>& targets,
                            const UpdateFetch::Options& options, const std::string& stagingDir)
{
    // Each report runs later on the user-interface thread, with the dialog as the context of the
    // call, so widgets are touched only there.
    auto report = [this](auto call) { QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection); };
    const fs::path staging = stagingDir;
    std::error_code ec;
    // Anything but Done removes the staging folder, so no partial or unchecked file is left
    // behind. After Done the files stay there for the updater.
    auto end = [&](Outcome outcome) {
        if (outcome != Outcome::Done)
            fs::remove_all(staging, ec);
        report([this, run, outcome] { onEnded(run, outcome); });
    };
    fs::remove_all(staging, ec);  // also a link left in its place, never what it points to
    fs::create_directories(staging, ec);
    // Only a failure to create the folder aborts. The error from the removal just before is
    // overwritten here.
    if (ec)
        return end(Outcome::Failed);

    for (size_t i = 0; i < targets.size(); ++i) {
        const UpdateFiles::Target& t = targets[i];
        // The index is 1-based to match the "[i/n]" counter.
        report([this, run, i] { onFileStarted(run, static_cast<int>(i) + 1); });
        // The staging folder mirrors the relative layout of the targets, creating subfolders as
        // needed.
        const fs::path file = staging / t.relative;
        fs::create_directories(file.parent_path(), ec);
        if (ec)
            return end(Outcome::Failed);
        int lastPercent = -1;
        const UpdateFetch::Progress progress = [&](int64_t received, int64_t length) {
            // This keeps report traffic down: a 2,000,000-byte file arriving in 8192-byte blocks
            // posts about 100 reports rather than about 245. An unknown length counts as 100.
            const int percent = length > 0 ? static_cast<int>(received * 100 / length) : 100;
            if (percent != lastPercent) {
                lastPercent = percent;
                report([this, run, received, length] { onProgress(run, received, length); });
            }
            // Returns false once a cancel is requested. The same flag is also handed to FetchFile.
            return !cancel_.load();
        };
        const UpdateFetch::Result r = UpdateFetch::FetchFile(t.address, options, file.string(), progress, &cancel_);
        // Checking the flag too makes a cancel that lands just as the fetch completes still count
        // as cancelled.
        if (r.status == UpdateFetch::Status::Cancelled || cancel_)
            return end(Outcome::Cancelled);
        if (r.status == UpdateFetch::Status::NoLength)
            return end(Outcome::NoLength);
        // A fetch error and a hash mismatch both end the whole download. No later file is fetched.
        if (r.status != UpdateFetch::Status::Ok || UpdateVerify::FileSha256(file.string()) != t.sha256)
            return end(Outcome::Failed);
    }
    end(Outcome::Done);
}

void TForm_Update::onFileStarted(int run, int index)
{
    if (run != run_)
        return;
    Label_count->setText(counterText(index, static_cast<int>(targets_.size())));
    Gauge1->setRange(0, 1);
    Gauge1->setValue(0);
    Gauge1->setFormat(QStringLiteral("0 %"));
}

void TForm_Update::onProgress(int run, qint64 received, qint64 length)
{
    if (run != run_ || length <= 0)
        return;
    // The range is reset only when the length differs, i.e. on the first report of each file.
    if (Gauge1->maximum() != static_cast<int>(length))
        Gauge1->setRange(0, static_cast<int>(length));
    Gauge1->setValue(static_cast<int>(received));
    // For example, 512,000 of 2,048,000 bytes shows "25 %".
    Gauge1->setFormat(QStringLiteral("%1 %").arg(qRound(100.0 * static_cast<double>(received) / static_cast<double>(length))));
}

void TForm_Update::onEnded(int run, Outcome outcome)
{
    if (run != run_)
        return;  // a cancelled download that ended after a new one began
    running_ = false;
    // The worker posts this call as its last act, so the join is brief. It also leaves `worker_`
    // free for the next download.
    if (worker_.joinable())
        worker_.join();
    switch (outcome) {
    case Outcome::Cancelled:
        emit downloadEnded(false);
        return;
    case Outcome::NoLength:
        SkinMessage::Warning(this, "Can not updating, please check your network connection!");
        // QDialog::reject is called directly because the overridden reject would ask the user
        // again and cancel.
        QDialog::reject();
        emit downloadEnded(false);
        return;
    case Outcome::Failed:
        SkinMessage::Warning(this, "Downloading error! Please try again later.");
        QDialog::reject();
        emit downloadEnded(false);
        return;
    case Outcome::Done:
        finish();
        return;
    }
}

void TForm_Update::finish()
{
    Gauge1->setFormat(QStringLiteral("100 %"));
    SkinMessage::Warning(this, "Downloading finished, the software will restart to complete update.");
    const std::string programDir = ProgramFolder::programDir();
    // The list has the program's own file name on its first line, then the full staged path of
    // each target, one per line.
    std::string list = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString() + "\n";
    for (const UpdateFiles::Target& t : targets_)
        list += StagingDir() + t.relative + "\n";
    // If the list cannot be written, the staged files are discarded, so nothing is installed.
    if (!writeUpdateDat(programDir, list)) {
        std::error_code ec;
        fs::remove_all(StagingDir(), ec);
        SkinMessage::Warning(this, QStringLiteral("Update.dat cannot be written in %1; the update was not installed.")
                                       .arg(QString::fromStdString(programDir)));
        QDialog::reject();
        emit downloadEnded(false);
        return;
    }
    // Reached only once "Update.dat" exists.
    SetupIni::SetDateCount(0);
    SetupIni::SetDate(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString());

    const QString upgrade = QString::fromStdString(programDir) + QStringLiteral("Upgrade");
    // A hook replaces the process start. Otherwise the updater runs detached, with the program
    // folder as its working directory.
    const bool started = finishHook() ? finishHook()(upgrade)
                                      : QProcess::startDetached(upgrade, {}, QString::fromStdString(programDir));
    // The dialog is closed before listeners hear the result.
    accept();
    emit downloadEnded(started);
    // "Update.dat" and the staged files are left in place, so the message can name where they
    // wait.
    if (!started) {
        SkinMessage::Warning(this, QStringLiteral("%1 cannot be started; the update waits in %2.")
                                       .arg(upgrade, QString::fromStdString(StagingDir())));
        return;
    }
    if (!finishHook()) {
        // The updater waits for the program to end before it installs anything.
        if (endProgram_)
            endProgram_();
        else
            QCoreApplication::quit();
    }
}

void TForm_Update::Button_cancelClick()
{
    // The user is asked only once bytes of the current file have arrived. The gauge drops back to
    // 0 at each new file, so there is no question between files.
    if (Gauge1->value() > 0 && !SkinMessage::Question(this, "In updating process, are you sure to exit?"))
        return;
    cancel_ = true;  // a running download stops after its current block and clears the staging folder
    QDialog::reject();
    if (running_) {
        // Over for the user now: what the worker still reports belongs to an ended run.
        running_ = false;
        // Bumping the run number makes the worker's coming onEnded stale, so no error message
        // follows. The worker still clears the staging folder, and it is joined on the next
        // download or in the destructor.
        ++run_;
        emit downloadEnded(false);
    }
}

void TForm_Update::reject()
{
    // Esc and closing the window take the same path, including the question.
    Button_cancelClick();
}
