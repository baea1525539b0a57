/*
 * Exercises ProfileStore against a temporary format.dat, User.ini and Setup.ini: loading built-in
 * and user profiles, picking the default, keeping the recent list, and saving user profiles. Each
 * load() builds a fresh store from the files on disk, so a second call stands for a restart of the
 * program. setup() and user() reopen the INI files to check exactly what was written. Built-in
 * profiles take indexes 0..BuiltInHigh, and user profiles, whether loaded from Save_N sections or
 * saved during the run, follow behind them. The Default and Recent_N keys of the ProFiles section
 * are checked both through the store and key by key.
 */
#include "profiles/ProfileStore.h"

#include "profiles/FormatDatBuilder.h"
#include "profiles/OutputSettings.h"
#include "settings/IniFile.h"
#include "support/Fixtures.h"
#include "tasks/TaskRecord.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Eight built-in profiles P0..P7 (categories 1,1,1,2,2,3,3,3), Setup.ini and User.ini in a
// temporary folder.
struct ProfileStoreTest : ::testing::Test {
    // Declared before files so the directory exists when the initializer of files calls filePath,
    // since members are initialized in declaration order.
    QTemporaryDir dir;
    // Paths in the order format.dat, User.ini, Setup.ini, the same order the tests use when they
    // build their own Files.
    ProfileStore::Files files{dir.filePath("format.dat").toStdString(),
                              dir.filePath("User.ini").toStdString(),
                              dir.filePath("Setup.ini").toStdString()};

    void SetUp() override
    {
        // Category texts for P0..P7 in index order; with no Setup.ini the store starts on profile
        // 0.
        auto recs = fdat::named({"1", "1", "1", "2", "2", "3", "3", "3"});
        recs[3].Width = "0";  // audio
        recs[3].Extension = ".mp3";
        // Written again for every test, which gets a new temporary folder, so each test starts
        // from the same eight records and from no User.ini or Setup.ini.
        ztest::writeFile(files.formatDat, fdat::text(fdat::file(recs)));
    }

    // A failed load is recorded as a test failure but the store is still returned; calling this
    // again reads the files anew, which the tests use as a restart.
    ProfileStore load()
    {
        ProfileStore s(files);
        EXPECT_TRUE(s.LoadProfiles());
        return s;
    }
    // A new IniFile on each call, so every check sees the file as it is on disk at that moment.
    IniFile setup() const { return IniFile(files.setupIni); }
    IniFile user() const { return IniFile(files.userIni); }
    // Writes values[k] to Recent_(k+1) in one call, so {4, 2} gives Recent_1=4 and Recent_2=2.
    void setRecent(const std::vector<int>& values)
    {
        std::vector<IniFile::Entry> e;
        for (size_t k = 0; k < values.size(); ++k)
            e.push_back({"ProFiles", "Recent_" + std::to_string(k + 1), std::to_string(values[k])});
        ASSERT_TRUE(setup().WriteEntries(e));
    }
    // Reads all ten slots; -99 marks an absent key and so tells it apart from the -1 the store
    // writes into an emptied slot.
    std::vector<int> recentKeys() const
    {
        std::vector<int> v;
        for (int k = 1; k <= 10; ++k)
            v.push_back(setup().ReadInteger("ProFiles", "Recent_" + std::to_string(k), -99));
        return v;
    }
    // Uses at(), so an index outside the table throws and fails the test instead of reading past
    // the end.
    static std::vector<std::string> names(const ProfileStore& s, const std::vector<int32_t>& idx)
    {
        std::vector<std::string> n;
        for (int32_t i : idx)
            n.push_back(s.Formats.at(i).Name);
        return n;
    }
    // A task that carries profile p with a few changed values.
    static TTree taskOf(const ProfileStore& s, int32_t p)
    {
        // HasVideo and Duration are set before the profile is applied, and the test fails if
        // ApplyProfileToTask refuses the profile.
        TTree t;
        t.HasVideo = true;
        t.Duration = 10000000;
        EXPECT_TRUE(OutputSettings::ApplyProfileToTask(t, p, s.Formats.at(p)));
        return t;
    }
};

