#pragma once

#include <QString>

class QApplication;

// The program's look: one style sheet kept in the resources (":/skin/skin.qss").
namespace Skin {

// The style sheet text (empty only if the resource is missing from the build).
QString StyleSheet();

// Gives the whole application the skin: the Fusion style (the same on every desktop) with the
// style sheet on top. Call once after the QApplication exists, before windows are created.
void Apply(QApplication& app);

}  // namespace Skin
