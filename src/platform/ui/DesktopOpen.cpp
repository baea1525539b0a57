#include "platform/ui/DesktopOpen.h"

#include "controls/ui/MessageBox.h"
#include "platform/Desktop.h"

#include <QDesktopServices>

namespace Desktop {

namespace {
OpenHook& hook()
{
    static OpenHook h;
    return h;
}
}  // namespace

OpenHook setOpenHook(OpenHook h)
{
    OpenHook old = std::move(hook());
    hook() = std::move(h);
    return old;
}

bool OpenFolder(const QString& path)
{
    const auto folder = FolderToOpen(path.toStdString());
    if (!folder)
        return false;
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(*folder));
    if (hook())
        return hook()(url);
    return QDesktopServices::openUrl(url);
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
    OpenFolder(path);
}

bool OpenUrl(const QUrl& url)
{
    if (!url.isValid() || url.isEmpty())
        return false;
    if (hook())
        return hook()(url);
    return QDesktopServices::openUrl(url);
}

}  // namespace Desktop
