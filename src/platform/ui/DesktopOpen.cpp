/*
 * Opens a folder only once FolderToOpen accepts the path, turning the accepted form into a file
 * URL for OpenUrl; the warning variant checks the same path first and tells the user when it is
 * refused.
 */
#include "platform/ui/DesktopOpen.h"

#include "controls/ui/MessageBox.h"
#include "platform/Desktop.h"

#include <QUrl>

namespace Desktop {

bool OpenFolder(const QString& path, QWidget* parent)
{
    const auto folder = FolderToOpen(path.toStdString());
    if (!folder)
        return false;
    return OpenUrl(QUrl::fromLocalFile(QString::fromStdString(*folder)), parent);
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

}  // namespace Desktop
