#include "platform/ui/DesktopOpen.h"

#include "controls/ui/MessageBox.h"
#include "platform/Desktop.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace Desktop {

namespace {
OpenHook& hook()
{
    static OpenHook h;
    return h;
}

QString shownForm(const QUrl& url) { return url.isLocalFile() ? url.toLocalFile() : url.toString(); }

// Starts the desktop's handler for `url` without waiting for it; its failure, whenever it comes,
// shows the box.
bool launch(const QUrl& url, QWidget* parent)
{
    if (hook())
        return hook()(url);
    const QString what = shownForm(url);
    const QString handler = QStandardPaths::findExecutable("xdg-open");
    if (handler.isEmpty()) {
        ShowNoHandler(parent, what);
        return false;
    }
    // Owned by the application, so that a handler still running at the end is not left behind
    // as a leak; it deletes itself when it has ended.
    auto* process = new QProcess(qApp);
    const QPointer<QWidget> over(parent);
    QObject::connect(process, &QProcess::finished, process, [process, over, what](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0)
            ShowNoHandler(over, what);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, over, what](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;  // the end of a started handler comes through finished
        ShowNoHandler(over, what);
        process->deleteLater();
    });
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(handler, {url.toString(QUrl::FullyEncoded)});
    return true;
}

}  // namespace

OpenHook setOpenHook(OpenHook h)
{
    OpenHook old = std::move(hook());
    hook() = std::move(h);
    return old;
}

QString NoHandlerText()
{
    return "No program on this computer is set up to open this. Copy it and open it yourself:";
}

QWidget* ShowNoHandler(QWidget* parent, const QString& what)
{
    if (!parent)
        parent = QApplication::activeWindow();
    auto* box = new QDialog(parent);
    box->setObjectName("NoDesktopHandler");
    box->setWindowTitle("Zandoval");
    box->setAttribute(Qt::WA_DeleteOnClose);
    auto* text = new QLabel(NoHandlerText(), box);
    text->setObjectName("NoDesktopHandlerText");
    text->setWordWrap(true);
    auto* field = new QLineEdit(what, box);
    field->setObjectName("NoDesktopHandlerAddress");
    field->setAccessibleName("Address");
    field->setReadOnly(true);
    field->setMinimumWidth(field->fontMetrics().horizontalAdvance(what.left(80)) + 16);
    field->selectAll();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, box);
    buttons->button(QDialogButtonBox::Ok)->setAccessibleName("OK");
    QObject::connect(buttons, &QDialogButtonBox::accepted, box, &QDialog::accept);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(text);
    layout->addWidget(field);
    layout->addWidget(buttons);
    box->show();
    field->setFocus();
    return box;
}

bool OpenFolder(const QString& path, QWidget* parent)
{
    const auto folder = FolderToOpen(path.toStdString());
    if (!folder)
        return false;
    return launch(QUrl::fromLocalFile(QString::fromStdString(*folder)), parent);
}

QString MissingFolderText(const QString& path)
{
    return QString("The folder \"%1\" does not exist.").arg(path);
}

void OpenFolderOrWarn(QWidget* parent, const QString& path)
{
    if (!FolderToOpen(path.toStdString())) {
        SkinMessage::Warning(parent, MissingFolderText(path));
        return;
    }
    OpenFolder(path, parent);
}

bool OpenUrl(const QUrl& url, QWidget* parent)
{
    if (!url.isValid() || url.isEmpty())
        return false;
    return launch(url, parent);
}

}  // namespace Desktop
