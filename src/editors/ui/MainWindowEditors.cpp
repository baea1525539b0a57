// The main window's effect, clip and crop buttons.
#include "app/ui/MainWindow.h"

#include "app/ui/Forms.h"
#include "controls/ui/MessageBox.h"
#include "editors/EditorState.h"
#include "editors/ui/Form_effect.h"
#include "effects/OldFilmFile.h"
#include "media/AVProbe.h"
#include "tasks/TaskRules.h"
#include "tasks/ui/TaskTree.h"

void TForm1::button_effectClick()
{
    TaskRow* task = TopRow(Tree1->FirstSelected());
    if (!task || !Form_effect || !AVProbe1)
        return;
    // The Old Film preview reads its texture through this window's probe while the dialog is up.
    if (!OpenOldFilmTexture(*AVProbe1)) {
        SkinMessage::Warning(this, QStringLiteral("Can not find required files, please reinstall!"));
        return;
    }
    CurrentTask = task;
    if (Form_effect->exec() != QDialog::Accepted)
        return;
    ApplyEditRow(task, static_cast<int>(EditKind::Effect));
}

void TForm1::button_clipClick() {}
void TForm1::Button_CropClick() {}
