/*
 * Checks for an update off the user-interface thread and acts on the answer back on that thread.
 * Button_nowClick starts a worker thread that fetches the update text and queues the result to
 * onText. onText compares versions, parses the text, checks the signature and places of a
 * download, and asks the user. It then opens a link, or hands the planned files to the update
 * dialog and opens it. Every path through onText ends in done(), which restores the cursor,
 * enables the button again, clears busy_ and emits checked().
 */
#include "settings/ui/UpdateCheck.h"

#include "controls/ui/MessageBox.h"
#include "platform/ProgramFolder.h"
#include "platform/open/DesktopHandler.h"
#include "settings/UpdateSettings.h"
#include "settings/UpdateText.h"
#include "settings/UpdateVerify.h"
#include "settings/ui/Form_About.h"
#include "settings/ui/Form_Preferences.h"
#include "settings/ui/Form_Update.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <unistd.h>

namespace {

// True only when the preferences dialog exists and shows. When the start-up schedule runs the
// check with it hidden, the network and "no update" answers stay silent.
bool preferencesOnScreen(const TForm_Update& dialog)
{
    return dialog.Preferences() && dialog.Preferences()->isVisible();
}

// The version the about box shows, read as a number.
double ownVersion(const TForm_Update& dialog)
{
    // Prefers the text of the about box's "ver" label. It falls back to the built-in version when
    // there is no about box or no such label.
    if (dialog.About())
        if (const auto* ver = dialog.About()->findChild<QLabel*>("ver"))
            return UpdateText::ParseVersion(ver->text().toStdString());
    return UpdateText::ParseVersion(UpdateSettings::kOwnVersion);
}

void setButtonEnabled(const TForm_Update& dialog, bool on)
{
    // The button is touched only when both the preferences dialog and its Button_now exist.
    if (dialog.Preferences() && dialog.Preferences()->Button_now)
        dialog.Preferences()->Button_now->setEnabled(on);
}

}  // namespace

TUpdateCheck::TUpdateCheck(TForm_Update* dialog) : QObject(dialog), dialog_(dialog) {}

TUpdateCheck::~TUpdateCheck()
{
    // cancel_ is set before the join, because the fetch was given &cancel_ and can stop early
    // instead of holding up destruction.
    cancel_ = true;
    if (worker_.joinable())
        worker_.join();
}

void TUpdateCheck::Button_nowClick()
{
    // busy_ is cleared only in done(), so a click or scheduled run during a check does nothing.
    if (busy_)
        return;
    busy_ = true;
    setButtonEnabled(*dialog_, false);
    // The busy cursor only where the user asked and waits for the answer.
    if (preferencesOnScreen(*dialog_)) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cursor_ = true;
    }
    if (worker_.joinable())
        worker_.join();  // the previous check has already answered
    cancel_ = false;
    const std::string url = UpdateSettings::TextUrl();
    const UpdateFetch::Options options = UpdateSettings::TextOptions();
    // The worker ends before this object is destroyed (the destructor cancels and joins it),
    // and the answer is queued to this object, so it never runs after its end.
    worker_ = std::thread([this, url, options] {
        std::string text;
        // The fetch polls cancel_, which lets the destructor end a slow download.
        UpdateFetch::Result result = UpdateFetch::FetchText(url, options, text, &cancel_);
        // The result and text are moved into a call queued to this object, so onText runs on the
        // user-interface thread, never on the worker.
        QMetaObject::invokeMethod(
            this, [this, result, text = std::move(text)]() mutable { onText(result, std::move(text)); },
            Qt::QueuedConnection);
    });
}

void TUpdateCheck::restoreCursor()
{
    // cursor_ pairs each override set in Button_nowClick with exactly one restore, however many
    // paths call this.
    if (cursor_)
        QApplication::restoreOverrideCursor();
    cursor_ = false;
}

void TUpdateCheck::done()
{
    restoreCursor();
    setButtonEnabled(*dialog_, true);
    busy_ = false;
    emit checked();
}

void TUpdateCheck::onText(UpdateFetch::Result result, std::string text)
{
    // Visibility is read when the answer arrives, not when the check started.
    const bool asked = preferencesOnScreen(*dialog_);
    if (result.status != UpdateFetch::Status::Ok) {
        restoreCursor();
        if (asked)
            SkinMessage::Warning(dialog_->Preferences(), "Can not updating, please check your network connection!");
        done();
        return;
    }
    // The newest version is read from the first line only. If there is no newline, find gives npos
    // and the whole text is read.
    const double newest = UpdateText::ParseVersion(text.substr(0, text.find('\n')));
    // Equal versions count as up to date, e.g. own 2.1 against newest 2.1.
    if (ownVersion(*dialog_) >= newest) {
        restoreCursor();
        if (asked)
            SkinMessage::Warning(dialog_->Preferences(), "No updates available now!");
        done();
        return;
    }
    std::string error;
    const auto update = UpdateText::Parse(text, error);
    restoreCursor();
    // The cursor is restored before any dialog shows. From here on, messages are shown even for an
    // unasked check, parented to the update dialog's parent.
    QWidget* parent = asked ? static_cast<QWidget*>(dialog_->Preferences()) : dialog_->parentWidget();
    if (!update) {
        SkinMessage::Warning(parent, "Server is unavailable, please try again later!");
        done();
        return;
    }
    // An update of kind Nothing ends the check without a message.
    if (update->kind == UpdateText::Update::Kind::Nothing) {
        done();
        return;
    }

    std::vector<UpdateFiles::Target> targets;
    if (update->kind == UpdateText::Update::Kind::Download) {
        // Nothing is offered that would not be installed: the list must carry the publisher's
        // signature and every file must have a place inside the program folder.
        const std::string programDir = ProgramFolder::programDir();
        auto planned = UpdateFiles::Plan(update->files, programDir, "Update", error);
        if (!UpdateVerify::Ed25519Valid(UpdateVerify::PublicKey(), update->signedPart, update->signature) ||
            !planned) {
            SkinMessage::Warning(parent, "Downloading error! Please try again later.");
            done();
            return;
        }
        // Installing needs the settings folder to be the program folder itself, and that folder
        // must be writable by this process.
        if (ProgramFolder::settingsDir() != programDir || ::access(programDir.c_str(), W_OK) != 0) {
            SkinMessage::Warning(parent, QStringLiteral("The program folder %1 cannot be written, so the update "
                                                        "cannot be installed.")
                                             .arg(QString::fromStdString(programDir)));
            done();
            return;
        }
        targets = std::move(*planned);
    }

    if (!SkinMessage::Question(parent, QString::fromStdString(update->message))) {
        done();
        return;
    }
    if (update->kind == UpdateText::Update::Kind::Link) {
        const QUrl url(QString::fromStdString(update->link), QUrl::StrictMode);
        // The link is opened only if it parses strictly and uses http or https; any other link is
        // dropped without a message.
        if (url.isValid() && (url.scheme() == "http" || url.scheme() == "https"))
            Desktop::OpenUrl(url, parent);
        done();
        return;
    }
    dialog_->SetDownloads(std::move(targets));
    // done() runs before open(), so checked() is emitted and busy_ cleared before the download
    // dialog appears.
    done();
    dialog_->open();
}
