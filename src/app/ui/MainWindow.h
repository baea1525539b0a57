#pragma once

#include "controls/ui/SorbButton.h"
#include "controls/ui/SorbImage.h"
#include "platform/SystemPower.h"
#include "profiles/OutputSettings.h"
#include "profiles/ProfileMenu.h"
#include "tasks/TaskRecord.h"

#include <QMainWindow>
#include <QStringList>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CommandStates;
class QAction;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QSystemTrayIcon;
class QTimer;
class QToolButton;
class QWidget;
class RunFeedback;
class TaskListKeeper;
class TWindowLayout;
class TaskModel;
class TCompletionSound;
class TaskRow;
class ConversionRun;
class FolderWatcher;
class Preferences;
class ProfileStore;
class TAVProbe;
class TFFmpegVCL;
class TFFPlayer;
class TPlayerPanel;
class TTaskTree;

// The picture buttons of the main window (add, remove, start, player buttons, browse).
using TMainButton = TSorbButton;

// The main window: task list, preview player area, profile bar, quick output settings, output
// folder row, menus and tray. Controls keep their designer names (as member and objectName).
//
// Its member functions are defined by subsystem, so that each lives beside the code it drives:
//   app/ui/MainWindow.cpp            creation, layout, show, close, destruction
//   app/ui/MainWindowCommands.cpp    menu commands, output folder, tray, links, close timer
//   app/ui/MainWindowTasks.cpp     the task list's handlers
//   app/ui/MainWindowAddFiles.cpp  adding, removing, clearing, selecting and checking rows
//   app/ui/MainWindowPlayer.cpp   the preview player and snapshots
//   app/ui/MainWindowProfiles.cpp  profile bar and menu, quick output settings, "Advanced"
//   app/ui/MainWindowConvert.cpp    start, run events, tray pause and exit during a run
//   app/ui/MainWindowCompletion.cpp completion sound and after-done actions
//   app/ui/MainWindowMerge.cpp      merge command and join step
//   app/ui/MainWindowEditors.cpp    effect, clip and crop buttons
//   app/ui/MainWindowSettings.cpp  update check at start-up
//   app/ui/MainWindowWatch.cpp     the watched folder
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(Preferences& prefs, QWidget* parent = nullptr);
    ~TForm1() override;

    // True when creation failed (missing media libraries or profiles): the warning has been
    // shown and the program must end without showing this window.
    bool Terminated() const { return terminated_; }

    // A second start of the program asks this copy to come to the front.
    void ActivateFromSecondCopy();
    // Puts the window that takes input now on top and makes it active: the progress dialog
    // while it shows, and above it whatever modal box is open (a question, a message).
    void RaiseModalWindows();

    TaskModel* Tasks() const;
    // The program's preferences (owned by the application).
    Preferences& Prefs() const { return prefs_; }

    // ---- Task list (Tree1) ----
    TTaskTree* Tree1 = nullptr;
    QMenu* TreePopupMenu = nullptr;
    QAction* ChangeProfile1 = nullptr;
    QAction* Effect1 = nullptr;
    QAction* AddClip1 = nullptr;
    QAction* AddCrop1 = nullptr;
    QAction* Remove1 = nullptr;
    QAction* Clear2 = nullptr;
    QAction* CheckAll2 = nullptr;
    QAction* UncheckAll2 = nullptr;
    QAction* INFO1 = nullptr;
    QAction* OpenDone1 = nullptr;      // "Open": a finished row's converted file
    QAction* ShowInFolder1 = nullptr;  // "Show in folder"
    // Start panel over the empty list, with the big add button.
    QWidget* MAIN_LOGO = nullptr;
    TMainButton* SorbButton_add = nullptr;

    // ---- Buttons below the list ----
    TMainButton* SorbButton_ADD1 = nullptr;
    TMainButton* SorbButton_remove = nullptr;
    QPushButton* button_merge = nullptr;
    QPushButton* button_clip = nullptr;
    QPushButton* button_effect = nullptr;
    QPushButton* Button_Crop = nullptr;
    QPushButton* Button_profile = nullptr;  // hidden
    TMainButton* SorbButton_RUN = nullptr;

    // ---- Profile bar and quick output settings ----
    QLabel* Label_profile = nullptr;  // "Profile:"
    TSorbImage* profile_bar = nullptr;
    QLabel* profile_bak = nullptr;    // hidden: the bar's three looks
    QMenu* PROMenu = nullptr;
    // The search field across the top of PROMenu: typing lists the matching profiles of every
    // category in place of the categories.
    QLineEdit* PROMenuSearch = nullptr;
    QPushButton* Button_set = nullptr;  // "Advanced"
    QLabel* Label_size = nullptr;       // "Resolution:"
    QComboBox* Video_size = nullptr;
    QLabel* Label_vbr = nullptr;        // "Video Bit Rate:"
    QComboBox* video_quality = nullptr;
    QLabel* Label_abr = nullptr;        // "Audio Bit Rate:"
    QComboBox* audio_quality = nullptr;

    // ---- Output folder row ----
    QLabel* Label_output = nullptr;  // "Output:"
    QLineEdit* video_name1 = nullptr;
    TMainButton* SorbButton5 = nullptr;  // browse
    QPushButton* bsSkinButton1 = nullptr;  // "Open"

    // ---- Preview player area: the player panel's controls ----
    TPlayerPanel* PlayerPanel = nullptr;
    QWidget* Panel1 = nullptr;
    QPlainTextEdit* mmoLog = nullptr;  // hidden log of files the probe could not open
    // "2 files could not be read" after an adding that skipped files; names and reasons in its
    // tooltip. Hidden while the last adding read every file.
    QLabel* Label_skipped = nullptr;
    TMainButton* SorbButton_play = nullptr;
    TMainButton* SorbButton_pause = nullptr;
    TMainButton* SorbButton_stop = nullptr;
    TMainButton* SorbButton_shot = nullptr;
    TMainButton* SorbButton_open = nullptr;
    QSlider* bsSkinSlider2 = nullptr;
    QLabel* PLAY_BAR = nullptr;
    QLabel* Label8 = nullptr;  // position
    QLabel* Label9 = nullptr;  // "/"
    QLabel* Label7 = nullptr;  // total time
    QSlider* SOUND_VOL = nullptr;
    QToolButton* SOUND_ON = nullptr;
    QToolButton* SOUND_OFF = nullptr;

    // ---- Main menu ----
    QMenu* File1 = nullptr;
    QAction* N1231 = nullptr;         // "Add Files"
    QAction* N34531 = nullptr;        // "Add Folder"
    QAction* Information1 = nullptr;
    QAction* N5671 = nullptr;         // "Preferences..."
    QAction* Exit1 = nullptr;
    QMenu* Edit1 = nullptr;
    QAction* Remove2 = nullptr;
    QAction* Clear1 = nullptr;
    QAction* SelectAll1 = nullptr;
    QAction* ProfileSettings1 = nullptr;
    QAction* CheckAll1 = nullptr;
    QAction* UncheckAll1 = nullptr;
    QMenu* Tools1 = nullptr;
    QAction* casdf1 = nullptr;        // "Add Profile"
    QAction* Merge1 = nullptr;
    QAction* Clip1 = nullptr;
    QAction* Crop1 = nullptr;
    QAction* Effects1 = nullptr;
    QMenu* Actions1 = nullptr;
    QAction* StartConversion1 = nullptr;
    QMenu* AfterDone1 = nullptr;
    QAction* NoActions1 = nullptr;
    QAction* Exit3 = nullptr;
    QAction* OpenDestinationFolder1 = nullptr;
    QAction* ExitandOpenDestinaltionFolder1 = nullptr;
    QAction* RestartComputer1 = nullptr;
    QAction* ShutDown1 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* HomePage1 = nullptr;
    QAction* ProductPage1 = nullptr;
    QAction* Help2 = nullptr;
    QAction* Email1 = nullptr;
    QAction* About1 = nullptr;

    // ---- Tray and timers ----
    QSystemTrayIcon* TrayIcon1 = nullptr;
    QMenu* TrayPopupMenu2 = nullptr;
    QAction* OpenWindow1 = nullptr;
    QAction* Pause1 = nullptr;
    QAction* Exit2 = nullptr;
    QTimer* Timer_close = nullptr;

    // ---- Dialogs ----
    QFileDialog* OpenDialog1 = nullptr;

    // ---- Media components ----
    std::unique_ptr<TFFmpegVCL> FFVCL;  // conversion component
    std::unique_ptr<TFFPlayer> FFPlayer;  // preview player
    std::unique_ptr<TAVProbe> AVProbe1;  // media probe of the preview
    // The conversion component's Tag is the run flag: 1 while a run is active, 0 when none is,
    // -1 before the first run and after the main window closed.

    // ---- Profiles ----
    // The profile table of this run (Formats, BuiltInHigh, CurrentProfile), loaded at creation.
    std::unique_ptr<ProfileStore> Profiles;

    // ---- State ----
    int NextTaskID = 0;
    // Keeps the task list in the settings folder's "Tasks.json" from the start on, so a crash,
    // a kill or a restart loses nothing (made once the profiles are loaded).
    std::unique_ptr<TaskListKeeper> TaskKeeper;
    std::string CurrentPreviewFile;
    bool ProfileUpdating = false;

    // ---- Task list handlers (app/ui/MainWindowTasks.cpp) ----
    void Tree1Change(TaskRow* row);
    void Tree1Click();
    void Tree1Checked(TaskRow* row);
    QMenu* Tree1GetPopupMenu(TaskRow* row);
    void Tree1AfterPaint();
    // Replaces the task's edit row of `kind` (0 Effect, 1 Clip, 2 Crop) after an edit dialog's
    // OK: sets the task's edit flag, and selects and expands the new row.
    TaskRow* ApplyEditRow(TaskRow* task, int kind);

    // ---- Adding and removing (app/ui/MainWindowAddFiles.cpp) ----
    bool AddTaskFromFile(const std::string& path);
    // Adds the files in this order (what the open dialog returns); only the last one updates
    // the preview and the output settings.
    void AddFiles(const std::vector<std::string>& paths);
    // Adds the media files of one folder (not its sub-folders), by name.
    void AddFolder(const std::string& folder);
    // Adds files and folders dropped on the task list, each folder as AddFolder scans it.
    void AddDroppedPaths(const std::vector<std::string>& paths);
    // True while files are being added (the add commands wait for the end).
    bool AddingFiles() const { return addingFiles_; }
    void SorbButton_addClick();
    void N1231Click();
    void N34531Click();
    void SorbButton_removeClick();
    void Remove1Click();
    void Remove2Click();
    void Clear1Click();
    void Clear2Click();
    void SelectAll1Click();
    void CheckAll1Click();
    void CheckAll2Click();
    void UncheckAll1Click();
    void UncheckAll2Click();

    // ---- Commands, tray, links (app/ui/MainWindowCommands.cpp) ----
    void Information1Click();
    void N5671Click();
    void Exit1Click();
    void ProfileSettings1Click();
    void casdf1Click();
    void Merge1Click();
    void Clip1Click();
    void Crop1Click();
    void Effects1Click();
    void StartConversion1Click();
    void NoActions1Click();
    void Exit3Click();
    void OpenDestinationFolder1Click();
    void ExitandOpenDestinaltionFolder1Click();
    void RestartComputer1Click();
    void ShutDown1Click();
    void HomePage1Click();
    void ProductPage1Click();
    void Help2Click();
    void Email1Click();
    void About1Click();
    void ChangeProfile1Click();
    void Effect1Click();
    void AddClip1Click();
    void AddCrop1Click();
    void INFO1Click();
    void SorbButton5Click();
    void bsSkinButton1Click();
    void TrayIcon1DblClick();
    void OpenWindow1Click();
    void Pause1Click();  // pauses and resumes a run (app/ui/MainWindowConvert.cpp)
    void Exit2Click();   // asks before stopping a run (app/ui/MainWindowConvert.cpp)
    void Timer_closeTimer();
    // Hides the main window into the tray (or minimises it where the desktop has no tray);
    // restoring shows it again and hides the tray icon.
    void MinimizeToTray();
    void RestoreFromTray();
    bool InTray() const { return inTray_; }

    // ---- Preview player (app/ui/MainWindowPlayer.cpp) ----
    void SorbButton_playClick();
    void SorbButton_pauseClick();
    void SorbButton_stopClick();
    // Stops the preview player, waiting for it or not.
    void StopPreview(bool wait);
    // Mutes the player (closing the main window).
    void MutePreview();
    // Detaches the player's position, state and hook events (closing the main window).
    void DetachPlayerEvents();
    // The player's events go to the player panel, or to the clip dialog while it shows (it
    // borrows the player).
    void attachPlayerEvents();

    // ---- Profiles and output settings (app/ui/MainWindowProfiles.cpp) ----
    // Loads the profile table, builds the profile menu and draws the profile bar; false when
    // format.dat cannot be read.
    bool LoadProfilesAtStart();
    void Button_profileClick();
    void Button_setClick();
    void Video_sizeChange(QComboBox* sender);
    // Empties the quick output lists and the profile settings dialog's lists.
    void ClearOutputCombos();
    // Fills the quick output lists from a task and its profile.
    void FillOutputCombos(TaskRow* task);
    // What the profile settings dialog's lists show, filled with the quick lists from the task
    // whose ID is OutputListsTaskID (-1: none; every profile list is then empty). The dialog
    // keeps its choices here and calls Video_sizeChange, which reads them into the task.
    OutputSettings::Lists OutputLists;
    int32_t OutputListsTaskID = -1;

    // ---- Profile chooser (app/ui/MainWindowProfiles.cpp) ----
    // Rebuilds PROMenu: the five categories with their profile items ("Recent": the recent list).
    void BuildProfileMenu();
    // The "Recent" submenu anew from the recent list; the "User Defined" one from User.ini.
    void RebuildRecentMenu();
    void RebuildUserMenu();
    enum class BarLook { Normal = 0, Hover = 1, Pressed = 2 };
    // Paints the profile bar in a look with the current category icon and profile name.
    void DrawProfileBar(BarLook look);
    // Applies profile p to the tasks of the selected rows (a video profile only to tasks with
    // video) and shows the output settings of the last one. Returns how many accepted it.
    int ApplyProfile(int32_t p);
    // Lists the profiles the search text finds (none: the categories again).
    void FilterProfileMenu(const QString& text);
    // A profile item of the menu was chosen.
    void PROMENUClick(QAction* item);
    void profile_barMouseDown(Qt::MouseButton button);
    void profile_barMouseUp(Qt::MouseButton button);
    void profile_barMouseEnter();
    void profile_barMouseLeave();
    // Set when the profile bar is pressed: the menu opens the submenu of the last choice.
    bool OpenLastCategory = false;

    // ---- Conversion (app/ui/MainWindowConvert.cpp) ----
    // The conversion run: job lists, the component's events, stop, pause and the join step.
    std::unique_ptr<ConversionRun> Run;
    // The run's percent in the title and the tray's hint, the notification at its end.
    std::unique_ptr<RunFeedback> Feedback;
    // The tray icon's progress picture: 0..10, -1 for the program's own icon.
    int TrayImage = -1;
    void SorbButton_RUNClick();
    // Makes the run and connects the progress dialog, the tray and the task list to it.
    void CreateJobLists();
    // Rows added or checked while a run converts join it at the end of its queue; false when no
    // run takes them (none is converting its first pass).
    bool JoinRunningBatch();
    void FreeJobLists();
    // Closing the main window during or after a run: detaches the conversion component's
    // events and stops it, waiting for its work to end.
    void StopConversionForClose();
    // Whether the progress dialog is showing (also while hidden in the tray with the program).
    bool ConvertShowing() const;
    // The tray icon's progress picture (0..10) and hint.
    void SetTrayProgress(int image, const QString& hint);

    // ---- Completion and after-done actions (app/ui/MainWindowCompletion.cpp) ----
    // After each task that converted to its end.
    void PlayCompletionSound();
    // At the end of a run that is really over, after the "Finish" display.
    void RunAfterDoneAction();
    // "Restart Computer" and "Shut Down" ask the system after this many seconds of a box
    // with Cancel.
    int PowerCountdownSeconds = 30;
    void StartPowerCountdown(SystemPower::Action action);
    // The preferences' after-done list changed: its menu item gets the check.
    void AfterDoneChanged(int index);
    // Made at the first finished task.
    std::unique_ptr<TCompletionSound> CompletionSound;

    // ---- Merge (app/ui/MainWindowMerge.cpp) ----
    void button_mergeClick();
    // Copies of the merge rows' records taken when the Merge command fills the dialog, and
    // their IDs, in group order.
    std::vector<TTree> SavedGroupRecords;
    std::vector<int32_t> SavedGroupIDs;

    // ---- Edit dialogs (app/ui/MainWindowEditors.cpp) ----
    void button_effectClick();
    void button_clipClick();
    void Button_CropClick();

    // ---- Watched folder (app/ui/MainWindowWatch.cpp) ----
    // Watches the preferences' folder (again when another is chosen); none when it is empty.
    void StartWatching();
    // Adds the records as checked rows and converts them: a run starts when none is going;
    // rows added during a run are converted by a run that follows it.
    void AddRowsAndConvert(const std::vector<TTree>& records);
    // Gives the preferences dialog the profiles the watched folder can take.
    void OfferWatchProfiles();
    std::unique_ptr<FolderWatcher> Watcher;

    // ---- Start-up update check (app/ui/MainWindowSettings.cpp) ----
    void RunStartupUpdateCheck();

    // ---- Creation and end (app/ui/MainWindow.cpp) ----
    void FormCreate();
    void FormShow();
    void FormClose();
    void FormDestroy();

    // ---- Size ----
    // Where the player area lies in the window at the window's present size.
    QRect PlayerRect() const;

    // ---- Finished rows (app/ui/MainWindowTasks.cpp) ----
    // Opens the converted file of a "Done" row with the desktop's handler.
    void OpenDoneClick();
    // Shows the converted file of a "Done" row in the file manager (its folder when the file
    // manager cannot point at it).
    void ShowInFolderClick();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The watched folder's files made into rows and converted; the run that converts them.
    void convertWatchedFiles(const QStringList& files);
    void startWatchedRun();
    void connectWatch();
    void noteWatchOutcome(int32_t id, const QString& output, bool converted);
    std::map<int32_t, QString> watchedRows_;  // row ID -> its watched file, until its outcome
    bool watchRunGoing_ = false;
    bool watchRowsWaiting_ = false;           // rows added while a run was going
    bool watchConnected_ = false;

    void createControls();
    void createShortcuts();  // app/ui/MainWindowKeys.cpp
    // How the controls follow the window's size (made once they all stand at the default size).
    std::unique_ptr<TWindowLayout> layout_;
    int32_t doneRowId_ = -1;  // ID of the "Done" row the context menu was opened on
    void createMenus();
    void connectHandlers();
    void connectProfileChooser();  // app/ui/MainWindowProfiles.cpp
    void createProfileSearch();
    void acceptFileDrops();        // app/ui/MainWindowAddFiles.cpp
    void openRememberedSubmenu();
    void fillProfileSubmenu(int category, const std::vector<ProfileMenu::Item>& items);
    void popupProfileMenu(QPoint barOffset);
    void applyCommandStates(const CommandStates& states);
    void centreOnScreen();
    // Brings back the task list kept at the last end and keeps it from now on.
    void restoreTaskList();

    Preferences& prefs_;
    bool terminated_ = false;
    bool closed_ = false;
    bool shownOnce_ = false;
    bool inTray_ = false;
    std::vector<QObject*> commandTargets_;  // by Cmd: the control or menu item
    bool addingFiles_ = false;
    std::string lastClickRoot_;     // Setup.ini [LastClick] "Root" and "Subitem", as last written
    int32_t lastClickSubitem_ = -1;
};
