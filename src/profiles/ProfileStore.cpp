/*
 * Keeps the run's profile table and the three files behind it in step. LoadProfiles reads
 * format.dat, then appends one profile for each occupied User.ini section, filling sectionProfile_
 * (section to table index) and userBase_ (user profile to its base), and then resolves Setup.ini's
 * "Default". resolve and storedForm translate between Setup.ini values and table indices. Saving
 * and deleting read Setup.ini's references before shifting sectionProfile_ and rewrite them
 * afterwards, because resolve depends on the old layout. SaveUserProfile, RenameUserProfile and
 * DeleteUserProfile write User.ini before touching the table, so a failed write leaves the table
 * as it was.
 */
#include "profiles/ProfileStore.h"

#include "platform/ProgramFolder.h"
#include "profiles/FormatDat.h"
#include "profiles/ProfileSettings.h"
#include "profiles/ProfileText.h"
#include "settings/IniFile.h"
#include "tasks/TaskRecord.h"
#include "tasks/TaskRecordFields.h"

#include <type_traits>

namespace {

const char* const kProFiles = "ProFiles";
const char* const kDefault = "Default";

std::string sectionName(int n)
{
    return "Save_" + std::to_string(n);
}

std::string recentKey(int k)
{
    return "Recent_" + std::to_string(k);
}

// User.ini keeps 32-bit integers; a 64-bit value is written as its low 32 bits.
int32_t low32(int64_t v)
{
    // Converting through the unsigned types keeps exactly the low 32 bits: 4294967297 becomes 1,
    // and 3000000000 becomes -1294967296.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// User.ini's text of one output value.
std::string iniText(int32_t v) { return std::to_string(v); }
std::string iniText(int64_t v) { return std::to_string(low32(v)); }
std::string iniText(double v) { return ProfileText::RealToText(v); }
std::string iniText(const std::string& v) { return v; }

// The output values assumed for keys a section lacks: -1, and empty texts.
TOutputValues missingValues()
{
    TOutputValues v;
    // Sets every integer and real output value to -1; text values stay empty, as
    // default-constructed strings.
    ForEachOutputValue([](const char*, auto& field) {
        if constexpr (!std::is_same_v<std::decay_t<decltype(field)>, std::string>)
            field = -1;
    }, v);
    return v;
}

}  // namespace

// One "Save_n" section of User.ini, with the values assumed for missing keys.
struct ProfileStore::UserValues {
    int32_t Index = -1;
    std::string Name;
    int32_t categoryid = -1;
    // Matches readSection's defaults for missing keys, so a UserValues{} written out is an empty
    // slot: Index -1 and every number -1.
    TOutputValues Output = missingValues();

    void applyTo(TFormat& f) const
    {
        f.Name = Name;
        f.categoryid = categoryid;
        f.Output() = Output;
    }

    // Writes under "Save_n" for the n given, not the section the values were read from; this is
    // how sections move.
    void appendTo(std::vector<IniFile::Entry>& out, int n) const
    {
        const std::string s = sectionName(n);
        out.push_back({s, "Index", std::to_string(Index)});
        out.push_back({s, "Name", Name});
        out.push_back({s, "categoryid", std::to_string(categoryid)});
        ForEachOutputValue([&](const char* key, const auto& v) { out.push_back({s, key, iniText(v)}); },
                           Output);
    }
};

ProfileStore::Files ProfileStore::DefaultFiles()
{
    const std::string settings = ProgramFolder::settingsDir();
    // The paths are joined directly, so each folder's text must end with a separator.
    return {ProgramFolder::programDir() + "format.dat", settings + "User.ini", settings + "Setup.ini"};
}

ProfileStore::ProfileStore(Files files) : files_(std::move(files))
{
    sectionProfile_.fill(-1);
}

ProfileStore::UserValues ProfileStore::readSection(const IniFile& ini, int n)
{
    const IniFile::Section s = ini.ReadSection(sectionName(n));
    UserValues v;
    v.Index = s.ReadInteger("Index", -1);
    v.Name = s.ReadString("Name", "");
    v.categoryid = s.ReadInteger("categoryid", -1);
    ForEachOutputValue([&](const char* key, auto& field) {
        using T = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<T, std::string>)
            field = s.ReadString(key, "");
        else if constexpr (std::is_same_v<T, double>)
            field = s.ReadFloat(key, -1.0);
        else
            field = s.ReadInteger(key, -1);
    }, v.Output);
    return v;
}

