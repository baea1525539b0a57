#pragma once

#include "profiles/ProfileSettings.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class TaskRow;

// The profile settings dialog of the selected task ("Profile settings").
// Created once at start-up (after the main window) and shown modally by "Advanced".
//
// Every change takes effect at once: the lists are the main window's output lists
// (TForm1::OutputLists), and each change goes through TForm1::Video_sizeChange into the task
// of the first selected row. "OK" only closes; "Cancel" (also Esc) puts back what the task
// held when the dialog opened; "Default" puts back the profile's values.
class TForm_seting : public QDialog {
    Q_OBJECT

public:
    explicit TForm_seting(QWidget* parent = nullptr);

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
    QPushButton* bsSkinButton1;   // "Default"
    QPushButton* Button_OK;       // "OK"
    QPushButton* bsSkinButton2;   // "Cancel"

    // What the task held when the dialog was last opened, and that task's ID.
    ProfileSettings::Values Remembered;
    int32_t RememberedTaskID = -1;

    // Handlers, callable as if the control had been used.
    void FormActivate();
    void bsSkinButton3Click();  // "Save as"
    void bsSkinButton1Click();  // "Default"
    void bsSkinButton2Click();  // "Cancel"

    // Shows the main window's output lists as they are now.
    void ShowLists();

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    TaskRow* task() const;
    void listChanged(QComboBox* list);
    void restore(const ProfileSettings::Values& values);
};
