/*
 * Builds the uninstall window from the program's own path and DataHome. Its constructor already
 * asks the question and loads the list, so an abort exits with 0 before any window shows.
 */
#include "Remover.h"
#include "ui/Form_Uninstall.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zandoval Uninstall"));
    QApplication::setApplicationDisplayName(QStringLiteral("Zandoval Uninstall"));
    uninstaller::TForm1 form(QCoreApplication::applicationFilePath().toStdString(), DataHome().string());
    if (form.Abort())
        return 0;  // declined, or no usable list: nothing was touched
    form.show();
    return app.exec();
}
