#include "convert/WatchFolder.h"

#include "support/Fixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Watch::Clock;
using Watch::Readiness;

// When a file counts as complete: bytes, unchanged since the last look for the whole settle
// period, and no writer holding it open.
TEST(WatchFolder, CompletenessRule)
{
    const Watch::FileStamp stamp{1000, 5};
    const Clock::time_point t0{};
    struct Case {
        const char* what;
        Watch::FileStamp now;
        bool seenBefore;
        Watch::FileStamp before;
        Clock::duration unchangedFor;
        bool heldOpen;
        Readiness expected;
    } cases[] = {
        {"first seen", stamp, false, {}, 0s, false, Readiness::Changing},
        {"grew since the last look", stamp, true, {900, 5}, 10s, false, Readiness::Changing},
        {"rewritten to the same size", stamp, true, {1000, 4}, 10s, false, Readiness::Changing},
        {"unchanged, settle not yet over", stamp, true, stamp, 1999ms, false, Readiness::Settling},
        {"unchanged for the settle period", stamp, true, stamp, 2s, false, Readiness::Complete},
        {"unchanged long, still open for writing", stamp, true, stamp, 60s, true, Readiness::HeldOpen},
        {"no bytes yet", {0, 5}, true, {0, 5}, 60s, false, Readiness::Empty},
    };
    for (const Case& c : cases) {
        bool asked = false;
        const Readiness r = Watch::Judge(c.now, c.seenBefore ? &c.before : nullptr, t0, t0 + c.unchangedFor, 2s,
                                         [&] { asked = true; return c.heldOpen; });
        EXPECT_EQ(r, c.expected) << c.what;
        // The walk through /proc is made only for a file that is otherwise complete.
        EXPECT_EQ(asked, c.expected == Readiness::Complete || c.expected == Readiness::HeldOpen) << c.what;
    }
}

