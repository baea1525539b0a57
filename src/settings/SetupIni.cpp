/*
 * Reads and writes Setup.ini one key at a time. Each call builds a fresh IniFile through File(),
 * so no state is kept between calls and they can come in any order. Getters for indices and paths
 * fall back to defaults through readIndex and readPath. Simultaneous and Recent hold their values
 * inside fixed ranges, and TaskColumns accepts only six strictly formed numbers. Setters store
 * what they are given, except SetRecent, which refuses a slot outside 1..10 and stores any index
 * below -1 as -1.
 */
#include "settings/SetupIni.h"

#include <QThread>

#include <algorithm>

#include "platform/ProgramFolder.h"

namespace SetupIni {

namespace {

// An index into a list of `count` entries; anything else reads as the default.
int32_t readIndex(const char* key, int32_t def, int32_t count)
{
    // Both ends are checked. With count 6 and default 3, a stored 7 or -1 reads as 3, while 0 to 5
    // pass through unchanged.
    const int32_t v = File().ReadInteger(kSetup, key, def);
    return v >= 0 && v < count ? v : def;
}

// A folder or file that is missing or empty reads as its default: an empty path names nothing.
std::string readPath(const char* key, const std::string& def)
{
    // The empty default makes a key that is present but blank fall back exactly like a missing
    // key.
    const std::string v = File().ReadString(kSetup, key, "");
    return v.empty() ? def : v;
}

std::string recentKey(int n) { return "Recent_" + std::to_string(n); }

}  // namespace

std::string Path() { return ProgramFolder::settingsDir() + "Setup.ini"; }
IniFile File() { return IniFile(Path()); }

std::string DefaultOutputDir() { return ProgramFolder::settingsDir() + "Output"; }
std::string DefaultSnapshotDir() { return ProgramFolder::settingsDir() + "Snapshot"; }
std::string DefaultSoundFile() { return ProgramFolder::programDir() + "Complete.wav"; }

std::string OutputDir() { return readPath("OutputDir", DefaultOutputDir()); }

// This applies the readPath rule to the file the caller passes in, because readPath always reads
// this program's own Setup.ini.
std::string OutputDirOf(const IniFile& setup, const std::string& def)
{
    const std::string v = setup.ReadString(kSetup, "OutputDir", "");
    return v.empty() ? def : v;
}

std::vector<std::string> SettingsFileProblems(const std::string& folder)
{
    std::vector<std::string> problems;
    // The folder is joined directly to each name, so it must already end with a separator. A file
    // whose Problem() is empty adds nothing.
    for (const char* name : {"Setup.ini", "User.ini"})
        if (std::string p = IniFile(folder + name).Problem(); !p.empty())
            problems.push_back(std::move(p));
    return problems;
}
bool SetOutputDir(const std::string& folder) { return File().WriteString(kSetup, "OutputDir", folder); }

std::string Snapshot() { return readPath("Snapshot", DefaultSnapshotDir()); }
bool SetSnapshot(const std::string& folder) { return File().WriteString(kSetup, "Snapshot", folder); }

std::string WatchFolder() { return File().ReadString(kSetup, "WatchFolder", ""); }
bool SetWatchFolder(const std::string& folder) { return File().WriteString(kSetup, "WatchFolder", folder); }
std::string WatchProfile() { return File().ReadString(kSetup, "WatchProfile", ""); }
bool SetWatchProfile(const std::string& name) { return File().WriteString(kSetup, "WatchProfile", name); }
std::string WatchOutput() { return File().ReadString(kSetup, "WatchOutput", ""); }
bool SetWatchOutput(const std::string& folder) { return File().WriteString(kSetup, "WatchOutput", folder); }

std::string SoundFile() { return readPath("SoundFile", DefaultSoundFile()); }
bool SetSoundFile(const std::string& file) { return File().WriteString(kSetup, "SoundFile", file); }

int32_t SnapshotCount() { return File().ReadInteger(kSetup, "Snapshot_count", kDefaultSnapshotCount); }
bool SetSnapshotCount(int32_t count) { return File().WriteInteger(kSetup, "Snapshot_count", count); }

int32_t SnapshotFormat() { return readIndex("Snapshot_format", kDefaultSnapshotFormat, kSnapshotFormats); }
bool SetSnapshotFormat(int32_t index) { return File().WriteInteger(kSetup, "Snapshot_format", index); }

int32_t ThreadMode() { return readIndex("ThreadMode", kDefaultThreadMode, kThreadModes); }
bool SetThreadMode(int32_t index) { return File().WriteInteger(kSetup, "ThreadMode", index); }

bool Sound() { return File().ReadBool(kSetup, "Sound", kDefaultSound); }
bool SetSound(bool on) { return File().WriteBool(kSetup, "Sound", on); }

bool ClipMode() { return File().ReadBool(kSetup, "ClipMode", kDefaultClipMode); }
bool SetClipMode(bool accuracy) { return File().WriteBool(kSetup, "ClipMode", accuracy); }

bool Update() { return File().ReadBool(kSetup, "Update", kDefaultUpdate); }
bool SetUpdate(bool on) { return File().WriteBool(kSetup, "Update", on); }

int32_t Autoupdate() { return readIndex("Autoupdate", kDefaultAutoupdate, kAutoupdateIntervals); }
bool SetAutoupdate(int32_t index) { return File().WriteInteger(kSetup, "Autoupdate", index); }

int32_t Simultaneous()
{
    const int32_t v = File().ReadInteger(kSetup, "Simultaneous", kDefaultSimultaneous);
    // SimultaneousMax() is at least 1, so std::clamp always gets low <= high. Where
    // idealThreadCount() is 4, a stored 16 reads as 4, and 0 or a negative reads as 1.
    return std::clamp(v, 1, SimultaneousMax());
}
bool SetSimultaneous(int32_t count) { return File().WriteInteger(kSetup, "Simultaneous", count); }
int32_t SimultaneousMax() { return std::max(QThread::idealThreadCount(), 1); }

std::string Date() { return File().ReadString(kSetup, "Date", kDefaultDate); }
bool SetDate(const std::string& date) { return File().WriteString(kSetup, "Date", date); }
int32_t DateCount() { return File().ReadInteger(kSetup, "Date_count", kDefaultDateCount); }
bool SetDateCount(int32_t count) { return File().WriteInteger(kSetup, "Date_count", count); }

int32_t DefaultProfile() { return File().ReadInteger(kProFiles, "Default", kDefaultProfile); }
bool SetDefaultProfile(int32_t index) { return File().WriteInteger(kProFiles, "Default", index); }

int32_t Recent(int n)
{
    // Slots are numbered from 1, as in the key names. A slot of 0 or 11 returns the empty marker
    // without opening the file.
    if (n < 1 || n > kRecentSlots)
        return kEmptyRecent;
    const int32_t v = File().ReadInteger(kProFiles, recentKey(n), kEmptyRecent);
    // Values below -1 are folded to -1, so callers only ever see -1 or a non-negative index.
    return v < kEmptyRecent ? kEmptyRecent : v;
}

bool SetRecent(int n, int32_t index)
{
    if (n < 1 || n > kRecentSlots)
        return false;
    // A refused slot writes nothing and returns false. An index of -5 is stored as -1.
    return File().WriteInteger(kProFiles, recentKey(n), index < kEmptyRecent ? kEmptyRecent : index);
}

std::array<int32_t, kRecentSlots> RecentList()
{
    std::array<int32_t, kRecentSlots> list{};
    for (int n = 1; n <= kRecentSlots; ++n)
        list[static_cast<size_t>(n - 1)] = Recent(n);
    return list;
}

std::string LastClickRoot() { return File().ReadString(kLastClick, "Root", ""); }
bool SetLastClickRoot(const std::string& root) { return File().WriteString(kLastClick, "Root", root); }
int32_t LastClickSubitem() { return File().ReadInteger(kLastClick, "Subitem", kDefaultSubitem); }
bool SetLastClickSubitem(int32_t subitem) { return File().WriteInteger(kLastClick, "Subitem", subitem); }

std::vector<int> TaskColumns()
{
    constexpr size_t kColumns = 6;
    const std::string text = File().ReadString(kSetup, "TaskColumns", "");
    std::vector<int> widths;
    size_t start = 0;
    // Each pass takes one comma-separated part. After the last part, comma equals text.size(), so
    // start becomes size+1 and the loop ends. An empty text skips the loop entirely.
    while (start <= text.size() && !text.empty()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string part = text.substr(start, comma - start);
        // An empty part (as in "180,,60" or after a trailing comma), a non-digit or more than five
        // digits rejects the whole list. The five-digit limit keeps std::stoi clear of int
        // overflow.
        if (part.empty() || part.size() > 5 ||
            part.find_first_not_of("0123456789") != std::string::npos)
            return {};
        widths.push_back(std::stoi(part));
        start = comma + 1;
    }
    // Exactly six numbers are needed, so a well-formed "180,60" still returns empty.
    return widths.size() == kColumns ? widths : std::vector<int>{};
}

bool SetTaskColumns(const std::vector<int>& widths)
{
    std::string text;
    // No comma goes before the first width, so {180,60} is written as "180,60". An empty vector
    // writes "", which TaskColumns reads as never saved.
    for (int w : widths)
        text += (text.empty() ? "" : ",") + std::to_string(w);
    return File().WriteString(kSetup, "TaskColumns", text);
}

}  // namespace SetupIni
