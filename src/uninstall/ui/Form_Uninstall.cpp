/*
 * Runs the uninstaller's window. The constructor fills each empty Dialogs member from
 * DefaultDialogs and builds the layout. FormCreate then asks the question when AsksQuestion allows
 * it and loads Uninstall.txt from the program's folder, setting abort_ on a refusal or an unusable
 * list. Showing the window starts a one-second timer whose slot removes the entries in order
 * through Remover, removes the desktop entry, reports through FinalMessage, opens the product page
 * and closes. abort_ and ran_ keep that removal from running when aborted or a second time.
 */
#include "Form_Uninstall.h"

#include "../KeptFiles.h"
#include "../Remover.h"
#include "platform/open/DesktopHandler.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QShowEvent>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>

namespace fs = std::filesystem;

namespace uninstaller {

namespace {

const char* const kQuestion =
    "Are you sure you want to completely remove Zandoval and all of it's components?";

// Returns a label parented to `parent`, with its accessible name set to its text so a screen
// reader announces it.
QLabel* heading(QWidget* parent, const char* text, int points, bool bold)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    QFont f = label->font();
    f.setPointSize(points);
    f.setBold(bold);
    label->setFont(f);
    label->setAccessibleName(label->text());
    return label;
}

}  // namespace

Dialogs DefaultDialogs(QWidget* parent)
{
    Dialogs d;
    // Anything other than Yes counts as a refusal.
    d.ask = [parent](const QString& text) {
        return QMessageBox::question(parent, QStringLiteral("Tip"), text,
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    d.error = [parent](const QString& text) {
        QMessageBox::critical(parent, QStringLiteral("Zandoval Uninstall"), text);
    };
    d.report = [parent](const QString& text) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Tip"), text, QMessageBox::Ok, parent);
        box.exec();
    };
    // The window closes right after: the program stays until the page has opened, or until the
    // user has closed the box that says it could not.
    d.openPage = [parent](const QString& url) {
        Desktop::OpenUrl(QUrl(url), parent, Desktop::WhileOpening::StayRunning);
    };
    return d;
}

QString FinalMessage(const std::vector<std::string>& failures, int maxLines)
{
    if (failures.empty())
        return QStringLiteral("Zandoval was successfully removed from your computer.");
    QString text = QStringLiteral("Zandoval was removed from your computer, but these could not be removed:");
    const int shown = std::min<int>(maxLines, static_cast<int>(failures.size()));
    for (int i = 0; i < shown; ++i)
        text += QLatin1Char('\n') + QString::fromStdString(failures[static_cast<size_t>(i)]);
    // With 20 failures and maxLines 15, fifteen names are listed, then "... and 5 more.".
    if (static_cast<int>(failures.size()) > shown)
        text += QStringLiteral("\n... and %1 more.").arg(static_cast<int>(failures.size()) - shown);
    return text;
}

QString FinalMessage(const std::vector<std::string>& failures, const std::string& folder,
                     const std::vector<std::string>& kept, int maxLines)
{
    if (kept.empty())
        return FinalMessage(failures, maxLines);
    // The folder stays because of the user's files, which is no failure of the uninstall.
    std::vector<std::string> rest;
    // Failures for which KeptFiles::AboutKeptFiles returns true are left out; only the rest are
    // reported as failures.
    for (const std::string& f : failures)
        if (!KeptFiles::AboutKeptFiles(f, folder, kept))
            rest.push_back(f);
    QStringList names;
    for (const std::string& k : kept)
        names << QString::fromStdString(k);
    const QString keptLine = QStringLiteral("Your own files were kept in %1: %2.")
                                 .arg(QString::fromStdString(folder), names.join(QStringLiteral(", ")));
    // When every failure concerned kept files, the text reads as a success followed by the kept
    // line; otherwise the shortened failure list comes first.
    if (rest.empty())
        return QStringLiteral("Zandoval was removed from your computer. ") + keptLine;
    return FinalMessage(rest, maxLines) + QStringLiteral("\n") + keptLine;
}

TForm1::TForm1(const std::string& programPath, const std::string& dataHome, Dialogs dialogs)
    : programPath_(programPath), dataHome_(dataHome), dialogs_(std::move(dialogs))
{
    // Only members the caller left empty take the real box, so a test may supply just some of
    // them.
    const Dialogs real = DefaultDialogs(this);
    if (!dialogs_.ask) dialogs_.ask = real.ask;
    if (!dialogs_.error) dialogs_.error = real.error;
    if (!dialogs_.report) dialogs_.report = real.report;
    if (!dialogs_.openPage) dialogs_.openPage = real.openPage;

    setObjectName("Form1");
    setWindowTitle(QStringLiteral("Zandoval Uninstall"));
    setFixedSize(496, 360);
    setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    auto* panel = new QWidget(this);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel->setPalette(pal);
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(heading(panel, "Uninstall Status", 12, true));
    layout->addWidget(heading(panel, "Please wait while Zandoval is removed from your computer.", 9, false));
    layout->addSpacing(20);
    layout->addWidget(heading(panel, "Uninstall Zandoval...", 9, false));
    Label30 = new QLabel(panel);
    Label30->setObjectName("Label30");
    Label30->setAccessibleName(QStringLiteral("File being removed"));
    layout->addWidget(Label30);
    ProgressBar1 = new QProgressBar(panel);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setAccessibleName(QStringLiteral("Uninstall progress"));
    ProgressBar1->setTextVisible(false);
    layout->addWidget(ProgressBar1);
    layout->addStretch();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);

    // showEvent starts it and the first tick stops it, so it acts as a single one-second delay
    // after the window is shown.
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);

    // Runs after the Dialogs are complete, since it may call ask and error.
    FormCreate();
}

