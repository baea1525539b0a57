/*
 * Tests the uninstaller in three layers. UninstallList turns a header-checked text file into
 * entries. Remover deletes those entries only inside the program folder and collects one failure
 * string for each thing that stays. TForm1 drives both through injected Dialogs callbacks. Scratch
 * builds a temporary program folder next to an "outside" folder, and the tests check that the
 * outside folder survives every list. Most window tests call Timer1Timer directly to perform the
 * removal. The last test instead runs the Qt event loop until the program ends on its own.
 */
#include "Remover.h"
#include "UninstallList.h"
#include "support/DesktopHandlerFake.h"
#include "support/Fixtures.h"
#include "ui/Form_Uninstall.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

// gtest uses this to print a QString in a failed assertion, showing it as quoted UTF-8 text.
void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
using UninstallList::Entry;
using UninstallList::Kind;

namespace {

// ---------------------------------------------------------------- the list

TEST(UninstallList, MarkersCountOnlyAtTheStartOfALine)
{
    // Only a line that begins exactly with <SDIR> or <DIR> becomes a folder entry. A marker after
    // other text or after a space leaves the whole line as a file name. Blank lines and a bare
    // <SDIR> produce no entry, a CRLF ending is stripped, and a last line without a newline is
    // kept.
    const auto entries = UninstallList::Parse(
        "Crelvin Uninstall\r\n"
        "Zandoval\r\n"
        "\n"
        "<SDIR>LibAV/extra\n"
        "<DIR>data\n"
        "name<DIR>../../etc\n"
        " <SDIR>x\n"
        "<SDIR>\n"
        "last");
    ASSERT_TRUE(entries.has_value());
    // The expected entries, in list order.
    const std::vector<std::pair<Kind, std::string>> want = {
        {Kind::File, "Zandoval"},        {Kind::SubDir, "LibAV/extra"}, {Kind::Dir, "data"},
        {Kind::File, "name<DIR>../../etc"}, {Kind::File, " <SDIR>x"},  {Kind::File, "last"}};
    ASSERT_EQ(entries->size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        // Streaming the index names the entry that differs.
        EXPECT_EQ((*entries)[i].kind, want[i].first) << i;
        EXPECT_EQ((*entries)[i].path, want[i].second) << i;
    }
}

TEST(UninstallList, OnlyTheExactHeaderIsAccepted)
{
    // Parse returns an optional: it is set for a list and empty for a rejected file. A header with
    // nothing after it is a valid, empty list.
    EXPECT_TRUE(UninstallList::Parse("Crelvin Uninstall"));
    EXPECT_TRUE(UninstallList::Parse("Crelvin Uninstall\n")->empty());
    // Wrong case, a leading space, an empty file and a missing header each make Parse reject the
    // file.
    for (const char* bad : {"", "\n", "crelvin uninstall\nZandoval\n", " Crelvin Uninstall\n", "Zandoval\n"})
        EXPECT_FALSE(UninstallList::Parse(bad)) << bad;
    EXPECT_FALSE(UninstallList::Load("/nonexistent/Uninstall.txt"));
}

TEST(UninstallList, OnlyTheOwnNameAsksFirst)
{
    // Only the exact name "Uninstall" asks first. An extension, a different case, a suffix or a
    // temporary name all skip the question.
    EXPECT_TRUE(UninstallList::AsksQuestion("Uninstall"));
    for (const char* other : {"Uninstall.exe", "uninstall", "Uninstall-copy", "tmp123"})
        EXPECT_FALSE(UninstallList::AsksQuestion(other)) << other;
}

// ---------------------------------------------------------------- a scratch installation

// scratch/prog is the program folder; scratch/outside stands for everything else on the disk.
struct Scratch {
    // Declared first because the members below are initialised from its path, in declaration
    // order.
    QTemporaryDir tmp;
    fs::path base = fs::path(tmp.path().toStdString());
    fs::path prog = base / "prog";
    fs::path outside = base / "outside";