// The kernel's account of open files: a descriptor open for writing (or reading and writing)
// holds the file, one open for reading does not, and a closed one no more.
TEST(WatchFolder, HeldOpenForWritingByAnyDescriptor)
{
    QTemporaryDir dir;
    const std::string file = dir.filePath("clip.mp4").toStdString();
    ztest::writeFile(file, "bytes");
    EXPECT_FALSE(Watch::HeldOpenForWriting(file));
    for (const int mode : {O_WRONLY, O_RDWR, O_RDONLY}) {
        const int fd = ::open(file.c_str(), mode | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(Watch::HeldOpenForWriting(file), mode != O_RDONLY) << mode;
        // Under another name (a hard link) it is the same file.
        const std::string link = dir.filePath("link.mp4").toStdString();
        fs::create_hard_link(file, link);
        EXPECT_EQ(Watch::HeldOpenForWriting(link), mode != O_RDONLY) << mode;
        fs::remove(link);
        ::close(fd);
    }
    EXPECT_FALSE(Watch::HeldOpenForWriting(file));
}

namespace {

bool neverHeld(const std::string&) { return false; }
bool alwaysHeld(const std::string&) { return true; }

struct WatchedFolder : ::testing::Test {
    QTemporaryDir dir;
    std::string ledgerPath = dir.filePath("Watched.json").toStdString();
    std::string watched = dir.filePath("in").toStdString();
    Clock::time_point t{};
    void SetUp() override { fs::create_directory(watched); }
    std::string in(const std::string& name) const { return watched + "/" + name; }
    // Two looks a settle period apart: what the second one takes.
    std::vector<std::string> settle(Watch::Folder& folder, bool (*held)(const std::string&) = &neverHeld)
    {
        folder.Look(t, held);
        t += 2s;
        return folder.Look(t, held).ready;
    }
};

using Files = std::vector<std::string>;

}  // namespace

// Each media file is handed out once; hidden names, other extensions, empty files and
// subfolders never are.
TEST_F(WatchedFolder, TakesEachCompleteMediaFileOnce)
{
    Watch::Ledger ledger(ledgerPath);
    Watch::Folder folder(watched, 2s, ledger);
    for (const char* name : {"a.mp4", "B.MKV", ".zandoval.1.1.part", "notes.txt", "noextension"})
        ztest::writeFile(in(name), "media");
    ztest::writeFile(in("empty.mp4"), "");
    fs::create_directory(in("sub.mp4"));

    EXPECT_EQ(folder.Look(t, &neverHeld).ready, Files{}) << "a file just seen is not yet settled";
    t += 1s;
    EXPECT_EQ(folder.Look(t, &neverHeld).ready, Files{});
    t += 1s;
    EXPECT_EQ(folder.Look(t, &neverHeld).ready, (Files{in("B.MKV"), in("a.mp4")}));
    EXPECT_EQ(folder.Taken(), 2u);
    t += 10s;
    EXPECT_EQ(folder.Look(t, &neverHeld).ready, Files{}) << "taken files are not handed out again";
}

// A file held open by its writer waits (told once), however long it stays unchanged; closed, it
// is taken.
TEST_F(WatchedFolder, AWriterHoldingTheFileKeepsItWaiting)
{
    Watch::Ledger ledger(ledgerPath);
    Watch::Folder folder(watched, 2s, ledger);
    ztest::writeFile(in("slow.mp4"), "first part");
    folder.Look(t, &alwaysHeld);
    t += 5s;
    const auto first = folder.Look(t, &alwaysHeld);
    EXPECT_EQ(first.ready, Files{});
    EXPECT_EQ(first.heldOpen, Files{in("slow.mp4")});
    t += 5s;
    EXPECT_EQ(folder.Look(t, &alwaysHeld).heldOpen, Files{}) << "told once";
    t += 1s;
    EXPECT_EQ(folder.Look(t, &neverHeld).ready, Files{in("slow.mp4")});
}

// Outcomes are remembered across a restart: converted and failed files are left alone until
// they change; a released file (its run stopped) is taken again; a converted file's output in
// the watched folder is never taken.
TEST_F(WatchedFolder, TheLedgerRemembersOutcomesAcrossARestart)
{
    for (const char* name : {"done.mp4", "bad.mp4", "stopped.mp4"})
        ztest::writeFile(in(name), name);
    {
        Watch::Ledger ledger(ledgerPath);
        Watch::Folder folder(watched, 2s, ledger);
        ASSERT_EQ(settle(folder).size(), 3u);
        ztest::writeFile(in("done_(new).mp4"), "output");
        folder.Converted(in("done.mp4"), in("done_(new).mp4"));
        folder.Failed(in("bad.mp4"));
        folder.Released(in("stopped.mp4"));
        std::string error;
        ASSERT_TRUE(ledger.Save(error)) << error;
    }
    Watch::Ledger ledger(ledgerPath);
    std::string error;
    ASSERT_TRUE(ledger.Load(error)) << error;
    Watch::Folder folder(watched, 2s, ledger);
    EXPECT_EQ(settle(folder), Files{in("stopped.mp4")});

    // A file replaced under the same name is a new one.
    ztest::writeFile(in("bad.mp4"), "repaired, and longer");
    EXPECT_EQ(settle(folder), Files{in("bad.mp4")});

    // What left the folder is forgotten.
    fs::remove(in("done.mp4"));
    folder.Look(t, &neverHeld);
    Watch::Ledger reread(ledgerPath);
    ASSERT_TRUE(reread.Load(error)) << error;
    EXPECT_EQ(reread.Size(), 2u) << "bad.mp4 (failed before) and the output";
}

// A ledger that cannot be read is reported with its name and the reason, and counts as empty.
TEST_F(WatchedFolder, AnUnreadableLedgerIsReported)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"not JSON", "{\"files\": [", "cannot be read"},
        {"a folder", "", "is not a regular file"},
    };
    for (const Case& c : cases) {
        fs::remove_all(ledgerPath);
        if (c.bytes.empty())
            fs::create_directory(ledgerPath);
        else
            ztest::writeFile(ledgerPath, c.bytes);
        Watch::Ledger ledger(ledgerPath);
        std::string error;
        EXPECT_FALSE(ledger.Load(error)) << c.what;
        EXPECT_EQ(error.rfind(ledgerPath + " " + c.reason, 0), 0u) << c.what << ": " << error;
        EXPECT_EQ(ledger.Size(), 0u) << c.what;
    }
}
