// The main window's task list handlers: selection, clicks, check boxes, context menu and the
// enabling of commands after each repaint.
#include "app/ui/MainWindow.h"

#include "controls/ui/MessageBox.h"
#include "media/AVProbe.h"
#include "platform/FileManager.h"
#include "platform/ui/DesktopOpen.h"
#include "profiles/ProfileMenu.h"
#include "profiles/ProfileStore.h"
#include "tasks/TaskRules.h"
#include "tasks/ui/TaskTree.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>

void TForm1::Tree1Change(TaskRow* row)
{
    // The merge command and profile clicks set this while they select rows in code, so those
    // selections don't reload the preview or refill the quick settings here.
    if (ProfileUpdating)
        return;
    const int selected = Tree1->SelectedCount();
    // With nothing selected, the quick lists are emptied and the profile settings commands are
    // disabled.
    if (!row && selected == 0) {
        ClearOutputCombos();
        Button_set->setEnabled(false);
        ProfileSettings1->setEnabled(false);
        return;
    }
    // With several rows selected the preview and the output settings keep the earlier task.
    if (!row || selected > 1)
        return;

    ProfileUpdating = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // If the probe throws, the cursor and the flag are restored and CurrentPreviewFile keeps its
    // old value, so the next selection of this row tries the probe again.
    try {
        const std::string file = PreviewFileFor(row);
        // Selecting another row whose preview file is already loaded skips the probe and leaves
        // the player alone.
        if (file != CurrentPreviewFile) {
            std::string duration;
            // A file that can't be opened closes the probe, so the duration label ends up empty
            // rather than showing the old file.
            if (AVProbe1 && AVProbe1->OpenMedia(file))
                duration = DurationFromInfo(AVProbe1->InfoText(), 12);
            else if (AVProbe1)
                AVProbe1->CloseMedia();
            Label7->setText(QString::fromStdString(duration));
            CurrentPreviewFile = file;
            // A new preview file stops playback; only Play stays enabled until playing starts
            // again.
            StopPreview(false);
            SorbButton_play->setEnabled(true);
            SorbButton_pause->setEnabled(false);
            SorbButton_stop->setEnabled(false);
            SorbButton_shot->setEnabled(false);
        }
    } catch (...) {
        QApplication::restoreOverrideCursor();
        ProfileUpdating = false;
        return;
    }
    QApplication::restoreOverrideCursor();

    Panel1->show();
    // A child row shows the quick settings and profile of the task it belongs to.
    TaskRow* top = TopRow(row);
    const bool hasProfile = top && top->data.ProfileIndex != -1;
    if (!hasProfile)
        ClearOutputCombos();
    Button_set->setEnabled(hasProfile);
    ProfileSettings1->setEnabled(hasProfile);
    if (hasProfile)
        FillOutputCombos(top);
    // The profile bar names the profile of the selected task.
    if (hasProfile && Profiles && Profiles->IsProfile(top->data.ProfileIndex)) {
        // IsProfile has checked ProfileIndex before it is used to index Formats.
        const TFormat& f = Profiles->Formats[static_cast<size_t>(top->data.ProfileIndex)];
        Profiles->CurrentCategory = f.categoryid;
        Profiles->CurrentProfileName = ProfileMenu::WithoutAmpersands(top->data.ProfileName);
        DrawProfileBar(BarLook::Normal);
    }
    ProfileUpdating = false;
}

void TForm1::Tree1Click()
{
    applyCommandStates(Tree1ClickStates(static_cast<size_t>(Tree1->SelectedCount())));
}

void TForm1::Tree1Checked(TaskRow* row)
{
    // The leading :: calls the free function of the same name; without it, lookup would find this
    // member.
    if (row)
        ::Tree1Checked(*row);
}

