#pragma once

#include <string>
#include <vector>

class QWidget;

namespace ztest {

// What a user would see wrong in the layout of the shown window `window`, one sentence each
// (empty when nothing is):
// - a visible control that reaches past the window's edges;
// - a label, button, check box or edit whose text (measured with the control's own font) is
//   wider than the room the control gives it, so that it would be cut or elided;
// - two visible sibling controls with text (labels, buttons, edits, lists) that overlap.
// Controls inside scrolling areas are left out: they scroll on purpose.
std::vector<std::string> LayoutFaults(const QWidget* window);

}  // namespace ztest
