/*
 * Builds and runs the profile settings dialog over a ProfileSettingsHost. Opening the dialog takes
 * a snapshot of the selected task's output values and copies the host's output lists into the
 * combo boxes. Each later choice is either handed to the main window's own combo, or written into
 * the host's lists and read into the task by listsChosen. Cancel puts the snapshot back and
 * Default the profile's values, both through restore. Save as, Rename and Delete go to the
 * ProfileStore, reuse the host's name dialog and tell the host when user profiles changed.
 */
#include "profiles/ui/Form_seting.h"

#include "controls/ui/DialogButton.h"
#include "controls/ui/MessageBox.h"
#include "platform/ProgramFolder.h"
#include "profiles/OutputSettings.h"
#include "profiles/ProfileStore.h"
#include "profiles/ui/Form_SavePro.h"
#include "tasks/TaskModel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

using ListMember = OutputSettings::List OutputSettings::Lists::*;

// Appends a label and a combo box as a new row below the rows already in the grid. The combo's
// accessible name is the label without its colon. The label can be handed back so that it can be
// hidden together with its row.
QComboBox* addRow(QGridLayout* grid, QWidget* parent, const char* name, const QString& label,
                  QLabel** labelOut = nullptr)
{
    const int row = grid->rowCount();
    auto* l = new QLabel(label, parent);
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setAccessibleName(QString(label).remove(':'));
    c->setMinimumWidth(190);
    l->setBuddy(c);
    grid->addWidget(l, row, 0);
    grid->addWidget(c, row, 1);
    if (labelOut)
        *labelOut = l;
    return c;
}

}  // namespace

TForm_seting::TForm_seting(ProfileSettingsHost host, QWidget* parent) : QDialog(parent), host_(std::move(host))
{
    setObjectName("Form_seting");
    setWindowTitle("Profile settings");
    setModal(true);

    auto* video = new QGroupBox("Video", this);
    auto* vgrid = new QGridLayout(video);
    Video_size1 = addRow(vgrid, video, "Video_size1", "Resolution:");
    video_quality1 = addRow(vgrid, video, "video_quality1", "Bit Rate:");
    // Both groups have a "Bit Rate:" and an "Encoder:" row, so these accessible names tell the
    // video and audio ones apart.
    video_quality1->setAccessibleName("Video Bit Rate");
    Video_Encoder = addRow(vgrid, video, "Video_Encoder", "Encoder:");
    Video_Encoder->setAccessibleName("Video Encoder");
    Video_FrameRate = addRow(vgrid, video, "Video_FrameRate", "Frame Rate:");
    AspectRatio = addRow(vgrid, video, "AspectRatio", "Aspect Ratio:");
    // Norm gets its label and row like the others but is hidden at once, and ShowLists never fills
    // it.
    Norm = addRow(vgrid, video, "Norm", "Norm:", &Label_norm);
    Label_norm->hide();
    Norm->hide();

    auto* audio = new QGroupBox("Audio", this);
    auto* agrid = new QGridLayout(audio);
    Channels = addRow(agrid, audio, "Channels", "Channels:");
    audio_quality1 = addRow(agrid, audio, "audio_quality1", "Bit Rate:");
    audio_quality1->setAccessibleName("Audio Bit Rate");
    Audio_Encoder = addRow(agrid, audio, "Audio_Encoder", "Encoder:");
    Audio_Encoder->setAccessibleName("Audio Encoder");
    Audio_SampleRate = addRow(agrid, audio, "Audio_SampleRate", "Sample Rate:");
    Audio_Volume = addRow(agrid, audio, "Audio_Volume", "Volume:");
    // The stretch on the row below the audio rows takes any spare height, so the audio rows stay
    // at the top of their group.
    agrid->setRowStretch(agrid->rowCount(), 1);

    bsSkinButton3 = MakeDialogButton(this, "bsSkinButton3", "Save as");
    RenameProfile = MakeDialogButton(this, "RenameProfile", "Rename");
    RenameProfile->setAccessibleName("Rename the user profile");
    DeleteProfile = MakeDialogButton(this, "DeleteProfile", "Delete");
    DeleteProfile->setAccessibleName("Delete the user profile");
    bsSkinButton1 = MakeDialogButton(this, "bsSkinButton1", "Default");
    Button_OK = MakeDialogButton(this, "Button_OK", "OK");
    Button_OK->setDefault(true);  // Enter, wherever the focus is
    bsSkinButton2 = MakeDialogButton(this, "bsSkinButton2", "Cancel");

    auto* groups = new QHBoxLayout;
    groups->addWidget(video);
    groups->addWidget(audio);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bsSkinButton3);
    buttons->addWidget(RenameProfile);
    buttons->addWidget(DeleteProfile);
    buttons->addWidget(bsSkinButton1);
    buttons->addStretch(1);
    buttons->addWidget(Button_OK);
    buttons->addWidget(bsSkinButton2);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(groups);
    outer->addLayout(buttons);
    setFixedSize(sizeHint());

    for (QComboBox* c : {Video_size1, video_quality1, Video_Encoder, Video_FrameRate, AspectRatio,
                         Norm, Channels, audio_quality1, Audio_Encoder, Audio_SampleRate,
                         Audio_Volume})
        connect(c, &QComboBox::currentIndexChanged, this, [this, c] { listChanged(c); });
    connect(bsSkinButton3, &QPushButton::clicked, this, &TForm_seting::bsSkinButton3Click);
    connect(RenameProfile, &QPushButton::clicked, this, &TForm_seting::RenameProfileClick);
    connect(DeleteProfile, &QPushButton::clicked, this, &TForm_seting::DeleteProfileClick);
    connect(bsSkinButton1, &QPushButton::clicked, this, &TForm_seting::bsSkinButton1Click);
    connect(Button_OK, &QPushButton::clicked, this, &QDialog::accept);
    // Cancel calls the overridden reject, the same path Esc takes, so both put the remembered
    // values back.
    connect(bsSkinButton2, &QPushButton::clicked, this, &TForm_seting::bsSkinButton2Click);
}