void TForm1::FormCreate()
{
    abort_ = false;
    const fs::path program(programPath_);
    // A No sets abort_ before programDir_ is set or the list is read.
    if (UninstallList::AsksQuestion(program.filename().string()) && !dialogs_.ask(QString::fromUtf8(kQuestion))) {
        abort_ = true;
        return;
    }
    programDir_ = program.parent_path().string();
    // The list is read from beside the running program; a missing, oversized, non-regular or
    // header-less file all end in the same error box and abort.
    auto entries = UninstallList::Load((program.parent_path() / "Uninstall.txt").string());
    if (!entries) {
        abort_ = true;
        dialogs_.error(QStringLiteral("Uninstall error!"));
        return;
    }
    entries_ = std::move(*entries);
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system; only the application's own show()
    // starts the timer, and never after an abort.
    if (!event->spontaneous() && !abort_)
        Timer1->start();
}

void TForm1::Timer1Timer()
{
    Timer1->stop();
    // ran_ keeps a later timer start from running the removal twice.
    if (abort_ || ran_)
        return;
    ran_ = true;
    const int count = static_cast<int>(entries_.size());
    // At least 1 keeps the range valid: with no entries the bar shows 0 of 1.
    ProgressBar1->setRange(0, std::max(1, count));
    ProgressBar1->setValue(0);
    show();
    // Lets the window paint the reset bar before the first entry is removed.
    QCoreApplication::processEvents();

    // Resolved while the folder is there: the desktop entry names it with its links followed.
    std::error_code ec;
    // If the folder cannot be resolved, ec stays set and the unresolved programDir_ is given to
    // RemoveDesktopEntry instead.
    const fs::path resolvedDir = fs::canonical(programDir_, ec);
    Remover remover(programDir_);
    // n counts from 1, so after each entry the bar equals the number done: with 4 entries it reads
    // 1, 2, 3, 4 of 4.
    for (int n = 1; n <= count; ++n) {
        const UninstallList::Entry& e = entries_[static_cast<size_t>(n - 1)];
        // Folder entries leave the last file name in the label.
        if (e.kind == UninstallList::Kind::File)
            Label30->setText(QString::fromStdString(e.path));
        remover.Remove(e);
        ProgressBar1->setValue(n);
        // Repaints label and bar and keeps the window responsive between entries.
        QCoreApplication::processEvents();
    }
    remover.Finish();
    failures_ = remover.Failures();
    // The menu entry goes last, so a removal that stops half-way still leaves a way back here.
    for (std::string& f : RemoveDesktopEntry(dataHome_, ec ? fs::path(programDir_) : resolvedDir))
        failures_.push_back(std::move(f));
    Label30->clear();

    // OnlyUserFilesLeft is asked after all removals, so it sees the folder as it was left.
    dialogs_.report(FinalMessage(failures_, programDir_, KeptFiles::OnlyUserFilesLeft(programDir_)));
    // With the real boxes, report blocks until the user closes it, so the page opens only
    // afterwards.
    dialogs_.openPage(QString::fromUtf8(kProductPage));
    QCoreApplication::processEvents();
    close();
}

}  // namespace uninstaller
