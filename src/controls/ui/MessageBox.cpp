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

void Warning(QWidget* parent, const QString& text)
{
    if (hook()) {
        hook()(Kind::Warning, text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), text, QMessageBox::Ok,
                    parent);
    box.exec();
}

bool Question(QWidget* parent, const QString& text)
{
    if (hook())
        return hook()(Kind::Question, text);
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text,
                    QMessageBox::Ok | QMessageBox::Cancel, parent);
    return box.exec() == QMessageBox::Ok;
}

}  // namespace SkinMessage