TaskRow* TForm_seting::task() const
{
    // An unset selectedTask callback counts as no task.
    return host_.selectedTask ? host_.selectedTask() : nullptr;
}

void TForm_seting::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // FormActivate runs on every showing, so each opening takes a fresh snapshot for Cancel.
    FormActivate();
}

void TForm_seting::FormActivate()
{
    TaskRow* t = task();
    ProfileStore* profiles = host_.profiles();
    if (!t || !profiles)
        return;
    // The snapshot is taken before showTask refills the lists, so it holds the task's values as
    // they were when the dialog opened.
    Remembered = t->data.Output();
    RememberedTaskID = t->data.ID;
    bsSkinButton3->setEnabled(ProfileSettings::CanSaveAs(t->data));
    // Rename and Delete work only on a user profile saved in the store; for any other profile both
    // stay disabled.
    const bool own = profiles->IsSavedUserProfile(t->data.ProfileIndex);
    RenameProfile->setEnabled(own);
    DeleteProfile->setEnabled(own);
    // The lists show this task, its aspect ratio and volume included.
    host_.showTask(t);
    // showTask has to run first, because ShowLists only copies what the host's lists hold.
    ShowLists();
}

void TForm_seting::ShowLists()
{
    // Without the host's lists the combos are left as they are.
    if (!host_.outputLists)
        return;
    const std::pair<QComboBox*, ListMember> lists[] = {
        {Video_size1, &OutputSettings::Lists::Video_size},
        {video_quality1, &OutputSettings::Lists::video_quality},
        {Video_Encoder, &OutputSettings::Lists::Video_Encoder},
        {Video_FrameRate, &OutputSettings::Lists::Video_FrameRate},
        {AspectRatio, &OutputSettings::Lists::AspectRatio},
        {Channels, &OutputSettings::Lists::Channels},
        {audio_quality1, &OutputSettings::Lists::audio_quality},
        {Audio_Encoder, &OutputSettings::Lists::Audio_Encoder},
        {Audio_SampleRate, &OutputSettings::Lists::Audio_SampleRate},
        {Audio_Volume, &OutputSettings::Lists::Audio_Volume},
    };
    for (const auto& [combo, member] : lists) {
        const OutputSettings::List& list = host_.outputLists->*member;
        // The blocker keeps clear, addItem and setCurrentIndex from calling listChanged. Otherwise
        // the passing index -1 after clear would be pushed on to the task.
        const QSignalBlocker quiet(combo);
        combo->clear();
        for (const std::string& item : list.items)
            combo->addItem(QString::fromStdString(item));
        // The combo shows the host list's selected position; -1 leaves it with nothing selected.
        combo->setCurrentIndex(list.selected);
    }
}

void TForm_seting::listChanged(QComboBox* list)
{
    if (!host_.outputLists || !task())
        return;
    // The three lists the main window shows too go through its own lists.
    const std::pair<QComboBox*, QComboBox*> mirrored[] = {
        {Video_size1, host_.videoSize},
        {video_quality1, host_.videoQuality},
        {audio_quality1, host_.audioQuality},
    };
    for (const auto& [mine, main] : mirrored) {
        if (list != mine || !main)
            continue;
        // The choice is only handed to the window's combo, and the method returns without calling
        // listsChosen. If the window's combo is missing, the loop falls through and only
        // listsChosen runs below.
        main->setCurrentIndex(list->currentIndex());
        return;
    }
    const std::pair<QComboBox*, ListMember> own[] = {
        {Video_Encoder, &OutputSettings::Lists::Video_Encoder},
        {Video_FrameRate, &OutputSettings::Lists::Video_FrameRate},
        {AspectRatio, &OutputSettings::Lists::AspectRatio},
        {Channels, &OutputSettings::Lists::Channels},
        {Audio_Encoder, &OutputSettings::Lists::Audio_Encoder},
        {Audio_SampleRate, &OutputSettings::Lists::Audio_SampleRate},
        {Audio_Volume, &OutputSettings::Lists::Audio_Volume},
    };
    for (const auto& [mine, member] : own)
        if (list == mine)
            (host_.outputLists->*member).selected = list->currentIndex();
    host_.listsChosen();
}

