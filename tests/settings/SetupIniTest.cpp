/*
 * Checks the settings file reader and writer against a real Setup.ini in a temporary settings
 * folder. Before each test the fixture points ProgramFolder at two fresh temporary folders, and it
 * clears them after. This lets defaults built from those folders be compared exactly, and no test
 * sees another test's file. The tests cover defaults when the file is absent, the exact line each
 * setter leaves in its section, and fallbacks for malformed values. They also cover clamping the
 * simultaneous-conversion count to the processor cores, rereading the file on every call, and how
 * the preference record maps file keys to its fields.
 */
#include "platform/ProgramFolder.h"
#include "settings/PreferenceValues.h"
#include "settings/SetupIni.h"
#include "support/Fixtures.h"

#include <QTemporaryDir>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct SetupIniTest : ::testing::Test {
    QTemporaryDir prog;
    QTemporaryDir settings;
    std::string progDir, setDir;

    void SetUp() override
    {
        // The trailing slash lets expected paths be built by plain concatenation, as in setDir +
        // "Output".
        progDir = prog.path().toStdString() + "/";
        setDir = settings.path().toStdString() + "/";
        ProgramFolder::setForTesting(progDir, setDir);
    }
    // Clearing the folders keeps later tests from resolving paths into directories that are
    // deleted along with the fixture.
    void TearDown() override { ProgramFolder::setForTesting("", ""); }
    // The file every SetupIni call is expected to read and write; the first test checks that Path
    // agrees with it.
    std::string ini() const { return setDir + "Setup.ini"; }
};

TEST_F(SetupIniTest, MissingFileGivesEveryDefault)
{
    EXPECT_EQ(SetupIni::Path(), ini());
    EXPECT_EQ(SetupIni::OutputDir(), setDir + "Output");
    EXPECT_EQ(SetupIni::Snapshot(), setDir + "Snapshot");
    EXPECT_EQ(SetupIni::SoundFile(), progDir + "Complete.wav");
    EXPECT_EQ(SetupIni::SnapshotCount(), 0);
    EXPECT_EQ(SetupIni::SnapshotFormat(), 0);
    EXPECT_EQ(SetupIni::ThreadMode(), 3);
    EXPECT_TRUE(SetupIni::Sound());
    EXPECT_TRUE(SetupIni::ClipMode());
    EXPECT_TRUE(SetupIni::Update());
    EXPECT_EQ(SetupIni::Autoupdate(), 1);
    EXPECT_EQ(SetupIni::Date(), "2010-02-02");
    EXPECT_EQ(SetupIni::DateCount(), 0);
    EXPECT_EQ(SetupIni::DefaultProfile(), 0);
    // All ten recent-profile slots, numbered from 1, read as -1 when nothing is stored.
    for (int n = 1; n <= 10; ++n)
        EXPECT_EQ(SetupIni::Recent(n), -1) << n;
    EXPECT_EQ(SetupIni::LastClickRoot(), "");
    EXPECT_EQ(SetupIni::LastClickSubitem(), -1);
    EXPECT_EQ(SetupIni::Simultaneous(), 1);
    EXPECT_FALSE(std::filesystem::exists(ini())) << "reading must not create the file";
}

// Each key: how to write a non-default value, the line it leaves in the file, and reading it back.
struct KeyCase {
    // Section name, without brackets, under which line must appear.
    const char* section;
    const char* line;
    // Stores the non-default value and returns the setter's success.
    std::function<bool()> write;
    // Reads the key back through its getter and compares it with the value written.
    std::function<bool()> readsBack;
};

