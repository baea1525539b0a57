#pragma once

#include "profiles/ProfileSettings.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class ProfileStore;
class TaskRow;
class TForm_SavePro;

namespace OutputSettings {
struct Lists;
}

// What the dialog uses of the window that holds the task list and the quick output lists. The
// window outlives the dialog.
struct ProfileSettingsHost {
    std::function<TaskRow*()> selectedTask;      // the first selected task, or null
    std::function<ProfileStore*()> profiles;     // null before the profiles are loaded
    OutputSettings::Lists* outputLists = nullptr;  // the window's lists of the shown task
    std::function<void(TaskRow*)> showTask;      // fills the output lists from the task
    std::function<void()> listsChosen;           // reads the output lists into the task
    std::function<void(TaskRow*)> taskChanged;   // the task's row is shown and kept anew
    std::function<void()> userProfilesChanged;   // a user profile was added, renamed or deleted
    std::function<TForm_SavePro*()> saveAsDialog;
    // The window's own lists of the three values it shows too; a choice goes through them.
    QComboBox* videoSize = nullptr;
    QComboBox* videoQuality = nullptr;
    QComboBox* audioQuality = nullptr;
};

// The profile settings dialog of the selected task ("Profile settings").
// Created once at start-up (after the main window) and shown modally by "Advanced".
//
// Every change takes effect at once: the lists are the main window's output lists, and each
// change goes through the window into the task of the first selected row. "OK" only closes; "Cancel" (also Esc) puts back what the task
// held when the dialog opened; "Default" puts back the profile's values.
class TForm_seting : public QDialog {
    Q_OBJECT

public:
    explicit TForm_seting(ProfileSettingsHost host, QWidget* parent = nullptr);

    QComboBox* Video_size1;       // "Resolution:"
    QComboBox* video_quality1;    // "Bit Rate:" (video)
    QComboBox* Video_Encoder;     // "Encoder:"
    QComboBox* Video_FrameRate;   // "Frame Rate:"
    QComboBox* AspectRatio;       // "Aspect Ratio:"
    QLabel* Label_norm;           // "Norm:" (hidden)
    QComboBox* Norm;              // hidden, empty
    QComboBox* Channels;          // "Channels:"
    QComboBox* audio_quality1;    // "Bit Rate:" (audio)
    QComboBox* Audio_Encoder;     // "Encoder:"
    QComboBox* Audio_SampleRate;  // "Sample Rate:"
    QComboBox* Audio_Volume;      // "Volume:"
    QPushButton* bsSkinButton3;   // "Save as"
    QPushButton* RenameProfile;   // "Rename": the task's user profile
    QPushButton* DeleteProfile;   // "Delete": the task's user profile
    QPushButton* bsSkinButton1;   // "Default"
    QPushButton* Button_OK;       // "OK"
    QPushButton* bsSkinButton2;   // "Cancel"

    // What the task held when the dialog was last opened, and that task's ID.
    TOutputValues Remembered;
    int32_t RememberedTaskID = -1;

    // Handlers, callable as if the control had been used.
    void FormActivate();
    void bsSkinButton3Click();  // "Save as"
    void RenameProfileClick();
    void DeleteProfileClick();
    void bsSkinButton1Click();  // "Default"
    void bsSkinButton2Click();  // "Cancel"

    // Shows the main window's output lists as they are now.
    void ShowLists();

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    ProfileSettingsHost host_;

    TaskRow* task() const;
    void listChanged(QComboBox* list);
    void restore(const TOutputValues& values);
};
