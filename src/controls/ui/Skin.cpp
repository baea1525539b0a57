#include "controls/ui/Skin.h"

#include <QApplication>
#include <QFile>
#include <QStyleFactory>

// The resource lives in a static library: its registration must be pulled in explicitly.
static void initSkinResource()
{
    Q_INIT_RESOURCE(skin);
}

namespace Skin {

QString StyleSheet()
{
    initSkinResource();
    QFile f(QStringLiteral(":/skin/skin.qss"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(f.readAll());
}

void Apply(QApplication& app)
{
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);
    app.setStyleSheet(StyleSheet());
}

}  // namespace Skin