bool ProfileStore::LoadProfiles()
{
    const auto lines = FormatDat::ReadLines(files_.formatDat);
    if (!lines)
        return false;
    loadBuiltIn(*lines);
    loadUserProfiles();

    // Must follow loadUserProfiles, because resolve maps user values through sectionProfile_. A
    // missing "Default" reads as 0.
    const int32_t stored = IniFile(files_.setupIni).ReadInteger(kProFiles, kDefault, 0);
    const int32_t p = resolve(stored);
    // A stored value naming no profile falls back to profile 0, or to -1 when the table is empty.
    CurrentProfile = p >= 0 ? p : (Formats.empty() ? -1 : 0);
    if (IsProfile(CurrentProfile)) {
        CurrentCategory = Formats[CurrentProfile].categoryid;
        CurrentProfileName = Formats[CurrentProfile].Name;
    }
    return true;
}

void ProfileStore::loadBuiltIn(const std::vector<std::string>& lines)
{
    auto parsed = FormatDat::Parse(lines);
    FormatDat::SortAndRenumberCategories(parsed.formats);
    Formats = std::move(parsed.formats);
    LoadProblems = std::move(parsed.problems);
    // -1 when format.dat yields no profile; every user profile then starts from an empty record.
    BuiltInHigh = static_cast<int32_t>(Formats.size()) - 1;
    sectionProfile_.fill(-1);
    userBase_.clear();
}

void ProfileStore::loadUserProfiles()
{
    const IniFile ini(files_.userIni);
    // Table indices follow the occupied sections in order: with Save_1 empty, Save_2's profile
    // takes index BuiltInHigh + 1. Stored values stay correct because resolve and storedForm go
    // through sectionProfile_, not through this arithmetic.
    for (int n = 1; n <= kUserSections; ++n) {
        const UserValues v = readSection(ini, n);
        // -1 marks an empty slot; anything below names no profile either.
        if (v.Index < 0)
            continue;
        // A base beyond the built-in table leaves the profile without extension and lists.
        TFormat f = v.Index <= BuiltInHigh ? Formats[v.Index] : TFormat{};
        v.applyTo(f);
        f.Description = ProfileSettings::Describe(f);
        Formats.push_back(std::move(f));
        sectionProfile_[n - 1] = static_cast<int32_t>(Formats.size()) - 1;
        // userBase_[u] holds the base of table index BuiltInHigh + 1 + u, which is the layout
        // baseOf relies on.
        userBase_.push_back(v.Index);
    }
}

std::vector<int32_t> ProfileStore::ProfilesOfCategory(int32_t category) const
{
    std::vector<int32_t> result;
    for (size_t i = 0; i < Formats.size(); ++i)
        if (Formats[i].categoryid == category)
            result.push_back(static_cast<int32_t>(i));
    return result;
}

int32_t ProfileStore::resolve(int32_t stored) const
{
    if (stored < 0)
        return -1;
    if (stored <= BuiltInHigh)
        return stored;
    // Widened so the subtraction cannot overflow. With BuiltInHigh 99, a stored 101 is Save_2 and
    // resolves to sectionProfile_[1]; 120 and above give -1, and so does an empty section.
    const int64_t section = static_cast<int64_t>(stored) - BuiltInHigh;  // 1-based
    if (section > kUserSections)
        return -1;
    const int32_t p = sectionProfile_[section - 1];
    return IsProfile(p) ? p : -1;
}

int32_t ProfileStore::storedForm(int32_t p) const
{
    if (!IsProfile(p))
        return -1;
    if (p <= BuiltInHigh)
        return p;
    // A user profile maps to BuiltInHigh plus its section number, whatever its table index is.
    for (int i = 0; i < kUserSections; ++i)
        if (sectionProfile_[i] == p)
            return BuiltInHigh + 1 + i;
    return -1;  // pushed out of User.ini: it ends with this run
}