TEST_F(ProfileStoreTest, MissingOrUnreadableFormatDatIsAnError)
{
    // A file that does not exist and a path naming the temporary folder itself both make
    // LoadProfiles return false.
    ProfileStore missing({dir.filePath("none.dat").toStdString(), files.userIni, files.setupIni});
    EXPECT_FALSE(missing.LoadProfiles());
    ProfileStore folder({dir.path().toStdString(), files.userIni, files.setupIni});
    EXPECT_FALSE(folder.LoadProfiles());
}

TEST_F(ProfileStoreTest, LoadsSortedBuiltInProfilesAndTheDefault)
{
    auto s = load();
    // BuiltInHigh is the index of the last built-in profile, so eight records give 7.
    EXPECT_EQ(s.BuiltInHigh, 7);
    EXPECT_EQ(s.Formats.size(), 8u);
    EXPECT_TRUE(s.LoadProblems.empty());
    EXPECT_EQ(s.CurrentProfile, 0);  // no Setup.ini
    // Category 2 holds records 3 and 4, returned in table order; an unused category gives an empty
    // list.
    EXPECT_EQ(names(s, s.ProfilesOfCategory(2)), (std::vector<std::string>{"P3", "P4"}));
    EXPECT_TRUE(s.ProfilesOfCategory(4).empty());
    // Default=5 selects P5, and its name and its category 3 come with it.
    ASSERT_TRUE(setup().WriteInteger("ProFiles", "Default", 5));
    auto t = load();
    EXPECT_EQ(t.CurrentProfile, 5);
    EXPECT_EQ(t.CurrentProfileName, "P5");
    EXPECT_EQ(t.CurrentCategory, 3);
}

TEST_F(ProfileStoreTest, ADefaultNamingNoProfileFallsBackToProfileZero)
{
    // 8 is one past the last index, 27 is far out, the negatives are below 0, "abc" is not a
    // number and 99999999999 does not fit in 32 bits; each one leaves profile 0.
    for (const char* value : {"8", "27", "-1", "-5", "abc", "99999999999"}) {
        ASSERT_TRUE(setup().WriteString("ProFiles", "Default", value));
        EXPECT_EQ(load().CurrentProfile, 0) << value;
    }
}

TEST_F(ProfileStoreTest, AnEmptyTableHasNoCurrentProfile)
{
    // A line of text and the closing tag with no record in between still loads, giving an empty
    // table.
    ztest::writeFile(files.formatDat, "x\n</Product>\n");
    ASSERT_TRUE(setup().WriteInteger("ProFiles", "Default", 3));
    // The Default and Recent entries name profiles 0, 1 and 3, and all must be ignored when no
    // profile exists.
    setRecent({0, 1});
    auto s = load();
    // With no records BuiltInHigh is -1, one below the first index, and CurrentProfile is -1 as
    // well.
    EXPECT_EQ(s.BuiltInHigh, -1);
    EXPECT_TRUE(s.Formats.empty());
    EXPECT_EQ(s.CurrentProfile, -1);
    EXPECT_TRUE(s.RecentProfiles().empty());
    // Profile 0 does not exist here, so recording it reports Unchanged.
    EXPECT_EQ(s.RecordRecentProfile(0), ProfileStore::RecentResult::Unchanged);
}

TEST_F(ProfileStoreTest, MalformedRecordsAreLeftOutAndReported)
{
    auto recs = fdat::named({"1", "1", "2"});
    // A non-numeric Height makes record 1 malformed.
    recs[1].Height = "tall";
    ztest::writeFile(files.formatDat, fdat::text(fdat::file(recs)));
    auto s = load();
    // The bad record is dropped and P2 moves up to index 1, leaving no gap in the table.
    EXPECT_EQ(names(s, {0, 1}), (std::vector<std::string>{"P0", "P2"}));
    ASSERT_EQ(s.LoadProblems.size(), 1u);
    // The problem text quotes both the field name and its bad value.
    EXPECT_NE(s.LoadProblems[0].find("Height \"tall\""), std::string::npos);
}