TEST_F(SetupIniTest, EveryKeyRoundTripsThroughTheFile)
{
    // The cases run in order against one file, so each write must keep the keys left by earlier
    // cases; the RecentList check at the end depends on that.
    const std::vector<KeyCase> cases = {
        {"Setup", "OutputDir=/media/out dir", [] { return SetupIni::SetOutputDir("/media/out dir"); },
         [] { return SetupIni::OutputDir() == "/media/out dir"; }},
        {"Setup", "Snapshot=/pics", [] { return SetupIni::SetSnapshot("/pics"); },
         [] { return SetupIni::Snapshot() == "/pics"; }},
        {"Setup", "SoundFile=/s/ding.wav", [] { return SetupIni::SetSoundFile("/s/ding.wav"); },
         [] { return SetupIni::SoundFile() == "/s/ding.wav"; }},
        {"Setup", "Snapshot_count=41", [] { return SetupIni::SetSnapshotCount(41); },
         [] { return SetupIni::SnapshotCount() == 41; }},
        {"Setup", "Snapshot_format=5", [] { return SetupIni::SetSnapshotFormat(5); },
         [] { return SetupIni::SnapshotFormat() == 5; }},
        {"Setup", "ThreadMode=0", [] { return SetupIni::SetThreadMode(0); },
         [] { return SetupIni::ThreadMode() == 0; }},
        {"Setup", "Sound=0", [] { return SetupIni::SetSound(false); }, [] { return !SetupIni::Sound(); }},
        {"Setup", "ClipMode=0", [] { return SetupIni::SetClipMode(false); }, [] { return !SetupIni::ClipMode(); }},
        {"Setup", "Update=0", [] { return SetupIni::SetUpdate(false); }, [] { return !SetupIni::Update(); }},
        {"Setup", "Autoupdate=2", [] { return SetupIni::SetAutoupdate(2); },
         [] { return SetupIni::Autoupdate() == 2; }},
        {"Setup", "Date=2024-03-01", [] { return SetupIni::SetDate("2024-03-01"); },
         [] { return SetupIni::Date() == "2024-03-01"; }},
        {"Setup", "Date_count=6", [] { return SetupIni::SetDateCount(6); }, [] { return SetupIni::DateCount() == 6; }},
        {"ProFiles", "Default=17", [] { return SetupIni::SetDefaultProfile(17); },
         [] { return SetupIni::DefaultProfile() == 17; }},
        {"ProFiles", "Recent_1=4", [] { return SetupIni::SetRecent(1, 4); }, [] { return SetupIni::Recent(1) == 4; }},
        {"ProFiles", "Recent_10=9", [] { return SetupIni::SetRecent(10, 9); }, [] { return SetupIni::Recent(10) == 9; }},
        {"LastClick", "Root=R3", [] { return SetupIni::SetLastClickRoot("R3"); },
         [] { return SetupIni::LastClickRoot() == "R3"; }},
        {"LastClick", "Subitem=2", [] { return SetupIni::SetLastClickSubitem(2); },
         [] { return SetupIni::LastClickSubitem() == 2; }},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(c.write());
        EXPECT_TRUE(c.readsBack());
        const std::string text = ztest::readFile(ini());
        const auto sec = text.find(std::string("[") + c.section + "]");
        ASSERT_NE(sec, std::string::npos);
        // A line counts only when it follows its own header and comes before the next '['; e.g.
        // Recent_1=4 must sit after [ProFiles] and ahead of a later [LastClick], and the trailing
        // newline stops it matching a longer value such as Recent_1=45.
        const auto nextSec = text.find('[', sec + 1);
        const auto at = text.find(std::string(c.line) + "\n", sec);
        EXPECT_TRUE(at != std::string::npos && (nextSec == std::string::npos || at < nextSec)) << text;
    }
    // Writing "Recent_1" left "Recent_2".."Recent_9" empty.
    const auto list = SetupIni::RecentList();
    // RecentList is zero-based: index 0 is Recent_1 and index 9 is Recent_10.
    EXPECT_EQ(list[0], 4);
    EXPECT_EQ(list[1], -1);
    EXPECT_EQ(list[9], 9);
}

TEST_F(SetupIniTest, BadValuesReadAsDefaults)
{
    // Every value here is malformed or out of range for its key, except Recent_3=12.
    ztest::writeFile(ini(),
                     "[Setup]\nThreadMode=9\nSnapshot_format=-1\nAutoupdate=3\nSnapshot_count=many\n"
                     "Sound=yes\nOutputDir=\nSnapshot=  \nDate_count=1e3\n"
                     "[ProFiles]\nDefault=x\nRecent_2=-7\nRecent_3=12\n[LastClick]\nSubitem=\n");
    // ThreadMode 9, Snapshot_format -1 and Autoupdate 3 lie outside what the reader accepts, so
    // each falls back to its default.
    EXPECT_EQ(SetupIni::ThreadMode(), 3);
    EXPECT_EQ(SetupIni::SnapshotFormat(), 0);
    EXPECT_EQ(SetupIni::Autoupdate(), 1);
    EXPECT_EQ(SetupIni::SnapshotCount(), 0);
    EXPECT_TRUE(SetupIni::Sound());
    // An empty or all-blank folder value is treated as unset and gives the default folder under
    // the settings directory.
    EXPECT_EQ(SetupIni::OutputDir(), setDir + "Output");
    EXPECT_EQ(SetupIni::Snapshot(), setDir + "Snapshot");
    // "1e3" is not taken as an integer, so Date_count stays 0.
    EXPECT_EQ(SetupIni::DateCount(), 0);
    EXPECT_EQ(SetupIni::DefaultProfile(), 0);
    // A negative slot value reads as empty (-1), while 12 is kept as written.
    EXPECT_EQ(SetupIni::Recent(2), -1);
    EXPECT_EQ(SetupIni::Recent(3), 12);
    EXPECT_EQ(SetupIni::LastClickSubitem(), -1);
    // Slot numbers outside 1..10 read as -1, and writing one fails without touching the file.
    EXPECT_EQ(SetupIni::Recent(0), -1);
    EXPECT_EQ(SetupIni::Recent(11), -1);
    EXPECT_FALSE(SetupIni::SetRecent(11, 3));
    EXPECT_EQ(ztest::readFile(ini()).find("Recent_11"), std::string::npos);
}

