#pragma once

class QLabel;
class QLineEdit;
class QString;
class QWidget;

// Places and sizes for controls whose texts come in the desktop's font, which may be wider than
// the pixel places a window was drawn for.
namespace FitText {

// Buttons keep the width they were given, without the skin's wide padding and minimum width:
// the small fixed dialogs give their buttons exact places.
void UseCompactButtons(QWidget* dialog);

// Widens `control` to its size hint when that is wider than it is now (the left edge stays).
void WidenToFit(QWidget* control);

// The width `edit` needs to show `text` whole, at least its present width.
int EditWidthFor(const QLineEdit* edit, const QString& text);

// Sizes `label` to its text and sets it before `control`, `gap` pixels to its left, at `x` if
// it fits there and further left if not; its text stands on the control's middle line.
void PlaceBefore(QLabel* label, const QWidget* control, int x, int gap = 4);

}  // namespace FitText