TEST_F(ProfileStoreTest, UserProfilesLoadInSectionOrderWithTheirDefaults)
{
    // Save_1 sets every key over built-in 2. Save_3 (Index -1) and Save_4 (Index -2) are skipped.
    // Save_5 names an Index with no built-in. Save_6 has only an Index. Save_21 is not loaded. The
    // missing Save_2 does not stop the scan, and "29,97" uses a comma.
    ztest::writeFile(files.userIni,
                     "[Save_1]\nIndex=2\nName=Mine\ncategoryid=4\nWidth=400\nHeight=300\n"
                     "Video_Bitrate=900000\nFrame_Rate=29,97\nSample_Rate=22050\n"
                     "Audio_Bitrate=-96000\nChannels=1\nInterpolation=5\nResizeStyle=6\nZoom=7\n"
                     "AudioEncoder=mp3\nVideoEncoder=xvid\nNorm=1\nFormate=3\n"
                     "[Save_3]\nIndex=-1\nName=Empty slot\n"
                     "[Save_4]\nIndex=-2\nName=Below -1\n"
                     "[Save_5]\nIndex=99\nName=No base\nFrame_Rate=12.5\n"
                     "[Save_6]\nIndex=1\n"
                     "[Save_21]\nIndex=1\nName=Beyond twenty\n");
    auto s = load();
    EXPECT_EQ(s.BuiltInHigh, 7);
    // 8 built-ins plus Save_1, Save_5 and Save_6 make 11.
    ASSERT_EQ(s.Formats.size(), 11u);
    const TFormat& mine = s.Formats[8];
    EXPECT_EQ(mine.Name, "Mine");
    EXPECT_EQ(mine.Extension, ".mp4");  // from built-in profile 2
    EXPECT_EQ(mine.SizeList, "320*240,640*480");
    // Id is not a key of the section; it comes out as 3 for base index 2.
    EXPECT_EQ(mine.Id, 3);
    EXPECT_EQ(mine.categoryid, 4);
    EXPECT_EQ(mine.Width, 400);
    EXPECT_EQ(mine.Height, 300);
    EXPECT_EQ(mine.Video_Bitrate, 900000);
    // The comma in "29,97" is read as a decimal point.
    EXPECT_DOUBLE_EQ(mine.Frame_Rate, 29.97);
    EXPECT_EQ(mine.Sample_Rate, 22050);
    // A negative Audio_Bitrate is kept as written.
    EXPECT_EQ(mine.Audio_Bitrate, -96000);
    EXPECT_EQ(mine.Channels, 1);
    EXPECT_EQ(mine.Interpolation, 5);
    EXPECT_EQ(mine.ResizeStyle, 6);
    EXPECT_EQ(mine.Zoom, 7);
    EXPECT_EQ(mine.AudioEncoder, "mp3");
    EXPECT_EQ(mine.VideoEncoder, "xvid");
    EXPECT_EQ(mine.Norm, 1);
    EXPECT_EQ(mine.Formate, 3);

    const TFormat& noBase = s.Formats[9];
    EXPECT_EQ(noBase.Name, "No base");
    // Index=99 names no built-in, so fields that come from a base stay empty and Width keeps its
    // default -1, while the section's own Frame_Rate, written with a point, is used.
    EXPECT_EQ(noBase.Extension, "");
    EXPECT_EQ(noBase.SizeList, "");
    EXPECT_DOUBLE_EQ(noBase.Frame_Rate, 12.5);
    EXPECT_EQ(noBase.Width, -1);

    const TFormat& bare = s.Formats[10];  // only "Index": every other key takes its default
    EXPECT_EQ(bare.Name, "");
    // Extension is not a key of the section, so even here it comes from base profile 1.
    EXPECT_EQ(bare.Extension, ".mp4");
    // categoryid -1 keeps this profile out of ProfilesOfCategory(4) below.
    EXPECT_EQ(bare.categoryid, -1);
    EXPECT_EQ(bare.Width, -1);
    EXPECT_EQ(bare.Video_Bitrate, -1);
    EXPECT_DOUBLE_EQ(bare.Frame_Rate, -1.0);
    EXPECT_EQ(bare.Norm, -1);
    EXPECT_EQ(bare.AudioEncoder, "");

    // One entry per loaded section in section order, pairing the Save_N number with the table
    // index: Save_1 to 8, Save_5 to 9, Save_6 to 10.
    const auto sections = s.UserSections();
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].section, 1);
    EXPECT_EQ(sections[0].profile, 8);
    EXPECT_EQ(sections[1].section, 5);
    EXPECT_EQ(sections[2].section, 6);
    EXPECT_EQ(names(s, s.ProfilesOfCategory(4)), std::vector<std::string>{"Mine"});
}