QMenu* TForm1::Tree1GetPopupMenu(TaskRow* row)
{
    applyCommandStates(Tree1PopupStates(row, Tree1->IsSelected(row)));
    // Only a finished top-level task shows the open and show-in-folder items. Its ID is kept
    // rather than the row, and doneFile looks the row up again when an item is chosen.
    const bool done = row && row->Level() == 0 && row->data.State == TRowState::Done;
    doneRowId_ = done ? row->data.ID : -1;
    for (QAction* a : TreePopupMenu->actions())
        if (a == OpenDone1 || a == ShowInFolder1 || a->objectName() == "DoneSeparator")
            a->setVisible(done);
    if (done) {
        const QFileInfo written(QString::fromStdString(row->data.OutputFile));
        // Each item is enabled from what is on disk now: the written file, or the folder meant to
        // hold it.
        OpenDone1->setEnabled(written.isFile());
        ShowInFolder1->setEnabled(!row->data.OutputFile.empty() && written.dir().exists());
    }
    return TreePopupMenu;
}

namespace {

QString doneFile(const TaskModel& tasks, int32_t id)
{
    // A row that has since been removed, or is no longer Done, gives an empty path, and the
    // command then does nothing.
    const TaskRow* row = id >= 0 ? tasks.FindByID(id) : nullptr;
    return row && row->data.State == TRowState::Done ? QString::fromStdString(row->data.OutputFile)
                                            : QString();
}

}  // namespace

void TForm1::OpenDoneClick()
{
    const QString file = doneFile(*Tasks(), doneRowId_);
    if (file.isEmpty())
        return;
    // If the converted file was moved or deleted after the menu opened, the user is warned.
    if (!QFileInfo(file).isFile()) {
        SkinMessage::Warning(this, QString("The converted file \"%1\" is no longer there.").arg(file));
        return;
    }
    Desktop::OpenUrl(QUrl::fromLocalFile(file));
}

void TForm1::ShowInFolderClick()
{
    const QString file = doneFile(*Tasks(), doneRowId_);
    if (file.isEmpty())
        return;
    const QString folder = QFileInfo(file).absolutePath();
    // Without the file, its folder is still opened.
    if (!QFileInfo(file).isFile()) {
        Desktop::OpenFolderOrWarn(this, folder);
        return;
    }
    FileManager::ShowItem(file, this, [this, folder](bool shown) {
        // No file manager that can point at the file: its folder, at least.
        if (!shown)
            Desktop::OpenFolderOrWarn(this, folder);
    });
}

void TForm1::Tree1AfterPaint()
{
    try {
        const std::vector<TaskRow*> rows = Tree1->SelectedRows();
        const std::vector<const TaskRow*> selected(rows.begin(), rows.end());
        const AfterPaintResult r = Tree1AfterPaintStates(*Tasks(), selected, ConvertShowing());
        // Clearing CurrentPreviewFile makes the next Tree1Change probe again, even for the same
        // file.
        if (r.resetPreview) {
            StopPreview(false);
            CurrentPreviewFile.clear();
            bsSkinSlider2->setValue(0);
            PLAY_BAR->resize(1, PLAY_BAR->height());
        }
        applyCommandStates(r.commands);
    } catch (...) {
        // The commands keep their previous state.
    }
}

TaskRow* TForm1::ApplyEditRow(TaskRow* task, int kind)
{
    task = TopRow(task);
    // kind must cast to one of the three EditKind values, 0 to 2; any other value adds no row.
    if (!task || kind < 0 || kind > 2)
        return nullptr;
    const auto editKind = static_cast<EditKind>(kind);
    TaskRow* row = ReplaceEditRow(*Tasks(), task, editKind);
    switch (editKind) {
    case EditKind::Effect: task->data.EffectOn = true; break;
    case EditKind::Clip: task->data.ClipOn = true; break;
    case EditKind::Crop: task->data.CropOn = true; break;
    }
    // Both the task and the new row are expanded, so the selected edit row is visible.
    Tree1->SetExpanded(task, true);
    Tree1->SetExpanded(row, true);
    Tree1->SetSelected(row, true);
    return row;
}
