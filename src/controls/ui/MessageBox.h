#pragma once

#include <QString>
#include <functional>

class QWidget;

// The program's message box: a warning with OK, or a question with OK and Cancel.
// Tests install a hook that sees each text and answers instead of a modal box.
namespace SkinMessage {

enum class Kind { Warning, Question };

void Warning(QWidget* parent, const QString& text);
// A warning whose box also shows `details` (the file and the exact reason) under the text.
void Warning(QWidget* parent, const QString& text, const QString& details);
// `text` with every line longer than `width` characters broken, after a '/' or a blank where
// one is near, so that a long path reads whole in a box of that width.
inline constexpr int kDetailLineChars = 72;
QString BreakLongLines(const QString& text, int width);
// The details of the last warning shown (empty when it had none), hooked or not.
QString LastDetails();
// True when the user pressed OK.
bool Question(QWidget* parent, const QString& text);

using Hook = std::function<bool(Kind kind, const QString& text)>;
// Installs `hook` (empty: real boxes again); returns the previous one.
Hook setHook(Hook hook);

}  // namespace SkinMessage
