#include "platform/open/DesktopHandler.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoopLocker>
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

// Keeps the program running while it lives, though its last window has closed.
class KeepRunning : public QObject {
public:
    explicit KeepRunning(QObject* owner) : QObject(owner) {}

private:
    QEventLoopLocker lock_;
};

QWidget* showBox(QWidget* parent, const QString& what, WhileOpening ending)
{
    QWidget* box = ShowNoHandler(parent, what);
    // A box over a window that has closed would not keep the program on by itself.
    if (ending == WhileOpening::StayRunning)
        new KeepRunning(box);
    return box;
}

// Starts the desktop's handler for `url` without waiting for it; its failure, whenever it comes,
// shows the box.
bool launch(const QUrl& url, QWidget* parent, WhileOpening ending)
{
    if (hook())
        return hook()(url);
    const QString what = shownForm(url);
    const QString handler = QStandardPaths::findExecutable("xdg-open");
    if (handler.isEmpty()) {
        showBox(parent, what, ending);
        return false;
    }
    // Owned by the application, so that a handler still running at the end is not left behind
    // as a leak; it deletes itself when it has ended. Where asked, the program does not end
    // before that.
    auto* process = new QProcess(qApp);
    if (ending == WhileOpening::StayRunning)
        new KeepRunning(process);
    const QPointer<QWidget> over(parent);
    QObject::connect(process, &QProcess::finished, process,
                     [process, over, what, ending](int code, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || code != 0)
                             showBox(over, what, ending);
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, over, what, ending](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;  // the end of a started handler comes through finished
                         showBox(over, what, ending);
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
    box->setWindowTitle(QApplication::applicationDisplayName());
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

bool OpenUrl(const QUrl& url, QWidget* parent, WhileOpening ending)
{
    if (!url.isValid() || url.isEmpty())
        return false;
    return launch(url, parent, ending);
}

}  // namespace Desktop
