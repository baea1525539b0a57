// The main window's effect, clip and crop buttons.
#include "app/ui/MainWindow.h"

#include "app/ui/Forms.h"
#include "controls/ui/MessageBox.h"
#include "editors/EditorState.h"
#include "editors/ui/Form_clip.h"
#include "editors/ui/Form_crop.h"
#include "editors/ui/Form_effect.h"
#include "media/AVProbe.h"
#include "profiles/OutputSettings.h"
#include "tasks/TaskRules.h"
#include "tasks/ui/TaskTree.h"

// The command acts on the top row of the first selected row. The texture is checked before the
// dialog opens so the preview cannot start without it. The row is held in edited until return.
void TForm1::button_effectClick()
{
    TaskRow* task = TopRow(Tree1->FirstSelected());
    if (!task || !Form_effect || !AVProbe1)
        return;
    // The Old Film preview reads its texture through the dialog's own probe while it is up.
    if (!Form_effect->OpenTexture()) {
        SkinMessage::Warning(this, QStringLiteral("Can not find required files, please reinstall!"));
        return;
    }
    const TEditedTask edited(task);
    if (Form_effect->exec() != QDialog::Accepted)
        return;
    ApplyEditRow(task, static_cast<int>(EditKind::Effect));
}

// Merge rows cannot be clipped. Playback is stopped before the dialog opens. A clip whose start
// and end are both 0 counts as no clip and is not applied. Otherwise the size is estimated from
// the clip's length, for example 70 minus 10 gives 60.
void TForm1::button_clipClick()
{
    TaskRow* task = TopRow(Tree1->FirstSelected());
    if (!task || task->data.IsMerge || !Form_clip)
        return;
    const TEditedTask edited(task);
    Form_clip->ClipFile = task->data.FilePath;
    SorbButton_stopClick();
    if (Form_clip->exec() != QDialog::Accepted)
        return;
    if (task->data.ClipStart == 0 && task->data.ClipEnd == 0)
        return;
    task->data.EstimatedSize = OutputSettings::EstimateSize(task->data.ClipEnd - task->data.ClipStart, task->data);
    ApplyEditRow(task, static_cast<int>(EditKind::Clip));
}
// The crop is applied only when the dialog is accepted and reports that something was written.
void TForm1::Button_CropClick()
{
    TaskRow* task = TopRow(Tree1->FirstSelected());
    if (!task || task->data.IsMerge || !Form_crop)
        return;
    const TEditedTask edited(task);
    SorbButton_stopClick();
    if (Form_crop->exec() != QDialog::Accepted || !Form_crop->Written())
        return;
    ApplyEditRow(task, static_cast<int>(EditKind::Crop));
}