int32_t ProfileStore::baseOf(int32_t p) const
{
    if (!IsUserProfile(p))
        return -1;
    const size_t u = static_cast<size_t>(p - BuiltInHigh - 1);
    // A profile appended past the end of userBase_ has no recorded base and gives -1.
    return u < userBase_.size() ? userBase_[u] : -1;
}

int32_t ProfileStore::storedDefault(int32_t p) const
{
    const int32_t s = storedForm(p);
    if (s >= 0)
        return s;
    // A user profile that will not be there after a restart: its built-in base takes its place.
    const int32_t base = baseOf(p);
    return base >= 0 && base <= BuiltInHigh ? base : 0;
}

std::vector<int32_t> ProfileStore::RecentProfiles() const
{
    // Reads Setup.ini on every call, so the list follows the file rather than memory.
    const IniFile::Section proFiles = IniFile(files_.setupIni).ReadSection(kProFiles);
    std::vector<int32_t> result;
    for (int k = 1; k <= kRecentSlots; ++k) {
        // Empty slots, values beyond the sections and emptied sections all resolve to -1 and are
        // skipped.
        const int32_t p = resolve(proFiles.ReadInteger(recentKey(k), -1));
        if (p >= 0)
            result.push_back(p);
    }
    return result;
}

ProfileStore::RecentResult ProfileStore::RecordRecentProfile(int32_t p)
{
    if (!IsProfile(p) || p == CurrentProfile)
        return RecentResult::Unchanged;
    // Set before writing, so p is still current when the result is NotWritten.
    CurrentProfile = p;

    IniFile ini(files_.setupIni);
    const IniFile::Section proFiles = ini.ReadSection(kProFiles);
    // All ten slots are read first, since each new slot is written from the one above it.
    std::array<int32_t, kRecentSlots> old{};
    for (int k = 1; k <= kRecentSlots; ++k)
        old[k - 1] = proFiles.ReadInteger(recentKey(k), -1);

    std::vector<IniFile::Entry> entries;
    // Uses storedDefault rather than storedForm, so a profile that User.ini no longer holds leaves
    // its built-in base as Default instead of -1.
    entries.push_back({kProFiles, kDefault, std::to_string(storedDefault(p))});
    for (int k = kRecentSlots; k >= 2; --k) {
        const int32_t v = old[k - 2];
        // Slot k takes old slot k - 1, and old Recent_10 drops off. A slot naming p is emptied so
        // that p appears only once: with p in old Recent_3, the new Recent_4 is -1.
        entries.push_back({kProFiles, recentKey(k), std::to_string(resolve(v) == p ? -1 : v)});
    }
    // A saved user profile is written as BuiltInHigh + its section number; a profile that User.ini
    // no longer holds gives -1.
    entries.push_back({kProFiles, recentKey(1), std::to_string(storedForm(p))});
    return ini.WriteEntries(entries) ? RecentResult::Recorded : RecentResult::NotWritten;
}

int32_t ProfileStore::AppendUserProfile(int32_t base, const TTree& values, const std::string& name)
{
    TFormat f = (base >= 0 && base <= BuiltInHigh) ? Formats[base] : TFormat{};
    f.Name = name;
    f.categoryid = 4;
    f.Output() = values.Output();
    f.Description = ProfileSettings::Describe(f);
    Formats.push_back(std::move(f));
    // Keep userBase_ aligned with the user part of the table.
    userBase_.resize(Formats.size() - static_cast<size_t>(BuiltInHigh + 1) - 1, -1);
    userBase_.push_back(base);
    return static_cast<int32_t>(Formats.size()) - 1;
}

