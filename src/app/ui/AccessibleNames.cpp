/*
 * Gives the program's controls names for screen readers. It installs the accessibility factory,
 * then names the main window's controls by object name from a fixed table. It names each effect
 * level's slider, edit field and restore button after that level's tab caption, then names the
 * controls of the main window's direct child dialogs. Tool tips are derived from the names last.
 */
#include "app/ui/AccessibleNames.h"

#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "controls/ui/Accessible.h"
#include "editors/EffectEdit.h"
#include "editors/ui/Form_effect.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <QDialog>

void NameProgramControls()
{
    Accessible::InstallFactory();
    // Keys are object names; two buttons share "Add Files".
    static const QMap<QString, QString> mainWindow = {
        {"Panel1", "Video"},
        {"SorbButton_play", "Play"},
        {"SorbButton_pause", "Pause"},
        {"SorbButton_stop", "Stop"},
        {"SorbButton_shot", "Snapshot"},
        {"SorbButton_open", "Open Snapshot Folder"},
        {"bsSkinSlider2", "Position"},
        {"SOUND_VOL", "Volume"},
        {"SOUND_ON", "Mute"},
        {"SOUND_OFF", "Unmute"},
        {"Tree1", "Task List"},
        {"SorbButton_add", "Add Files"},
        {"SorbButton_ADD1", "Add Files"},
        {"SorbButton_remove", "Remove"},
        {"SorbButton_RUN", "Start Conversion"},
        {"SorbButton5", "Choose Output Folder"},
        {"bsSkinButton1", "Open Output Folder"},
        {"video_name1", "Output Folder"},
        {"profile_bar", "Profile"},
        {"Video_size", "Resolution"},
        {"video_quality", "Video Bit Rate"},
        {"audio_quality", "Audio Bit Rate"},
    };
    // Without a main window nothing is named, though the factory is already installed.
    if (!Form1)
        return;
    Accessible::NameControls(Form1, mainWindow);
    // The effect dialog's levels, one tab each: named after their tab.
    if (Form_effect) {
        for (int i = 0; i < EffectLevelCount; ++i) {
            const QString level = QString::fromUtf8(LevelControl(i).TabCaption);
            Form_effect->Sliders[i]->setAccessibleName(level);
            // For a level captioned "X" the names are "X", "X Value" and "Restore X".
            Form_effect->Edits[i]->setAccessibleName(level + " Value");
            Form_effect->RestoreButtons[i]->setAccessibleName("Restore " + level);
        }
    }
    // The other windows are the main window's dialogs.
    for (QDialog* d : Form1->findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
        Accessible::NameControls(d);
    // Called after every name above is set.
    Accessible::TipsFromNames(Form1);
}
