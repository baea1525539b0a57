/*
 * Tests the updater's two steps and the program that runs them. ReadPlan reads an Update.dat text
 * (the program name, then one staged path per line) against a program folder and its staging
 * folder, and returns either items with their targets or an error with no items. Install moves the
 * items into place and puts every file back on any failure. The Install fixture builds a scratch
 * program folder with an old program, an old library and an outside file that must never change,
 * and the process tests run the built updater on such a folder.
 */
#include "Upgrade.h"
#include "support/Fixtures.h"

#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

// scratch/prog is the program folder with its staging folder prog/Update; scratch/outside is
// the rest of the disk.
struct Install {
    // Must stay before the paths, which are initialized from it in declaration order.
    QTemporaryDir tmp;
    fs::path base = fs::path(tmp.path().toStdString());
    fs::path prog = base / "prog";
    fs::path staging = prog / "Update";
    fs::path outside = base / "outside";

    Install()
    {
        fs::create_directories(prog / "LibAV");
        fs::create_directories(staging);
        fs::create_directories(outside);
        put(prog / "Zandoval", "old program");
        // Owner read, write and execute, so the tests can see the execute bit survive an install
        // and a rollback.
        fs::permissions(prog / "Zandoval", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
        put(prog / "LibAV" / "engine.so", "old engine");
        put(outside / "victim", "keep");
    }
    static void put(const fs::path& p, const std::string& text)
    {
        fs::create_directories(p.parent_path());
        ztest::writeFile(p.string(), text);
    }
    fs::path stage(const std::string& relative, const std::string& text) const
    {
        put(staging / relative, text);
        return staging / relative;
    }
    // Builds the same text the program writes into Update.dat. Paths are written as given, so
    // tests can pass relative or hostile ones.
    Upgrade::Plan plan(const std::vector<fs::path>& files, const std::string& program = "Zandoval") const
    {
        std::string dat = program + "\n";
        for (const fs::path& f : files)
            dat += f.string() + "\n";
        return Upgrade::ReadPlan(dat, prog, staging);
    }
    std::string read(const fs::path& p) const { return ztest::readFile(p.string()); }
    // Counts every path under the program folder containing ".upgrade-"; the tests expect 0 after
    // both a finished install and a rollback.
    size_t backups() const
    {
        size_t n = 0;
        for (const auto& e : fs::recursive_directory_iterator(prog))
            n += e.path().string().find(".upgrade-") != std::string::npos;
        return n;
    }
};

// Each case must give an error and no items, so one bad line refuses the whole list. The cases
// cover paths leaving staging or passing through links, staged links, targets through links,
// targets that are folders or inside staging, duplicates, a missing file and bad program names. A
// plain staged file maps to the same place under the canonical program folder.
TEST(Upgrade, RefusesListsThatReachOutside)
{
    Install in;
    const fs::path good = in.stage("Zandoval", "new");
    fs::create_directory_symlink(in.outside, in.prog / "escape");
    fs::create_directory_symlink(in.outside, in.staging / "linked");
    fs::create_symlink(in.outside / "victim", in.staging / "filelink");
    // Staged at escape/victim, so its target passes through the link prog/escape to the outside
    // victim.
    const fs::path viaLink = in.stage("escape/victim", "new");  // target prog/escape/victim
    fs::create_directories(in.staging / "LibAV");
    const fs::path folderTarget = in.staging / "LibAV";
    // Its target would be prog/Update/x, inside the staging folder itself.
    const fs::path intoStaging = in.stage("Update/x", "new");
    struct Case {
        const char* what;
        std::vector<fs::path> files;
        std::string program = "Zandoval";
    } cases[] = {
        {"a file outside the staging folder", {in.outside / "victim"}},
        {"a relative path", {"Zandoval"}},
        {"a path with ..", {in.staging / ".." / "Zandoval"}},
        {"through a link in the staging folder", {in.staging / "linked" / "victim"}},
        {"a staged link", {in.staging / "filelink"}},
        {"a target through a link in the program folder", {viaLink}},
        {"a target that is a folder", {folderTarget}},
        {"a target in the staging folder", {intoStaging}},
        {"a file listed twice", {good, good}},
        {"a missing file", {in.staging / "missing"}},
        {"a program name with a folder", {good}, "../Zandoval"},
        {"no program name", {good}, ""},
    };
    for (const Case& c : cases) {
        const Upgrade::Plan p = in.plan(c.files, c.program);
        EXPECT_FALSE(p.error.empty()) << c.what;
        EXPECT_TRUE(p.items.empty()) << c.what;
    }
    const Upgrade::Plan ok = in.plan({good});
    EXPECT_TRUE(ok.error.empty()) << ok.error;
    ASSERT_EQ(ok.items.size(), 1u);
    EXPECT_EQ(ok.items[0].target, fs::canonical(in.prog) / "Zandoval");
}

TEST(Upgrade, ReplacesFilesKeepingTheProgramRunnable)
{
    Install in;
    // One file replaces the program, one replaces a library, and one needs folders that do not
    // exist yet.
    const auto plan = in.plan({in.stage("Zandoval", "new program"), in.stage("LibAV/engine.so", "new engine"),
                               in.stage("data/new/extra.dat", "extra")});
    ASSERT_TRUE(plan.error.empty()) << plan.error;
    EXPECT_EQ(Upgrade::Install(plan), "");
    EXPECT_EQ(in.read(in.prog / "Zandoval"), "new program");
    EXPECT_EQ(in.read(in.prog / "LibAV" / "engine.so"), "new engine");
    EXPECT_EQ(in.read(in.prog / "data" / "new" / "extra.dat"), "extra");
    EXPECT_TRUE((fs::status(in.prog / "Zandoval").permissions() & fs::perms::owner_exec) != fs::perms::none);
    EXPECT_EQ(in.backups(), 0u);
}

TEST(Upgrade, ABlockedFilePutsEverythingBack)
{
    Install in;
    // "blocker" is a file, so nothing can be moved to blocker/x: the third step fails after
    // two files are already in place and a folder was made.
    Install::put(in.prog / "blocker", "a file");
    const auto plan = in.plan({in.stage("Zandoval", "new program"), in.stage("fresh/dir/a.dat", "a"),
                               in.stage("LibAV/engine.so", "new engine"), in.stage("blocker/x", "x")});
    ASSERT_TRUE(plan.error.empty()) << plan.error;
    const std::string error = Upgrade::Install(plan);
    EXPECT_NE(error.find("blocker/x"), std::string::npos) << error;
    EXPECT_EQ(in.read(in.prog / "Zandoval"), "old program");
    EXPECT_EQ(in.read(in.prog / "LibAV" / "engine.so"), "old engine");
    EXPECT_TRUE((fs::status(in.prog / "Zandoval").permissions() & fs::perms::owner_exec) != fs::perms::none);
    // Folders the install made are removed again, not only the files placed in them.
    EXPECT_FALSE(fs::exists(in.prog / "fresh"));
    EXPECT_EQ(in.read(in.prog / "blocker"), "a file");
    EXPECT_EQ(in.backups(), 0u);
}

// A staging folder that is a link (to a folder outside holding a file of the same name as a
// program file) is refused as a whole; a staged file's folder swapped for a link after the
// check makes the install fail and put everything back.
TEST(Upgrade, AStagingFolderThatIsALinkIsRefused)
{
    Install in;
    Install::put(in.outside / "Zandoval", "a file from outside");
    // The staging folder itself becomes a link to outside, which ReadPlan must refuse.
    fs::remove_all(in.staging);
    fs::create_directory_symlink(in.outside, in.staging);
    const Upgrade::Plan p = in.plan({in.staging / "Zandoval"});
    EXPECT_NE(p.error.find("is a link"), std::string::npos) << p.error;
    EXPECT_TRUE(p.items.empty());

    // The plan is read while staging is real. The staged file's folder is then swapped for a link
    // to an outside folder holding a file of the same name, so Install must check again when it
    // moves files.
    Install swapped;
    const auto plan = swapped.plan({swapped.stage("LibAV/engine.so", "new engine")});
    ASSERT_TRUE(plan.error.empty()) << plan.error;
    Install::put(swapped.outside / "LibAV" / "engine.so", "outside");
    fs::remove_all(swapped.staging / "LibAV");
    fs::create_directory_symlink(swapped.outside / "LibAV", swapped.staging / "LibAV");
    EXPECT_NE(Upgrade::Install(plan), "");
    EXPECT_EQ(swapped.read(swapped.prog / "LibAV" / "engine.so"), "old engine");
    EXPECT_EQ(swapped.read(swapped.outside / "LibAV" / "engine.so"), "outside");
    EXPECT_EQ(swapped.backups(), 0u);
}

// Polls up to 5 seconds (100 times 50 ms) for a marker file.
bool waitFor(const fs::path& p)
{
    for (int i = 0; i < 100 && !fs::exists(p); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return fs::exists(p);
}

// The real updater program, started as the converter starts it, while the program it replaces
// is still running.
TEST(Upgrade, TheProgramWaitsInstallsCleansUpAndRestarts)
{
    // The same steps run once with a good list and once with a last line pointing outside staging.
    for (const bool hostile : {false, true}) {
        SCOPED_TRACE(hostile ? "hostile list" : "good list");
        Install in;
        fs::copy_file(ZANDOVAL_UPGRADE_PROGRAM, in.prog / "Upgrade");
        fs::remove(in.prog / "Zandoval");
        fs::copy_file(ZANDOVAL_FAKE_PROGRAM, in.prog / "Zandoval");
        const fs::path staged = in.stage("LibAV/engine.so", "new engine");
        ztest::writeFile((in.prog / "Update.dat").string(),
                         "Zandoval\n" + staged.string() + "\n" + (hostile ? (in.outside / "victim").string() + "\n" : ""));

        QProcess running;
        // The program copy is started and keeps running while the updater starts.
        running.start(QString::fromStdString((in.prog / "Zandoval").string()), {"600"});
        ASSERT_TRUE(running.waitForStarted());
        QProcess upgrade;
        upgrade.start(QString::fromStdString((in.prog / "Upgrade").string()), {});
        ASSERT_TRUE(upgrade.waitForFinished(20000));
        // It waited for the running copy to end before touching anything.
        EXPECT_TRUE(fs::exists(in.prog / "ended"));
        running.waitForFinished();

        // A hostile list ends with exit code 1 and installs nothing. In both runs staging and
        // Update.dat are removed and the program is started again.
        EXPECT_EQ(upgrade.exitCode(), hostile ? 1 : 0) << upgrade.readAllStandardError().toStdString();
        EXPECT_EQ(in.read(in.prog / "LibAV" / "engine.so"), hostile ? "old engine" : "new engine");
        EXPECT_EQ(in.read(in.outside / "victim"), "keep");
        EXPECT_FALSE(fs::exists(in.staging));
        EXPECT_FALSE(fs::exists(in.prog / "Update.dat"));
        EXPECT_TRUE(waitFor(in.prog / "restarted"));
    }
}

// A FIFO as Update.dat: the updater says so and ends at once, and installs nothing.
TEST(Upgrade, AFifoListIsRefusedAtOnce)
{
    Install in;
    fs::copy_file(ZANDOVAL_UPGRADE_PROGRAM, in.prog / "Upgrade");
    in.stage("LibAV/engine.so", "new engine");
    // Opening a named pipe for reading blocks until a writer appears, so the updater must see that
    // it is not a regular file and exit 1 at once.
    ASSERT_EQ(::mkfifo((in.prog / "Update.dat").c_str(), 0600), 0);
    QProcess upgrade;
    upgrade.start(QString::fromStdString((in.prog / "Upgrade").string()), {});
    ASSERT_TRUE(upgrade.waitForFinished(20000));
    EXPECT_EQ(upgrade.exitCode(), 1);
    EXPECT_NE(upgrade.readAllStandardError().toStdString().find("Update.dat is not a regular file"), std::string::npos);
    EXPECT_EQ(in.read(in.prog / "LibAV" / "engine.so"), "old engine");
}

}  // namespace