TEST_F(ProfileStoreTest, RecentListForTheMenuSkipsEmptyAndUnknownEntries)
{
    // Only 3, 1 and the last 3 name existing profiles: -1 is an empty slot, 999 and -7 are out of
    // range, and "one" is not a number; Recent_8 and Recent_9 are absent.
    ASSERT_TRUE(setup().WriteEntries({{"ProFiles", "Recent_1", "3"},
                                      {"ProFiles", "Recent_2", "-1"},
                                      {"ProFiles", "Recent_3", "999"},
                                      {"ProFiles", "Recent_4", "1"},
                                      {"ProFiles", "Recent_5", "one"},
                                      {"ProFiles", "Recent_6", "-7"},
                                      {"ProFiles", "Recent_7", "9"},  // a user section that is empty
                                      {"ProFiles", "Recent_10", "3"}}));
    // Duplicates and the order of the keys are kept.
    EXPECT_EQ(load().RecentProfiles(), (std::vector<int32_t>{3, 1, 3}));
}

TEST_F(ProfileStoreTest, ChoosingTheCurrentProfileLeavesSetupIniAlone)
{
    // Profile 4 is both the Default and Recent_1 before loading.
    ASSERT_TRUE(setup().WriteInteger("ProFiles", "Default", 4));
    setRecent({4, 2});
    // The bytes of Setup.ini are compared afterwards, to prove that none of the three calls wrote
    // to it.
    const std::string before = ztest::readFile(files.setupIni);
    auto s = load();
    // Choosing 4 again changes nothing; 8 is past the eight built-ins and -1 names none, so both
    // are refused without moving CurrentProfile.
    EXPECT_EQ(s.RecordRecentProfile(4), ProfileStore::RecentResult::Unchanged);
    EXPECT_EQ(s.RecordRecentProfile(8), ProfileStore::RecentResult::Unchanged);  // no such profile
    EXPECT_EQ(s.RecordRecentProfile(-1), ProfileStore::RecentResult::Unchanged);
    EXPECT_EQ(ztest::readFile(files.setupIni), before);
    EXPECT_EQ(s.CurrentProfile, 4);
}

TEST_F(ProfileStoreTest, ChoosingAProfileAlreadyInTheListLeavesAnEmptySlot)
{
    // Slots 1..4 hold 1, 2, 7, 4, and slots 5..10 are absent.
    setRecent({1, 2, 7, 4});
    auto s = load();
    EXPECT_EQ(s.RecordRecentProfile(7), ProfileStore::RecentResult::Recorded);
    EXPECT_EQ(s.CurrentProfile, 7);
    EXPECT_EQ(setup().ReadInteger("ProFiles", "Default", -99), 7);
    // Every slot shifts down one and 7 goes in front, and the old 7, now in slot 4, becomes -1:
    // {1,2,7,4} becomes {7,1,2,-1,4}. Slots past the list are written as -1.
    EXPECT_EQ(recentKeys(), (std::vector<int>{7, 1, 2, -1, 4, -1, -1, -1, -1, -1}));
    // The menu list skips the -1 slot.
    EXPECT_EQ(s.RecentProfiles(), (std::vector<int32_t>{7, 1, 2, 4}));
}

