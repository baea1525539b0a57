#include "platform/ui/DesktopOpen.h"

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

}  // namespace Desktop
