#pragma once

#include "settings/PreferenceValues.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class Preferences;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TSorbButton;

// The preferences dialog ("Preferences"). Created once at start-up and shown modally; it edits
// the program's preferences (settings/Preferences.h), which other windows read.
//
// Every control sets its preference, which writes its Setup.ini key, as soon as its value
// changes, whether the user or the program changed it; "OK" only closes. Showing the dialog remembers
// the values in `tsave`; "Cancel" (and Esc or closing the window) puts them back, each control
// writing its key again. The after-done choice is not stored: it starts at "No Action".
class TForm_Preferences : public QDialog {
    Q_OBJECT

public:
    explicit TForm_Preferences(Preferences& prefs, QWidget* parent = nullptr);
    ~TForm_Preferences() override;

    // --- The preferences as the dialog shows them ---
    // Index of the after-done list: 0 "No Action", 1 "Exit", 2 "Open Destination Folder",
    // 3 "Exit and Open Destinaltion Folder", 4 "Restart Computer", 5 "Shut Down".
    int AfterDoneIndex() const;
    // 0 "Idle", 1 "Lowest", 2 "Lower", 3 "Normal", 4 "Higher", 5 "Highest".
    int ThreadPriorityIndex() const;
    // The snapshot folder as chosen (`Edit2`); whether it exists is checked where it is used.
    QString SnapshotFolder() const;
    // 0 JPEG, 1 BMP, 2 TGA, 3 TIFF, 4 GIF, 5 PNG.
    int SnapshotFormatIndex() const;
    // The snapshot counter (`Edit4`); the next snapshot is numbered this plus 1.
    int SnapshotCounter() const;
    bool SoundOn() const;
    QString SoundFile() const;
    // True for "Accuracy" (cut on the output side), false for "Speed" (seek the input).
    bool AccuracyMode() const;
    bool AutoUpdateOn() const;
    // 0 "Every Day", 1 "Every Week", 2 "Every Month".
    int UpdateIntervalIndex() const;
    // How many conversions run at once (1 .. one per processor core).
    int SimultaneousCount() const;

    // The profile names the watched folder's list offers after "Current Profile".
    void SetWatchProfiles(const QStringList& names);

    // Raises the snapshot counter by one (after each snapshot); "Snapshot_count" follows.
    void RaiseSnapshotCounter();

    // All remembered values at once, and putting them into the controls (each changed control
    // writes its key).
    TPreferenceValues CurrentValues() const;
    void SetValues(const TPreferenceValues& values);

    // The values remembered when the dialog was last shown.
    TPreferenceValues tsave;

    // --- Controls, by their designer names ---
    QComboBox* ComboBox1;        // "After Done:"
    QGroupBox* grpPriority;      // "Thread Priority", six radio buttons
    QButtonGroup* grpPriorityItems;
    QSpinBox* Edit_Simultaneous; // "Simultaneous conversions:"
    QLineEdit* Edit2;            // "Snapshot Folder:"
    TSorbButton* SorbButton1;    // browse for the snapshot folder
    QPushButton* bsSkinButton4;  // "Open"
    QComboBox* ComboBox2;        // "Format:"
    QSpinBox* Edit4;             // "Statistics:"
    QPushButton* bsSkinButton1;  // "Zero"
    QCheckBox* Sound_complete;
    QLineEdit* Edit3;            // the sound file
    TSorbButton* SorbButton2;    // browse for the sound file
    QRadioButton* Clip_1;        // "Accuracy"
    QRadioButton* Clip_2;        // "Speed"
    QCheckBox* update_check;
    QComboBox* ComboBox3;        // update interval
    QPushButton* Button_now;     // "Update Now"
    QLineEdit* WatchFolderEdit;     // "Watched Folder:" (typed or browsed; empty: none)
    TSorbButton* WatchFolderBrowse;
    QComboBox* WatchProfileBox;     // "Profile:" of the watched folder; first "Current Profile"
    QLineEdit* WatchOutputEdit;     // "Output Folder:" of the watched folder
    TSorbButton* WatchOutputBrowse;
    QPushButton* DefaultButton;  // "Default"
    QPushButton* Button_OK;      // "OK"
    QPushButton* button_cancel;  // "Cancel"

    // The file dialogs, replaceable by tests: given what is asked for and the starting folder or
    // file, return the chosen path or an empty string for "cancelled".
    enum class Choose { SnapshotFolder, SoundFile, WatchFolder, WatchOutput };
    using ChooseHook = std::function<QString(Choose what, const QString& start)>;
    static ChooseHook setChooseHook(ChooseHook hook);

public slots:
    // Sets the after-done list (the main window's "After Done" menu items call this).
    void setAfterDoneIndex(int index);

    // Handlers, callable as if the control had been used.
    void FormActivate();
    void Button_nowClick();
    void DefaultButtonClick();
    void Button_OKClick();
    void button_cancelClick();
    void bsSkinButton1Click();
    void bsSkinButton4Click();
    void SorbButton1Click();
    void SorbButton2Click();

signals:
    // The after-done list changed (by the user, "Default", "Cancel" or setAfterDoneIndex): the
    // main window checks the matching "After Done" menu item.
    void afterDoneChanged(int index);
    // "Update Now" was pressed (or called): the update check runs.
    void updateNowRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void buildControls();
    void connectWriters();
    // Fills the controls from the preferences (which they then do not set again).
    void showPreferences();
    void selectWatchProfile(const std::string& name);
    void applyDependencies();
    void noteSaved(bool ok);

    Preferences& prefs_;
    bool loading_ = false;
    bool writeFailureShown_ = false;
};