TEST_F(ProfileStoreTest, TheOldestRecentEntryFallsOff)
{
    // All ten slots are written: slot 8 is empty, and 1 and 2 each appear twice.
    setRecent({0, 1, 2, 3, 4, 5, 6, -1, 1, 2});
    ASSERT_TRUE(setup().WriteInteger("ProFiles", "Default", 0));
    auto s = load();
    EXPECT_EQ(s.RecordRecentProfile(7), ProfileStore::RecentResult::Recorded);
    // 7 is not in the list, so everything shifts down and the tenth entry, a 2, is dropped.
    EXPECT_EQ(recentKeys(), (std::vector<int>{7, 0, 1, 2, 3, 4, 5, 6, -1, 1}));
    EXPECT_EQ(s.RecordRecentProfile(1), ProfileStore::RecentResult::Recorded);
    // 1 goes in front and the tenth entry, also a 1, falls off; the other old 1, shifted into slot
    // 4, becomes -1.
    EXPECT_EQ(recentKeys(), (std::vector<int>{1, 7, 0, -1, 2, 3, 4, 5, 6, -1}));
}

TEST_F(ProfileStoreTest, SetupIniThatCannotBeWrittenIsReported)
{
    // Setup.ini lies in a folder that does not exist, so it cannot be created.
    ProfileStore s({files.formatDat, files.userIni, dir.filePath("no/such/Setup.ini").toStdString()});
    ASSERT_TRUE(s.LoadProfiles());
    EXPECT_EQ(s.RecordRecentProfile(2), ProfileStore::RecentResult::NotWritten);
    // The choice still takes effect in memory, although it was not saved.
    EXPECT_EQ(s.CurrentProfile, 2);
}

TEST_F(ProfileStoreTest, SaveAsWritesSaveOneAndAppendsTheProfile)
{
    auto s = load();
    // Starts from built-in 2, then changes values the saved section must carry.
    TTree t = taskOf(s, 2);
    t.Frame_Rate = 29.97;
    t.Video_Bitrate = 5000000000;  // written as its low 32 bits
    t.AudioEncoder = "Default";
    // The '&' in the name is stored and read back as it is.
    const auto saved = s.SaveUserProfile(t, "Mine & yours");
    ASSERT_EQ(saved.result, ProfileStore::SaveResult::Saved);
    // The new profile is appended right after the eight built-ins.
    EXPECT_EQ(saved.index, 8);
    const TFormat& f = s.Formats.at(8);
    EXPECT_EQ(f.Name, "Mine & yours");
    EXPECT_EQ(f.categoryid, 4);
    EXPECT_EQ(f.Extension, ".mp4");
    // In memory the full 64-bit value is kept.
    EXPECT_EQ(f.Video_Bitrate, 5000000000);
    // Index records the base, built-in 2, not the new index 8.
    EXPECT_EQ(user().ReadInteger("Save_1", "Index", -9), 2);
    EXPECT_EQ(user().ReadString("Save_1", "Name", ""), "Mine & yours");
    EXPECT_EQ(user().ReadInteger("Save_1", "categoryid", -9), 4);
    // Frame_Rate is written as short text with a point.
    EXPECT_EQ(user().ReadString("Save_1", "Frame_Rate", ""), "29.97");
    // 5000000000 − 4294967296 = 705032704, the low 32 bits.
    EXPECT_EQ(user().ReadInteger("Save_1", "Video_Bitrate", -9), 705032704);
    EXPECT_EQ(user().ReadString("Save_1", "AudioEncoder", ""), "Default");

    // A second save becomes Save_1 and moves the first one to Save_2.
    const auto again = s.SaveUserProfile(t, "Second");
    ASSERT_EQ(again.result, ProfileStore::SaveResult::Saved);
    EXPECT_EQ(user().ReadString("Save_1", "Frame_Rate", ""), "29.97");
    EXPECT_EQ(user().ReadString("Save_2", "Frame_Rate", ""), "29.97");
    EXPECT_EQ(user().ReadString("Save_2", "Name", ""), "Mine & yours");
    // UserSections lists the newest first, so Save_1 gives "Second" and Save_2 gives "Mine &
    // yours".
    EXPECT_EQ(names(s, {s.UserSections()[0].profile, s.UserSections()[1].profile}),
              (std::vector<std::string>{"Second", "Mine & yours"}));
}