ProfileStore::Saved ProfileStore::SaveUserProfile(const TTree& task, const std::string& name)
{
    // A user profile saved again keeps the built-in profile it was made from.
    const int32_t base = IsUserProfile(task.ProfileIndex) ? baseOf(task.ProfileIndex) : task.ProfileIndex;
    // A task without a profile, or a user profile with no known built-in base, stops here before
    // any file is touched.
    if (base < 0 || base > BuiltInHigh)
        return {SaveResult::NoProfile};

    IniFile user(files_.userIni);
    std::vector<IniFile::Entry> entries;
    for (int n = kUserSections - 1; n >= 1; --n)
        readSection(user, n).appendTo(entries, n + 1);
    UserValues v;
    v.Index = base;
    v.Name = name;
    v.categoryid = 4;
    v.Output = task.Output();  // the 64-bit values are written as their low 32 bits
    v.appendTo(entries, 1);
    if (!user.WriteEntries(entries))
        return {SaveResult::NotWritten};

    // Must be read before sectionProfile_ shifts, because resolve maps stored values through the
    // old layout.
    const std::vector<Ref> refs = references();
    const int32_t index = AppendUserProfile(base, task, name);
    for (int i = kUserSections - 1; i >= 1; --i)
        sectionProfile_[i] = sectionProfile_[i - 1];
    sectionProfile_[0] = index;
    // A stored BuiltInHigh + 3 is rewritten as BuiltInHigh + 4, and so on.
    storeMoved(refs);
    return {SaveResult::Saved, index};
}

std::vector<ProfileStore::Ref> ProfileStore::references() const
{
    const IniFile::Section proFiles = IniFile(files_.setupIni).ReadSection(kProFiles);
    std::vector<Ref> refs;
    refs.push_back({kDefault, proFiles.ReadInteger(kDefault, 0), -1});
    for (int k = 1; k <= kRecentSlots; ++k)
        refs.push_back({recentKey(k), proFiles.ReadInteger(recentKey(k), -1), -1});
    for (auto& r : refs)
        r.profile = resolve(r.stored);
    return refs;
}

void ProfileStore::storeMoved(const std::vector<Ref>& refs) const
{
    std::vector<IniFile::Entry> moved;
    for (const auto& r : refs) {
        if (r.stored <= BuiltInHigh)
            continue;  // built-in profiles and empty slots stay as they are
        int32_t now = -1;
        if (r.key == kDefault)
            now = storedDefault(r.profile >= 0 ? r.profile : CurrentProfile);
        else if (r.profile >= 0)
            now = storedForm(r.profile);
        if (now != r.stored)
            moved.push_back({kProFiles, r.key, std::to_string(now)});
    }
    // A failure here only costs the references their user profile after a restart; the
    // profile itself is saved.
    if (!moved.empty())
        IniFile(files_.setupIni).WriteEntries(moved);
}

int ProfileStore::sectionOf(int32_t p) const
{
    // The p >= 0 test keeps -1 from matching an empty section.
    for (int i = 0; p >= 0 && i < kUserSections; ++i)
        if (sectionProfile_[i] == p)
            return i + 1;
    return 0;
}

ProfileStore::ChangeResult ProfileStore::RenameUserProfile(int32_t p, const std::string& name)
{
    const int n = sectionOf(p);
    if (n == 0)
        return ChangeResult::NotSaved;
    // Only the Name key is written; the section's other keys keep their values.
    if (!IniFile(files_.userIni).WriteEntries({{sectionName(n), "Name", name}}))
        return ChangeResult::NotWritten;
    Formats[static_cast<size_t>(p)].Name = name;
    if (p == CurrentProfile)
        CurrentProfileName = name;
    return ChangeResult::Changed;
}

ProfileStore::ChangeResult ProfileStore::DeleteUserProfile(int32_t p)
{
    const int n = sectionOf(p);
    if (n == 0)
        return ChangeResult::NotSaved;
    IniFile user(files_.userIni);
    std::vector<IniFile::Entry> entries;
    for (int m = n; m < kUserSections; ++m)
        readSection(user, m + 1).appendTo(entries, m);
    UserValues{}.appendTo(entries, kUserSections);  // an empty slot: Index -1
    if (!user.WriteEntries(entries))
        return ChangeResult::NotWritten;
    const std::vector<Ref> refs = references();
    // Shifts the mapping to match the file; the deleted profile stays in Formats without a
    // section.
    for (int i = n - 1; i < kUserSections - 1; ++i)
        sectionProfile_[i] = sectionProfile_[i + 1];
    sectionProfile_[kUserSections - 1] = -1;
    storeMoved(refs);
    return ChangeResult::Changed;
}

std::vector<ProfileStore::UserEntry> ProfileStore::UserSections() const
{
    std::vector<UserEntry> result;
    for (int i = 0; i < kUserSections; ++i)
        if (sectionProfile_[i] >= 0)
            result.push_back({i + 1, sectionProfile_[i]});
    return result;
}
