/*
 * Creates a named push button under parent that is never auto-default; it is placed only when the
 * geometry is valid.
 */
#include "controls/ui/DialogButton.h"

#include <QPushButton>

QPushButton* MakeDialogButton(QWidget* parent, const char* name, const QString& caption, const QRect& geometry)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    if (geometry.isValid())
        b->setGeometry(geometry);
    return b;
}