// How many conversions run at once: 1 up to one per processor core. A value that is no number
// gives 1, one outside is held to the nearest end; the other keys of the file read as they are.
TEST_F(SetupIniTest, SimultaneousConversionsAreHeldToTheProcessorCores)
{
    // The upper bound the reader clamps to; it is at least 1 on any machine the test runs on.
    const int32_t cores = SetupIni::SimultaneousMax();
    ASSERT_GE(cores, 1);
    const std::string others = "[Setup]\nThreadMode=2\nSnapshot_format=4\n";
    // For example, with 8 cores "9" reads 8 and "0" reads 1; the "999" case assumes the machine
    // has fewer cores than that.
    const struct {
        std::string value;
        int32_t reads;
    } cases[] = {
        {"abc", 1}, {"", 1}, {"2x", 1}, {"0", 1}, {"-3", 1}, {"999", cores},
        {"1", 1}, {std::to_string(cores), cores}, {std::to_string(cores + 1), cores},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("Simultaneous=" + c.value);
        // Simultaneous sits between other keys so that a bad value there can be shown not to
        // disturb its neighbours.
        const std::string text = others + "Simultaneous=" + c.value + "\nSound=0\n";
        ztest::writeFile(ini(), text);
        EXPECT_EQ(SetupIni::Simultaneous(), c.reads);
        // The preference record must apply the same clamping as the direct getter.
        EXPECT_EQ(ReadPreferenceValues().Simultaneous, c.reads);
        EXPECT_EQ(SetupIni::ThreadMode(), 2);
        EXPECT_EQ(SetupIni::SnapshotFormat(), 4);
        EXPECT_FALSE(SetupIni::Sound());
        EXPECT_EQ(ztest::readFile(ini()), text) << "reading changes nothing";
    }
    // Writing it keeps the other keys.
    ASSERT_TRUE(SetupIni::SetSimultaneous(cores));
    EXPECT_EQ(SetupIni::Simultaneous(), cores);
    EXPECT_EQ(SetupIni::ThreadMode(), 2);
    EXPECT_EQ(SetupIni::SnapshotFormat(), 4);
    EXPECT_FALSE(SetupIni::Sound());
}

TEST_F(SetupIniTest, EveryReadSeesTheFileAsItIsNow)
{
    // The 5 from the rewritten file must win over the 1 just set, so nothing read earlier may be
    // cached between calls.
    ASSERT_TRUE(SetupIni::SetThreadMode(1));
    EXPECT_EQ(SetupIni::ThreadMode(), 1);
    ztest::writeFile(ini(), "[Setup]\nThreadMode=5\n");
    EXPECT_EQ(SetupIni::ThreadMode(), 5);
}

TEST_F(SetupIniTest, PreferenceValuesComeFromTheFileAndDefaultsFromTheFolders)
{
    // With no file, ReadPreferenceValues must equal these defaults, which are built from the same
    // folders as SetupIni's own defaults.
    const TPreferenceValues d = DefaultPreferenceValues();
    EXPECT_EQ(d.AfterDone, 0);
    EXPECT_EQ(d.ThreadPriority, 3);
    EXPECT_EQ(d.SnapshotFolder, setDir + "Snapshot");
    EXPECT_EQ(d.SnapshotFormat, 0);
    EXPECT_EQ(d.SoundFile, progDir + "Complete.wav");
    EXPECT_TRUE(d.SoundOn && d.Accuracy && d.AutoUpdate);
    EXPECT_EQ(d.UpdateInterval, 1);
    EXPECT_EQ(d.Simultaneous, 1);
    EXPECT_EQ(ReadPreferenceValues(), d);

    // The file keys map to record fields as ThreadMode to ThreadPriority, ClipMode to Accuracy,
    // Update to AutoUpdate and Autoupdate to UpdateInterval; AfterDone has no key and stays 0.
    ztest::writeFile(ini(), "[Setup]\nThreadMode=4\nSnapshot=/x\nSnapshot_format=3\nSoundFile=/y.wav\n"
                            "Sound=0\nClipMode=0\nUpdate=0\nAutoupdate=2\n");
    const TPreferenceValues v = ReadPreferenceValues();
    EXPECT_EQ(v, (TPreferenceValues{0, 4, "/x", 3, "/y.wav", false, false, false, 2}));
}

}  // namespace
