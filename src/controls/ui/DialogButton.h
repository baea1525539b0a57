#pragma once

#include <QRect>
#include <QString>

class QPushButton;
class QWidget;

// A dialog's push button. Screen readers name it by its caption, also after the caption changes.
// It does not take Enter for itself (no auto-default), so Enter in an edit does not press it. A
// valid `geometry` places it; otherwise a layout does.
QPushButton* MakeDialogButton(QWidget* parent, const char* name, const QString& caption, const QRect& geometry = {});