TEST_F(ProfileStoreTest, AUserProfileSavedAgainKeepsItsBuiltInBase)
{
    auto s = load();
    TTree t = taskOf(s, 1);
    const auto first = s.SaveUserProfile(t, "User");
    ASSERT_EQ(first.result, ProfileStore::SaveResult::Saved);
    // This task carries the user profile at index 8 as its profile.
    TTree u = taskOf(s, first.index);
    const auto again = s.SaveUserProfile(u, "Of a user profile");
    ASSERT_EQ(again.result, ProfileStore::SaveResult::Saved);
    // Save_1 now holds the second save, and its Index is still built-in 1, not the user profile 8
    // the task came from.
    EXPECT_EQ(user().ReadInteger("Save_1", "Index", -1), 1);
    // The new profile takes its base fields from built-in 1.
    EXPECT_EQ(s.Formats[static_cast<size_t>(again.index)].Extension, s.Formats[1].Extension);
    TTree none;
    none.ProfileIndex = -1;
    // A task with no profile gives NoProfile and adds nothing, so the table stays at 8 + 2.
    EXPECT_EQ(s.SaveUserProfile(none, "No profile").result, ProfileStore::SaveResult::NoProfile);
    EXPECT_EQ(s.Formats.size(), 10u);
}

TEST_F(ProfileStoreTest, AnUnwritableUserIniChangesNothing)
{
    // User.ini lies in a folder that does not exist.
    ProfileStore s({files.formatDat, dir.filePath("no/such/User.ini").toStdString(), files.setupIni});
    ASSERT_TRUE(s.LoadProfiles());
    TTree t = taskOf(s, 1);
    EXPECT_EQ(s.SaveUserProfile(t, "Lost").result, ProfileStore::SaveResult::NotWritten);
    // Nothing is appended when the write fails, so the table and the section list stay as loaded.
    EXPECT_EQ(s.Formats.size(), 8u);
    EXPECT_TRUE(s.UserSections().empty());
}

TEST_F(ProfileStoreTest, TwentyOneSavesKeepTwentySectionsAndAllProfilesOfTheRun)
{
    auto s = load();
    TTree t = taskOf(s, 0);
    // Each save of the same task adds a new profile, U1 through U21.
    for (int i = 1; i <= 21; ++i)
        ASSERT_EQ(s.SaveUserProfile(t, "U" + std::to_string(i)).result,
                  ProfileStore::SaveResult::Saved);
    // All 21 stay in the table for this run.
    EXPECT_EQ(s.Formats.size(), 8u + 21u);
    EXPECT_EQ(s.Formats[8].Name, "U1");  // pushed out of User.ini, still in this run's table
    const std::string ini = ztest::readFile(files.userIni);
    size_t sections = 0;
    // Counts the section headers in the raw file text.
    for (auto at = ini.find("[Save_"); at != std::string::npos; at = ini.find("[Save_", at + 1))
        ++sections;
    // Only twenty sections are kept: Save_1 is the newest (U21), and U1, the oldest, is gone from
    // the file.
    EXPECT_EQ(sections, 20u);
    EXPECT_EQ(user().ReadString("Save_1", "Name", ""), "U21");
    EXPECT_EQ(user().ReadString("Save_20", "Name", ""), "U2");
    const auto entries = s.UserSections();
    ASSERT_EQ(entries.size(), 20u);
    EXPECT_EQ(s.Formats[entries.front().profile].Name, "U21");
    EXPECT_EQ(s.Formats[entries.back().profile].Name, "U2");

    // A restart reads only the twenty sections, Save_1 first, so U21 now sits at index 8.
    auto restarted = load();
    EXPECT_EQ(restarted.Formats.size(), 8u + 20u);
    EXPECT_EQ(restarted.Formats[8].Name, "U21");
}