    // Puts three files inside the program folder and two outside it, each containing "x".
    Scratch()
    {
        fs::create_directories(prog / "LibAV");
        fs::create_directories(prog / "data" / "sub");
        fs::create_directories(outside / "dir");
        for (const fs::path& f : {prog / "Zandoval", prog / "LibAV" / "engine.so", prog / "data" / "sub" / "x.dat",
                                  outside / "keep.txt", outside / "dir" / "keep.txt"})
            ztest::writeFile(f.string(), "x");
    }
    // Prepends the header, so callers pass only the entry lines.
    void list(const std::string& lines) const
    {
        ztest::writeFile((prog / "Uninstall.txt").string(), "Crelvin Uninstall\n" + lines);
    }
    // Writes the list, loads it back from disk, removes each entry in list order, then calls
    // Finish and returns the failure lines. value() throws if the list did not parse.
    std::vector<std::string> run(const std::string& lines) const
    {
        list(lines);
        Remover r(prog);
        const auto entries = UninstallList::Load((prog / "Uninstall.txt").string());
        for (const Entry& e : entries.value())
            r.Remove(e);
        r.Finish();
        return r.Failures();
    }
    // The outside files and the scratch base itself must all still exist.
    void expectOutsideIntact() const
    {
        EXPECT_TRUE(fs::exists(outside / "keep.txt"));
        EXPECT_TRUE(fs::exists(outside / "dir" / "keep.txt"));
        EXPECT_TRUE(fs::exists(base));
    }
};

// Matches by substring, so a test can check only the tail of a message, such as "data: folder not
// empty", whatever path comes before it.
bool mentions(const std::vector<std::string>& failures, const std::string& what)
{
    for (const std::string& f : failures)
        if (f.find(what) != std::string::npos)
            return true;
    return false;
}

TEST(Remover, RemovesAWholeInstallAndTheFolderLastButClimbsNoHigher)
{
    Scratch s;
    fs::remove_all(s.outside);  // scratch/ would now be empty once prog goes: it must stay
    // The program file is listed twice and the list names itself. The second removal finds nothing
    // and is no failure. The <SDIR> entries remove the emptied folders and climb through empty
    // parents up to the program folder, but no higher.
    const auto failures = s.run(
        "Zandoval\nLibAV/engine.so\ndata/sub/x.dat\nZandoval\nUninstall.txt\n"
        "<SDIR>data/sub\n<SDIR>LibAV\n");
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_FALSE(fs::exists(s.prog));
    EXPECT_TRUE(fs::exists(s.base));
}

TEST(Remover, FoldersThatStillHoldFilesStayAndAreReported)
{
    Scratch s;
    // A folder that still holds a file stays, whether it is named with <DIR> or <SDIR>. Each one
    // is reported under its own path.
    const auto failures = s.run("<DIR>data\n<SDIR>data/sub\n");
    EXPECT_TRUE(fs::exists(s.prog / "data" / "sub" / "x.dat"));
    EXPECT_TRUE(mentions(failures, "data: folder not empty"));
    EXPECT_TRUE(mentions(failures, "data/sub: folder not empty"));

    // Once the file is gone the climb removes sub and data and stops at the program folder,
    // which still holds files: a parent, so no failure. Named itself, the folder that stays is
    // reported.
    EXPECT_TRUE(s.run("data/sub/x.dat\n<SDIR>data/sub\n").empty());
    EXPECT_FALSE(fs::exists(s.prog / "data"));
    EXPECT_TRUE(fs::exists(s.prog / "Zandoval"));
    // "." names the program folder itself. It still holds files, so it yields exactly one failure,
    // reported under the folder's name.
    const auto named = s.run("<SDIR>.\n");
    ASSERT_EQ(named.size(), 1u);
    EXPECT_TRUE(mentions(named, "prog: folder not empty"));
}

TEST(Remover, HostileListsDeleteNothingOutsideTheProgramFolder)
{
    Scratch s;
    // One link to a folder outside and one link to a file outside, both placed inside the program
    // folder.
    fs::create_directory_symlink(s.outside, s.prog / "link");
    fs::create_symlink(s.outside / "keep.txt", s.prog / "filelink");
    const std::string out = s.outside.string();
    const auto failures = s.run(
        out + "/keep.txt\n"                 // absolute path elsewhere
        "../outside/keep.txt\n"             // climbing out
        "LibAV/../../outside/dir/keep.txt\n"
        "link/keep.txt\n"                   // through a link to a folder outside
        "link/dir/keep.txt\n"
        "<DIR>link/dir\n"
        "<SDIR>link/dir\n"
        "<DIR>" + out + "\n"
        "<SDIR>..\n"
        "<DIR>/\n"
        "keep<DIR>../outside/dir\n"         // a marker in the middle is part of a file name
        "filelink\n"                        // a link inside: the link goes, not its target
        "Zandoval\n");
    s.expectOutsideIntact();
    EXPECT_FALSE(fs::exists(s.prog / "Zandoval"));
    // The folder link stays because paths through it are refused, never followed.
    EXPECT_FALSE(fs::is_symlink(s.prog / "filelink"));
    EXPECT_TRUE(fs::is_symlink(s.prog / "link"));
    // Messages quote the path as written in the list. So the absolute entry ends in
    // "/outside/keep.txt" and the LibAV/.. entry ends in "/dir/keep.txt".
    for (const char* refused : {"/outside/keep.txt: outside", "../outside/keep.txt: outside",
                                "/dir/keep.txt: outside", "link/keep.txt: outside", "link/dir/keep.txt: outside"})
        EXPECT_TRUE(mentions(failures, refused)) << refused;
    EXPECT_TRUE(mentions(failures, "link/dir: outside"));
    EXPECT_TRUE(mentions(failures, "..: outside"));
    EXPECT_TRUE(mentions(failures, "/: outside"));
}

// A folder of the program folder swapped for a link to the outside after the list was checked:
// the removal walks from the program folder's handle, finds a link where the folder was and
// stops; nothing outside goes. The swap happens between the two steps, as it would in a race.
TEST(Remover, ALinkPlantedWhereAFolderWasLeavesTheOutsideUntouched)
{
    Scratch s;
    fs::create_directories(s.outside / "sub");
    ztest::writeFile((s.outside / "sub" / "x.dat").string(), "keep");
    // Later lookups are made relative to this opened handle, not by path name.
    const fs::path root = fs::canonical(s.prog);
    const PathInside::Fd rootFd = PathInside::OpenFolder(root);
    ASSERT_TRUE(rootFd);
    // Checked: data/sub lies inside. Then swapped.
    ASSERT_TRUE(PathInside::Within(root, fs::canonical(s.prog / "data" / "sub")));
    fs::remove_all(s.prog / "data");
    fs::create_directory_symlink(s.outside, s.prog / "data");
    // After the swap, opening either the nested folder or the link itself below the handle fails.
    // errno must be ELOOP or ENOTDIR, which are the codes accepted for a link met where a folder
    // was expected.
    for (const fs::path& folder : {fs::path("data/sub"), fs::path("data")}) {
        const PathInside::Fd at = PathInside::OpenFolderBelow(rootFd.get(), folder);
        EXPECT_FALSE(at) << folder;
        EXPECT_TRUE(errno == ELOOP || errno == ENOTDIR) << folder << ": " << std::strerror(errno);
    }
    // ".." steps are refused even when the target exists.
    EXPECT_FALSE(PathInside::OpenFolderBelow(rootFd.get(), "LibAV/../../outside"));
    EXPECT_TRUE(fs::exists(s.outside / "sub" / "x.dat"));

    // Through the remover, with a swap timed by another thread against each check: whatever
    // the timing, nothing outside is removed.
    std::atomic<bool> stop{false};
    // Cycles the data folder through every state: gone, replaced by a link to outside, gone again,
    // rebuilt as real folders. The error_code overloads keep a failed step from throwing inside
    // the thread, where an uncaught exception would call std::terminate.
    std::thread swapper([&] {
        while (!stop) {
            std::error_code ec;
            fs::remove_all(s.prog / "data", ec);  // a link goes as a link
            fs::create_directory_symlink(s.outside, s.prog / "data", ec);
            fs::remove(s.prog / "data", ec);
            fs::create_directories(s.prog / "data" / "sub", ec);
        }
    });
    // Many short removals raise the chance that a swap lands between a check and the delete that
    // follows it.
    for (int i = 0; i < 300; ++i) {
        Remover r(s.prog);
        r.Remove({Kind::File, "data/sub/x.dat"});
        r.Remove({Kind::SubDir, "data/sub"});
    }
    // The thread stops before anything is checked, and the atomic flag makes the stop visible to
    // it.
    stop = true;
    swapper.join();
    s.expectOutsideIntact();
    EXPECT_EQ(ztest::readFile((s.outside / "sub" / "x.dat").string()), "keep");
    EXPECT_TRUE(fs::exists(s.outside / "sub"));
}

// A FIFO (or a device) as the list is not read: it would wait for a writer for ever.
TEST(UninstallList, OnlyARegularFileIsRead)
{
    QTemporaryDir dir;
    const std::string fifo = dir.filePath("Uninstall.txt").toStdString();
    // Creates a FIFO with mode 0600 in place of the list.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(UninstallList::Load(fifo), std::nullopt);
    // A character device is refused as well.
    EXPECT_EQ(UninstallList::Load("/dev/zero"), std::nullopt);
    // The same directory with a regular file loads normally.
    ztest::writeFile(dir.filePath("list").toStdString(), "Crelvin Uninstall\nZandoval\n");
    ASSERT_TRUE(UninstallList::Load(dir.filePath("list").toStdString()).has_value());
}

TEST(Remover, WhatIsAlreadyGoneIsNoFailureButAFolderNamedAsAFileIs)
{
    Scratch s;
    // engine.so is listed twice, and missing/file and the missing folder do not exist, yet none of
    // these fail. Only "data", a folder listed as a file, gives a failure.
    const auto failures = s.run("LibAV/engine.so\nLibAV/engine.so\nmissing/file\n<DIR>missing\ndata\n");
    EXPECT_FALSE(fs::exists(s.prog / "LibAV" / "engine.so"));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_TRUE(mentions(failures, "data: is a folder"));
}

// ---------------------------------------------------------------- the window

struct Seen {
    // Counts the questions asked and keeps every text handed to the other dialogs.
    int asked = 0;
    QStringList errors, reports, pages;
};

// Each callback records into seen. ask also checks how the question opens, then returns the fixed
// answer.
uninstaller::Dialogs recording(Seen& seen, bool answer)
{
    uninstaller::Dialogs d;
    d.ask = [&seen, answer](const QString& text) {
        ++seen.asked;
        EXPECT_TRUE(text.startsWith("Are you sure you want to completely remove Zandoval"));
        return answer;
    };
    d.error = [&seen](const QString& t) { seen.errors << t; };
    d.report = [&seen](const QString& t) { seen.reports << t; };
    d.openPage = [&seen](const QString& t) { seen.pages << t; };
    return d;
}

// Creates the desktop entry and its icons under dataHome. Exec holds the canonical program path.
// The window tests show that an entry pointing at another folder is left in place.
void writeDesktopEntry(const fs::path& dataHome, const fs::path& programDir)
{
    fs::create_directories(DesktopEntryPath(dataHome).parent_path());
    for (const fs::path& icon : DesktopIconPaths(dataHome)) {
        fs::create_directories(icon.parent_path());
        ztest::writeFile(icon.string(), "png");
    }
    ztest::writeFile(DesktopEntryPath(dataHome).string(),
                     "[Desktop Entry]\nType=Application\nName=Zandoval\nExec=" +
                         fs::canonical(programDir).string() + "/Zandoval %F\n");
}

TEST(UninstallWindow, UnderItsOwnNameItAsksAndNoTouchesNothing)
{
    Scratch s;
    s.list("Zandoval\n");
    Seen seen;
    // Started under its own name, the window asks during construction. Here the answer is no.
    uninstaller::TForm1 form((s.prog / "Uninstall").string(), (s.base / "share").string(), recording(seen, false));
    EXPECT_EQ(seen.asked, 1);
    // After a refused question, Timer1Timer must remove nothing and report nothing.
    EXPECT_TRUE(form.Abort());
    form.Timer1Timer();
    EXPECT_TRUE(fs::exists(s.prog / "Zandoval"));
    EXPECT_TRUE(seen.reports.isEmpty());
}

TEST(UninstallWindow, ARenamedCopySkipsTheQuestionAndRemovesTheListAndTheDesktopEntry)
{
    // The own name asks once and a renamed copy never asks. Both then remove the same things.
    for (const char* name : {"Uninstall", "Uninstall-copy"}) {
        SCOPED_TRACE(name);
        Scratch s;
        const fs::path share = s.base / "share";
        writeDesktopEntry(share, s.prog);
        s.list("Zandoval\nLibAV/engine.so\n<SDIR>LibAV\n");
        Seen seen;
        uninstaller::TForm1 form((s.prog / name).string(), share.string(), recording(seen, true));
        EXPECT_EQ(seen.asked, std::string(name) == "Uninstall" ? 1 : 0);
        ASSERT_FALSE(form.Abort());
        form.show();
        form.Timer1Timer();
        EXPECT_FALSE(fs::exists(s.prog / "Zandoval"));
        EXPECT_FALSE(fs::exists(s.prog / "LibAV"));
        EXPECT_FALSE(fs::exists(DesktopEntryPath(share)));
        for (const fs::path& icon : DesktopIconPaths(share))
            EXPECT_FALSE(fs::exists(icon));
        EXPECT_EQ(seen.reports, QStringList{"Zandoval was successfully removed from your computer."});
        EXPECT_EQ(seen.pages, QStringList{uninstaller::kProductPage});
        // The bar ends at 3, the number of entries in this list.
        EXPECT_EQ(form.ProgressBar1->value(), 3);
    }
}

TEST(UninstallWindow, RemovingTheWholeFolderAlsoRemovesItsDesktopEntry)
{
    Scratch s;
    const fs::path share = s.base / "share";
    writeDesktopEntry(share, s.prog);
    // The list also names itself, so once the folders are emptied the climb removes the whole
    // program folder, along with the desktop entry pointing at it.
    s.list("Zandoval\nLibAV/engine.so\ndata/sub/x.dat\nUninstall.txt\n<SDIR>data/sub\n<SDIR>LibAV\n");
    Seen seen;
    // A name other than "Uninstall", so no question is asked.
    uninstaller::TForm1 form((s.prog / "tmp-uninstall").string(), share.string(), recording(seen, true));
    form.show();
    form.Timer1Timer();
    EXPECT_FALSE(fs::exists(s.prog));
    EXPECT_FALSE(fs::exists(DesktopEntryPath(share)));
    for (const fs::path& icon : DesktopIconPaths(share))
        EXPECT_FALSE(fs::exists(icon));
    EXPECT_EQ(seen.reports, QStringList{"Zandoval was successfully removed from your computer."});
}

TEST(UninstallWindow, OnlyTheHeaderStillReportsAndLeavesAnotherInstallsEntry)
{
    Scratch s;
    const fs::path share = s.base / "share";
    writeDesktopEntry(share, s.outside);  // the entry of an install elsewhere
    // Header only: there is nothing to remove, yet the success message and the page still come.
    // The entry belonging to the other install is left.
    s.list("");
    Seen seen;
    uninstaller::TForm1 form((s.prog / "tmp-uninstall").string(), share.string(), recording(seen, true));
    form.show();
    form.Timer1Timer();
    EXPECT_EQ(seen.reports, QStringList{"Zandoval was successfully removed from your computer."});
    EXPECT_EQ(seen.pages.size(), 1);
    EXPECT_TRUE(fs::exists(DesktopEntryPath(share)));
    EXPECT_TRUE(fs::exists(s.prog / "Zandoval"));
}

TEST(UninstallWindow, AnUnusableListEndsWithAnErrorAndTouchesNothing)
{
    // Three unusable lists: no file at all, a wrong header, and a FIFO.
    for (const char* list : {"", "wrong header\nZandoval\n", "FIFO"}) {
        SCOPED_TRACE(list);
        Scratch s;
        if (std::string(list) == "FIFO") {
            ASSERT_EQ(::mkfifo((s.prog / "Uninstall.txt").c_str(), 0600), 0);
        } else if (*list) {
            ztest::writeFile((s.prog / "Uninstall.txt").string(), list);
        }
        Seen seen;
        uninstaller::TForm1 form((s.prog / "copy").string(), (s.base / "share").string(), recording(seen, true));
        // The error is shown once, during construction, and Abort then holds.
        EXPECT_TRUE(form.Abort());
        EXPECT_EQ(seen.errors, QStringList{"Uninstall error!"});
        form.Timer1Timer();
        EXPECT_TRUE(fs::exists(s.prog / "Zandoval"));
        EXPECT_TRUE(seen.reports.isEmpty());
    }
}

TEST(UninstallWindow, TheFinalMessageListsWhatStayed)
{
    Scratch s;
    // One entry lies outside the program folder and one folder still holds a file, so two failures
    // are expected.
    s.list("Zandoval\n" + s.outside.string() + "/keep.txt\n<DIR>data\n");
    Seen seen;
    uninstaller::TForm1 form((s.prog / "copy").string(), (s.base / "share").string(), recording(seen, true));
    form.show();
    form.Timer1Timer();
    s.expectOutsideIntact();
    ASSERT_EQ(seen.reports.size(), 1);
    const QString& text = seen.reports.front();
    EXPECT_TRUE(text.startsWith("Zandoval was removed from your computer, but these could not be removed:"));
    EXPECT_TRUE(text.contains("keep.txt: outside the program folder"));
    EXPECT_TRUE(text.contains("data: folder not empty"));
    EXPECT_EQ(form.Failures().size(), 2u);

    // With 20 failures the message lists 15 and ends by counting the other 5.
    std::vector<std::string> many(20, "f: why");
    EXPECT_TRUE(uninstaller::FinalMessage(many).endsWith("... and 5 more."));
}

TEST(UninstallWindow, WhenOnlyTheUsersOwnFilesRemainItSaysTheyWereKeptAndWhere)
{
    Scratch s;
    ztest::writeFile((s.prog / "Setup.ini").string(), "[Setup]\n");
    ztest::writeFile((s.prog / "User.ini").string(), "");
    ztest::writeFile((s.prog / "Tasks.json").string(), "{}");
    ztest::writeFile((s.prog / "Tasks.json.broken").string(), "{");
    fs::create_directories(s.prog / "Output");
    ztest::writeFile((s.prog / "Output" / "film.mp4").string(), "mine");
    // The user's settings, task files and Output are not listed. <DIR> leaves Output in place
    // because it is not empty, and "." then fails on the remaining files.
    s.list("Zandoval\nLibAV/engine.so\ndata/sub/x.dat\nUninstall.txt\n<DIR>data/sub\n<DIR>data\n<DIR>LibAV\n"
           "<DIR>Output\n<SDIR>.\n");
    Seen seen;
    uninstaller::TForm1 form((s.prog / "Uninstall").string(), (s.base / "share").string(), recording(seen, true));
    form.show();
    form.Timer1Timer();
    EXPECT_TRUE(fs::exists(s.prog / "Output" / "film.mp4"));
    EXPECT_TRUE(fs::exists(s.prog / "Tasks.json"));
    EXPECT_FALSE(fs::exists(s.prog / "LibAV"));
    ASSERT_EQ(seen.reports.size(), 1);
    // The message names each user file left in the folder, marking folders with a trailing slash,
    // and says no failure.
    EXPECT_EQ(seen.reports.front().toStdString(),
              "Zandoval was removed from your computer. Your own files were kept in " + s.prog.string() +
                  ": Output/, Setup.ini, Tasks.json, Tasks.json.broken, User.ini.");

    // Something else that stays is still reported, and the user's files are still named.
    Scratch t;
    ztest::writeFile((t.prog / "Setup.ini").string(), "[Setup]\n");
    // The entry outside the program folder is refused. LibAV and data are not listed, so the
    // folder stays and is reported too.
    t.list("Zandoval\n" + t.outside.string() + "/keep.txt\nUninstall.txt\n<SDIR>.\n");
    Seen seen2;
    uninstaller::TForm1 form2((t.prog / "Uninstall").string(), (t.base / "share").string(), recording(seen2, true));
    form2.show();
    form2.Timer1Timer();
    ASSERT_EQ(seen2.reports.size(), 1);
    const QString text = seen2.reports.front();
    EXPECT_TRUE(text.startsWith("Zandoval was removed from your computer, but these could not be removed:"));
    EXPECT_TRUE(text.contains("keep.txt: outside the program folder"));
    EXPECT_TRUE(text.contains(": folder not empty")) << "LibAV and data stay, so the folder does";
}

// ---------------------------------------------------------------- the build's own list

TEST(UninstallWindow, TheBuildsListRemovesACopyOfTheProgramFolderCompletely)
{
    // Loads the list shipped with the built program.
    const fs::path built(ztest::programDir());
    const auto entries = UninstallList::Load((built / "Uninstall.txt").string());
    ASSERT_TRUE(entries.has_value());
    bool listsProgram = false;
    for (const Entry& e : *entries) {
        // Every entry must be relative to the program folder.
        EXPECT_FALSE(fs::path(e.path).is_absolute()) << e.path;
        listsProgram |= e.kind == Kind::File && e.path == "Zandoval";
    }
    EXPECT_TRUE(listsProgram);

    // A copy of the program folder as an install, with a user's settings and converted file.
    QTemporaryDir tmp;
    const fs::path prog = fs::path(tmp.path().toStdString()) / "Zandoval";
    // copy_symlinks copies links as links instead of copying what they point to.
    fs::copy(built, prog, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    // Folders that hold user data are emptied, so the copy starts as a fresh install.
    for (const char* user : {"Output", "Snapshot", "Merge", "Update"})
        if (fs::exists(prog / user)) {
            fs::remove_all(prog / user);
            fs::create_directory(prog / user);
        }
    fs::create_directories(prog / "Output");
    // Leftover user files from the build folder are removed. Only film.mp4 is then added as the
    // user's own.
    for (const char* user : {"Setup.ini", "User.ini", "Update.dat", "Upgrade.log", "Tasks.json", "Tasks.json.broken", "Watched.json"})
        fs::remove(prog / user);
    ztest::writeFile((prog / "Output" / "film.mp4").string(), "mine");

    Seen seen;
    uninstaller::TForm1 form((prog / "Uninstall").string(), (tmp.path().toStdString() + "/share"),
                             recording(seen, true));
    form.show();
    form.Timer1Timer();
    // Only the user's converted file (and the folders holding it) stays.
    EXPECT_TRUE(fs::exists(prog / "Output" / "film.mp4"));
    // Gathers every path that remains, relative to the copy, so the exact leftovers can be
    // compared.
    std::vector<std::string> left;
    for (auto it = fs::recursive_directory_iterator(prog); it != fs::recursive_directory_iterator(); ++it)
        left.push_back(fs::relative(it->path(), prog).string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Output", "Output/film.mp4"}));
    ASSERT_FALSE(form.Failures().empty());
    // The last failure names the program folder, which stays because Output does.
    EXPECT_NE(form.Failures().back().find("Zandoval: folder not empty"), std::string::npos);
}

// The product page opens as the program's links do. Where the desktop has no handler, or it
// fails after the window has closed, the uninstaller stays until the user has seen the box with
// the address and closed it.
TEST(UninstallWindow, WithoutAHandlerTheProductPageIsGivenToCopyBeforeTheProgramEnds)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString log = bin.filePath("args");
    struct Case {
        const char* what;
        QString path;
    };
    QDir().mkpath(bin.path() + "/failing");
    // The handler in "failing" logs its argument to the log file. That argument is read back after
    // both cases.
    ztest::fakeHandler(bin.path() + "/failing", log, 4);
    // The first PATH offers no handler at all. The second puts the failing handler ahead of the
    // system folders.
    for (const Case& c : {Case{"no handler", bin.path()}, Case{"a failing handler", bin.path() + "/failing:/bin:/usr/bin"}}) {
        SCOPED_TRACE(c.what);
        Scratch s;
        s.list("Zandoval\n");
        Seen seen;
        uninstaller::Dialogs dialogs = recording(seen, true);
        dialogs.openPage = nullptr;  // the real opener
        uninstaller::TForm1 form((s.prog / "Uninstall-copy").string(), (s.base / "share").string(), dialogs);
        // The search path for a handler is set to c.path for this case.
        ztest::OnlyPath path(c.path);

        // As the program runs: its window shown, the application's loop running until the
        // program ends. The box is looked at as soon as it shows, then closed as the user would.
        QString offered;
        // Polls every 10 ms, reads the address from the box once, then closes it as a user would.
        QTimer look;
        look.setInterval(10);
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (QDialog* box = ztest::noHandlerBox(); box && offered.isEmpty()) {
                offered = box->findChild<QLineEdit*>("NoDesktopHandlerAddress")->text();
                box->close();
            }
        });
        look.start();
        // Only a guard against a program that never ends.
        QTimer guard;
        guard.setSingleShot(true);
        // exit(1) makes exec return 1, so a program that never ends fails the check instead of
        // hanging.
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(60000);
        // No direct Timer1Timer call here: showing the window and running the loop must carry the
        // removal through to the end.
        form.show();
        // exec returns 0 only when the program ends by itself.
        EXPECT_EQ(QApplication::exec(), 0) << "the program did not end";
        EXPECT_FALSE(fs::exists(s.prog / "Zandoval"));
        EXPECT_EQ(seen.reports.size(), 1);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(offered, uninstaller::kProductPage) << "the box with the page was shown before the end";
    }
    // The failing handler was really run, and with the product page as its argument.
    EXPECT_EQ(ztest::handlerArgument(log), uninstaller::kProductPage);
}

}  // namespace