void TForm_seting::restore(const TOutputValues& values)
{
    TaskRow* t = task();
    if (!t)
        return;
    // The order matters: the task takes the values, its row is shown and kept, showTask rebuilds
    // the host's lists from the task, and only then does ShowLists copy them into the combos.
    ProfileSettings::Restore(t->data, values);
    host_.taskChanged(t);
    host_.showTask(t);
    ShowLists();
}

void TForm_seting::bsSkinButton1Click()
{
    TaskRow* t = task();
    ProfileStore* profiles = host_.profiles();
    // Default does nothing unless the task's index points at a profile in the store; the values
    // come from that profile's Output.
    if (!t || !profiles || !profiles->IsProfile(t->data.ProfileIndex))
        return;
    restore(profiles->Formats[static_cast<size_t>(t->data.ProfileIndex)].Output());
}

void TForm_seting::bsSkinButton2Click()
{
    reject();
}

void TForm_seting::reject()
{
    // Only the task the values were taken from gets them back.
    if (TaskRow* t = task(); t && t->data.ID == RememberedTaskID)
        restore(Remembered);
    QDialog::reject();
}

void TForm_seting::RenameProfileClick()
{
    TaskRow* t = task();
    ProfileStore* profiles = host_.profiles();
    // Rename reuses the Save-as dialog. Without that dialog, the store, a task or a saved user
    // profile it does nothing.
    TForm_SavePro* names = host_.saveAsDialog ? host_.saveAsDialog() : nullptr;
    if (!t || !profiles || !names || !profiles->IsSavedUserProfile(t->data.ProfileIndex))
        return;
    const int32_t p = t->data.ProfileIndex;
    names->Edit1->setText(QString::fromStdString(profiles->Formats[static_cast<size_t>(p)].Name));
    const QString caption = names->windowTitle();
    // The shared dialog's title is changed only for this exec and is put back whether or not the
    // user accepted.
    names->setWindowTitle("Rename Profile");
    const bool chosen = names->exec() == QDialog::Accepted;
    names->setWindowTitle(caption);
    if (!chosen)
        return;
    // Only NotWritten stops here, with a warning that names the user ini file; any other result
    // tells the host that user profiles changed.
    if (profiles->RenameUserProfile(p, names->Edit1->text().toStdString()) == ProfileStore::ChangeResult::NotWritten) {
        SkinMessage::Warning(this, QString("The profile could not be renamed: %1 cannot be written.")
                                       .arg(QString::fromStdString(ProfileStore::DefaultFiles().userIni)));
        return;
    }
    host_.userProfilesChanged();
}

void TForm_seting::DeleteProfileClick()
{
    TaskRow* t = task();
    ProfileStore* profiles = host_.profiles();
    if (!t || !profiles || !profiles->IsSavedUserProfile(t->data.ProfileIndex))
        return;
    const int32_t p = t->data.ProfileIndex;
    const QString name = QString::fromStdString(profiles->Formats[static_cast<size_t>(p)].Name);
    // Nothing is deleted unless Question returns true.
    if (!SkinMessage::Question(this, QString("Delete the profile \"%1\"? Tasks that use it keep their settings.").arg(name)))
        return;
    if (profiles->DeleteUserProfile(p) == ProfileStore::ChangeResult::NotWritten) {
        SkinMessage::Warning(this, QString("The profile could not be deleted: %1 cannot be written.")
                                       .arg(QString::fromStdString(ProfileStore::DefaultFiles().userIni)));
        return;
    }
    // The deleted profile can no longer be renamed or deleted, so both buttons are turned off now
    // instead of on the next opening.
    RenameProfile->setEnabled(false);
    DeleteProfile->setEnabled(false);
    host_.userProfilesChanged();
}

void TForm_seting::bsSkinButton3Click()
{
    TaskRow* t = task();
    ProfileStore* profiles = host_.profiles();
    TForm_SavePro* saveAs = host_.saveAsDialog ? host_.saveAsDialog() : nullptr;
    if (!t || !profiles || !saveAs)
        return;
    // CanSaveAs is checked again because the handler can be called directly while the button is
    // disabled.
    if (!ProfileSettings::CanSaveAs(t->data))
        return;
    // The prompt starts with the task's profile name. Whatever text is accepted, an empty one too,
    // is passed to SaveUserProfile.
    saveAs->Edit1->setText(QString::fromStdString(t->data.ProfileName));
    if (saveAs->exec() != QDialog::Accepted)
        return;
    const std::string name = saveAs->Edit1->text().toStdString();
    const ProfileStore::Saved saved = profiles->SaveUserProfile(t->data, name);
    if (saved.result == ProfileStore::SaveResult::NotWritten) {
        SkinMessage::Warning(this, QString("The profile could not be saved: %1 cannot be written.")
                                       .arg(QString::fromStdString(
                                           ProfileStore::DefaultFiles().userIni)));
        return;
    }
    // Only Saved tells the host; any result other than Saved or NotWritten ends quietly.
    if (saved.result == ProfileStore::SaveResult::Saved)
        host_.userProfilesChanged();
}
