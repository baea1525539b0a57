#include "controls/ui/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace SkinMessage {

namespace {
Hook& hook()
{
    static Hook h;
    return h;
}
}  // namespace

Hook setHook(Hook h)
{
    Hook old = std::move(hook());
    hook() = std::move(h);
    return old;
}

QString& lastDetails()
{
    static QString d;
    return d;
}

void Warning(QWidget* parent, const QString& text) { Warning(parent, text, QString()); }

void Warning(QWidget* parent, const QString& text, const QString& details)
{
    lastDetails() = details;
    if (hook()) {
        hook()(Kind::Warning, text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), text, QMessageBox::Ok,
                    parent);
    if (!details.isEmpty())
        box.setDetailedText(details);
    box.exec();
}

QString LastDetails() { return lastDetails(); }

bool Question(QWidget* parent, const QString& text)
{
    if (hook())
        return hook()(Kind::Question, text);
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text,
                    QMessageBox::Ok | QMessageBox::Cancel, parent);
    return box.exec() == QMessageBox::Ok;
}

}  // namespace SkinMessage