// The Default and the recent list keep naming the same user profiles across restarts, although
// a run appends its new profiles behind the ones it loaded (newest first).
TEST_F(ProfileStoreTest, ReferencesToUserProfilesSurviveRestarts)
{
    {
        // First run: saves A, B and C at indexes 8, 9 and 10, then chooses A, P5, B and C in that
        // order.
        auto s = load();
        TTree t = taskOf(s, 0);
        int32_t a = s.SaveUserProfile(t, "A").index;
        int32_t b = s.SaveUserProfile(t, "B").index;
        int32_t c = s.SaveUserProfile(t, "C").index;
        EXPECT_EQ(s.RecordRecentProfile(a), ProfileStore::RecentResult::Recorded);
        EXPECT_EQ(s.RecordRecentProfile(5), ProfileStore::RecentResult::Recorded);
        EXPECT_EQ(s.RecordRecentProfile(b), ProfileStore::RecentResult::Recorded);
        EXPECT_EQ(s.RecordRecentProfile(c), ProfileStore::RecentResult::Recorded);
        EXPECT_EQ(names(s, s.RecentProfiles()), (std::vector<std::string>{"C", "B", "P5", "A"}));
        EXPECT_EQ(s.Formats[s.CurrentProfile].Name, "C");
    }
    {
        // After the restart Save_1..Save_3 hold C, B and A, so the indexes are reversed (C at 8, A
        // at 10), yet Default and the recent list still name the same profiles.
        auto s = load();
        EXPECT_EQ(s.Formats[s.CurrentProfile].Name, "C");
        EXPECT_EQ(s.CurrentProfileName, "C");
        EXPECT_EQ(names(s, s.RecentProfiles()), (std::vector<std::string>{"C", "B", "P5", "A"}));
        // In this run: choose B, then save D; the references follow their sections.
        int32_t b = -1;
        // B is found by name because its index changed with the restart.
        for (const auto& e : s.UserSections())
            if (s.Formats[e.profile].Name == "B")
                b = e.profile;
        EXPECT_EQ(s.RecordRecentProfile(b), ProfileStore::RecentResult::Recorded);
        TTree t = taskOf(s, 1);
        // D becomes Save_1 and moves C, B and A down one section. The recent list, which is B, C,
        // P5, A after choosing B, must still read the same.
        int32_t d = s.SaveUserProfile(t, "D").index;
        EXPECT_EQ(names(s, s.RecentProfiles()), (std::vector<std::string>{"B", "C", "P5", "A"}));
        EXPECT_EQ(s.RecordRecentProfile(d), ProfileStore::RecentResult::Recorded);
        EXPECT_EQ(names(s, s.RecentProfiles()), (std::vector<std::string>{"D", "B", "C", "P5", "A"}));
    }
    {
        // Third run: category 4 lists in section order, newest save first.
        auto s = load();
        EXPECT_EQ(s.Formats[s.CurrentProfile].Name, "D");
        EXPECT_EQ(names(s, s.RecentProfiles()), (std::vector<std::string>{"D", "B", "C", "P5", "A"}));
        EXPECT_EQ(names(s, s.ProfilesOfCategory(4)), (std::vector<std::string>{"D", "C", "B", "A"}));
    }
}

TEST_F(ProfileStoreTest, ADefaultPushedOutOfUserIniFallsBackToItsBase)
{
    auto s = load();
    // Based on built-in 6, so the fallback to the base can be seen.
    TTree t = taskOf(s, 6);
    const int32_t first = s.SaveUserProfile(t, "Oldest").index;
    ASSERT_EQ(s.RecordRecentProfile(first), ProfileStore::RecentResult::Recorded);
    TTree other = taskOf(s, 0);
    // Twenty more saves push "Oldest" out of the twenty sections User.ini keeps.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(s.SaveUserProfile(other, "N" + std::to_string(i)).result,
                  ProfileStore::SaveResult::Saved);
    EXPECT_EQ(s.CurrentProfile, first);  // still usable in this run
    // Setup.ini already names the base: Default is rewritten to 6, and the recent slot that held
    // the pushed-out profile is emptied to -1.
    EXPECT_EQ(setup().ReadInteger("ProFiles", "Default", -99), 6);
    EXPECT_EQ(setup().ReadInteger("ProFiles", "Recent_1", -99), -1);
    auto restarted = load();
    // After a restart the store starts on built-in 6, and the recent list has nothing left to
    // show.
    EXPECT_EQ(restarted.CurrentProfile, 6);
    EXPECT_TRUE(restarted.RecentProfiles().empty());
}

}  // namespace
