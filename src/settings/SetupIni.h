#pragma once

#include "settings/IniFile.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Setup.ini: the program's preferences and small state. Every function opens the file, reads or
// writes one key and closes it again (IniFile); nothing is cached, so a value written by one
// window is what the next reader sees.
//
// The file lies in ProgramFolder::settingsDir(). Missing keys, values that are not numbers,
// indices outside their list and empty paths read as the defaults below; the file is created by the first
// write. Booleans are written "1"/"0" and read as any non-zero integer. Every setter returns
// false when the file could not be written (the file is then left as it was).
//
//   section      key               default
//   "Setup"      "OutputDir"       settingsDir() + "Output"
//   "Setup"      "Snapshot"        settingsDir() + "Snapshot"
//   "Setup"      "SoundFile"       programDir() + "Complete.wav"
//   "Setup"      "Snapshot_count"  0
//   "Setup"      "Snapshot_format" 0        (0..5)
//   "Setup"      "ThreadMode"      3        (0..5: Idle, Lowest, Lower, Normal, Higher, Highest)
//   "Setup"      "Sound"           1
//   "Setup"      "ClipMode"        1        (1 = Accuracy, 0 = Speed)
//   "Setup"      "Update"          1
//   "Setup"      "Autoupdate"      1        (0..2: every day, week, month)
//   "Setup"      "Simultaneous"    1        (1..processor cores; values outside are held to it)
//   "Setup"      "WatchFolder"     ""       (the watched folder; empty: none)
//   "Setup"      "WatchProfile"    ""       (the name of its profile; empty: the current one)
//   "Setup"      "WatchOutput"     ""       (its output folder; empty: the output folder)
//   "Setup"      "Date"            "2010-02-02"
//   "Setup"      "Date_count"      0
//   "ProFiles"   "Default"         0        (profile index)
//   "ProFiles"   "Recent_1".."Recent_10"  -1 (profile index, -1 = empty slot)
//   "Setup"      "TaskColumns"     ""       (the task list's six column widths, "180,60,...")
//   "LastClick"  "Root"            ""       ("R0".."R4")
//   "LastClick"  "Subitem"         -1
namespace SetupIni {

inline constexpr const char* kSetup = "Setup";
inline constexpr const char* kProFiles = "ProFiles";
inline constexpr const char* kLastClick = "LastClick";

inline constexpr int32_t kDefaultSnapshotCount = 0;
inline constexpr int32_t kDefaultSnapshotFormat = 0;
inline constexpr int32_t kSnapshotFormats = 6;
inline constexpr int32_t kDefaultThreadMode = 3;
inline constexpr int32_t kThreadModes = 6;
inline constexpr bool kDefaultSound = true;
inline constexpr bool kDefaultClipMode = true;
inline constexpr bool kDefaultUpdate = true;
inline constexpr int32_t kDefaultAutoupdate = 1;
inline constexpr int32_t kAutoupdateIntervals = 3;
inline constexpr int32_t kDefaultSimultaneous = 1;
inline constexpr const char* kDefaultDate = "2010-02-02";
inline constexpr int32_t kDefaultDateCount = 0;
inline constexpr int32_t kDefaultProfile = 0;
inline constexpr int kRecentSlots = 10;
inline constexpr int32_t kEmptyRecent = -1;
inline constexpr int32_t kDefaultSubitem = -1;

// The full path of Setup.ini.
std::string Path();
// The file itself, for callers that need another key.
IniFile File();

// Defaults that depend on where the program runs.
std::string DefaultOutputDir();
std::string DefaultSnapshotDir();
std::string DefaultSoundFile();

// [Setup] "OutputDir": the output folder (read at start-up, written by its browse button).
std::string OutputDir();
bool SetOutputDir(const std::string& folder);
// "OutputDir" of another settings file (the command line's --settings): empty or missing
// gives `def`.
std::string OutputDirOf(const IniFile& setup, const std::string& def);

// The problems of Setup.ini and User.ini in `folder` (ending with '/'), one sentence each as
// IniFile::Problem says them; empty when both can be used (or are missing).
std::vector<std::string> SettingsFileProblems(const std::string& folder);

// [Setup] "Snapshot": where snapshots are saved.
std::string Snapshot();
bool SetSnapshot(const std::string& folder);

// [Setup] "WatchFolder", "WatchProfile", "WatchOutput": the folder whose new media files are
// converted, the profile's name and the output folder for them.
std::string WatchFolder();
bool SetWatchFolder(const std::string& folder);
std::string WatchProfile();
bool SetWatchProfile(const std::string& name);
std::string WatchOutput();
bool SetWatchOutput(const std::string& folder);

// [Setup] "SoundFile": the completion sound.
std::string SoundFile();
bool SetSoundFile(const std::string& file);

// [Setup] "Snapshot_count": the number of the last snapshot (the next one is this plus 1).
int32_t SnapshotCount();
bool SetSnapshotCount(int32_t count);

// [Setup] "Snapshot_format": 0 JPEG, 1 BMP, 2 TGA, 3 TIFF, 4 GIF, 5 PNG.
int32_t SnapshotFormat();
bool SetSnapshotFormat(int32_t index);

// [Setup] "ThreadMode": the conversion thread's priority index.
int32_t ThreadMode();
bool SetThreadMode(int32_t index);

// [Setup] "Sound": play the completion sound.
bool Sound();
bool SetSound(bool on);

// [Setup] "ClipMode": true = "Accuracy" (cut on the output side), false = "Speed" (seek).
bool ClipMode();
bool SetClipMode(bool accuracy);

// [Setup] "Update": run the start-up update check.
bool Update();
bool SetUpdate(bool on);

// [Setup] "Autoupdate": the check's interval index (0 every day, 1 every week, 2 every month).
int32_t Autoupdate();
bool SetAutoupdate(int32_t index);

// [Setup] "Simultaneous": how many conversions run at once, 1 to SimultaneousMax(). Text gives
// the default; a number outside is held to the nearest end, so a file carried to a machine with
// fewer cores asks no more of it than it has.
int32_t Simultaneous();
bool SetSimultaneous(int32_t count);
// One conversion per processor core at most.
int32_t SimultaneousMax();

// [Setup] "Date" ("YYYY-MM-DD", as stored) and "Date_count": the start-up day counting.
std::string Date();
bool SetDate(const std::string& date);
int32_t DateCount();
bool SetDateCount(int32_t count);

// [ProFiles] "Default": the current profile index (callers check it against the table).
int32_t DefaultProfile();
bool SetDefaultProfile(int32_t index);

// [ProFiles] "Recent_<n>", n = 1 (newest) .. 10; -1 marks an empty slot, and so does any value
// below -1 or an n outside 1..10.
int32_t Recent(int n);
bool SetRecent(int n, int32_t index);
// All ten slots, "Recent_1" first.
std::array<int32_t, kRecentSlots> RecentList();

// [LastClick] "Root" (name of the profile menu's top item) and "Subitem" (position in it).
std::string LastClickRoot();
bool SetLastClickRoot(const std::string& root);
int32_t LastClickSubitem();
bool SetLastClickSubitem(int32_t subitem);

// [Setup] "TaskColumns": the task list's column widths as the user left them, comma-separated;
// empty when never saved or not six whole numbers.
std::vector<int> TaskColumns();
bool SetTaskColumns(const std::vector<int>& widths);

}  // namespace SetupIni
