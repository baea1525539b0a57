#pragma once

#include "profiles/Format.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct TTree;

// The profile table of a run: the built-in profiles of format.dat in category order, then the
// user profiles of User.ini ("Save_1" first), then the profiles saved while the program runs.
// Everything refers to a profile by its index in `Formats`; the table only grows.
//
// References to user profiles in Setup.ini ("Default", "Recent_1".."Recent_10") are stored as
// BuiltInHigh + n, where "Save_n" is the User.ini section holding that profile. That is the index
// the profile gets at the next start, so the references keep naming the same profile across
// restarts, although the table of a run appends new profiles behind the loaded ones. Saving a
// profile moves every section one down; the stored references move with them.
class ProfileStore {
public:
    static constexpr int kUserSections = 20;
    static constexpr int kRecentSlots = 10;

    struct Files {
        std::string formatDat;  // built-in profiles (program folder)
        std::string userIni;    // user profiles (settings folder)
        std::string setupIni;   // "Default" and the recent list (settings folder)
    };
    // format.dat in the program folder, User.ini and Setup.ini in the settings folder.
    static Files DefaultFiles();

    explicit ProfileStore(Files files = DefaultFiles());

    std::vector<TFormat> Formats;
    int32_t BuiltInHigh = -1;        // index of the last built-in profile
    int32_t CurrentProfile = -1;     // -1 only while the table is empty
    int32_t CurrentCategory = 0;     // as last drawn on the profile bar
    std::string CurrentProfileName;
    // Faults found in format.dat (one sentence each, naming the line); the profiles that were
    // well-formed are loaded all the same.
    std::vector<std::string> LoadProblems;

    // Reads format.dat and User.ini and the current profile from Setup.ini [ProFiles] "Default"
    // (a value naming no profile gives profile 0). Returns false when format.dat cannot be read:
    // the caller shows "Can not find required files, please reinstall!" and ends the program.
    bool LoadProfiles();

    bool IsProfile(int32_t p) const { return p >= 0 && p < static_cast<int32_t>(Formats.size()); }
    bool IsUserProfile(int32_t p) const { return IsProfile(p) && p > BuiltInHigh; }

    // The profiles of a category (1..4) in table order.
    std::vector<int32_t> ProfilesOfCategory(int32_t category) const;

    // The recent list for the "Recent" submenu: "Recent_1" first, empty slots and values that
    // name no profile left out.
    std::vector<int32_t> RecentProfiles() const;

    enum class RecentResult { Unchanged, Recorded, NotWritten };
    // Makes p current, writes it as "Default" and puts it first in the recent list; an earlier
    // entry of p becomes an empty slot. Does nothing when p is already current or names no
    // profile. NotWritten: p is current, but Setup.ini could not be written.
    RecentResult RecordRecentProfile(int32_t p);

    // Appends a copy of built-in profile `base` (an empty record when `base` is not built-in)
    // with the task's output values, `name`, category 4 and a description of those values.
    // Returns the new index.
    int32_t AppendUserProfile(int32_t base, const TTree& values, const std::string& name);

    enum class SaveResult { Saved, NoProfile, NotWritten };
    struct Saved {
        SaveResult result;
        int32_t index = -1;  // the new profile, when saved
    };
    // "Save as": moves every User.ini section one down (the twentieth is dropped), writes the
    // task's values to "Save_1" and appends the profile. The profile's base is the task's
    // built-in profile, or the base of its user profile; a task without either cannot be saved. When User.ini cannot be written nothing changes (NotWritten).
    Saved SaveUserProfile(const TTree& task, const std::string& name);

    enum class ChangeResult { Changed, NotSaved, NotWritten };
    // Gives user profile `p` (one that User.ini holds) a new name, in User.ini and in the table.
    // NotSaved: `p` is no such profile. NotWritten: User.ini could not be written; nothing changes.
    ChangeResult RenameUserProfile(int32_t p, const std::string& name);
    // Takes user profile `p` out of User.ini: the sections after it move up one. The profile
    // stays in the table for the tasks of this run that use it, as one pushed out by a
    // twenty-first save does; Setup.ini's references follow the sections that moved.
    ChangeResult DeleteUserProfile(int32_t p);
    // Whether `p` is a user profile that User.ini holds (and so can be renamed or deleted).
    bool IsSavedUserProfile(int32_t p) const { return sectionOf(p) > 0; }

    struct UserEntry {
        int section;      // n of "Save_n"
        int32_t profile;  // index of the profile held by that section
    };
    // The user profiles that User.ini holds, "Save_1" first: the "User Defined" submenu.
    std::vector<UserEntry> UserSections() const;

private:
    struct UserValues;
    static UserValues readSection(const class IniFile& ini, int n);

    void loadBuiltIn(const std::vector<std::string>& lines);
    void loadUserProfiles();
    int32_t resolve(int32_t stored) const;           // Setup.ini value -> profile index or -1
    int32_t storedForm(int32_t p) const;             // profile index -> Setup.ini value or -1
    int32_t storedDefault(int32_t p) const;          // as storedForm, falling back to a base
    int32_t baseOf(int32_t p) const;
    int sectionOf(int32_t p) const;  // n of the "Save_n" holding user profile p, or 0

    // Setup.ini's references to profiles, resolved before User.ini's sections move and
    // stored again in their new form afterwards.
    struct Ref {
        std::string key;
        int32_t stored;
        int32_t profile;
    };
    std::vector<Ref> references() const;
    void storeMoved(const std::vector<Ref>& refs) const;

    Files files_;
    std::array<int32_t, kUserSections> sectionProfile_;  // profile held by "Save_n" (n = i + 1)
    std::vector<int32_t> userBase_;                      // base of each user profile
};
