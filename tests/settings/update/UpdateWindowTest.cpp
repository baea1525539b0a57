/*
 * Runs the real update windows against a local HTTPS server. Each test builds an UpdateProgram,
 * puts an answer text and files on the server, then presses "Update Now" or runs the silent
 * start-up check. It then reads what the user would have met: the recorded message boxes, opened
 * links, the download dialog's visibility and labels, the staging folder, Update.dat, and the
 * Setup.ini date and counter. Hooks take the place of the desktop opener and of the step that
 * starts the updater, and one test then runs the built updater on the staged result.
 */
#include "UpdateServer.h"
#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "platform/open/DesktopHandler.h"
#include "settings/SetupIni.h"
#include "settings/UpdateVerify.h"
#include "settings/ui/Form_Preferences.h"
#include "settings/ui/Form_Update.h"
#include "settings/ui/UpdateCheck.h"
#include "support/DesktopHandlerFake.h"
#include "support/WindowProgram.h"

#include <QDate>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace fs = std::filesystem;

namespace {

// These exact texts are compared word for word with the recorded messages, so they must match the
// program's strings.
const char* const kNoNetwork = "Can not updating, please check your network connection!";
const char* const kNoUpdates = "No updates available now!";
const char* const kUnavailable = "Server is unavailable, please try again later!";
const char* const kDownloadError = "Downloading error! Please try again later.";
const char* const kFinished = "Downloading finished, the software will restart to complete update.";
const char* const kSureToExit = "In updating process, are you sure to exit?";

// One list entry as the server's text spells it: address, folder line, and the SHA-256 of the
// bytes the server will serve, so a matching file passes verification.
std::string entry(const std::string& url, const std::string& folder, const std::string& bytes)
{
    return url + "\n<folder>" + folder + "\n<sha256>" + ztest::Sha256Hex(bytes) + "\n";
}

// The program's windows in a scratch program folder whose Setup.ini points the check at a
// local HTTPS server; the signing key is the test key.
struct UpdateProgram {
    // Declared first, so it is built before Setup.ini needs its host and destroyed after the
    // windows.
    ztest::HttpsServer server;
    // Optional so the destructor can tear the windows down before the hooks they use are put back.
    std::optional<ztest::WindowProgram> program;
    std::vector<QString> opened;
    std::vector<QString> upgrades;
    // The hooks in place before this fixture, restored by the destructor.
    Desktop::OpenHook previousOpen;
    TForm_Update::FinishHook previousFinish;

    explicit UpdateProgram(const std::string& extraSetup = "", int stallSeconds = 2)
    {
        // Makes the signature check trust the test key; the destructor sets it back to empty.
        UpdateVerify::setPublicKeyForTesting(ztest::TestPublicKey());
        // Records each address the program would open instead of opening it, and reports success.
        previousOpen = Desktop::setOpenHook([this](const QUrl& url) {
            opened.push_back(url.toString());
            return true;
        });
        // Records the updater path a finished download would start, without starting it.
        previousFinish = TForm_Update::setFinishHook([this](const QString& upgrade) {
            upgrades.push_back(upgrade);
            return true;
        });
        // Writes Setup.ini into the scratch program folder before the windows read it. It holds
        // the server's host, the test authority's certificate and the stall time in seconds,
        // followed by any extra lines such as schedule settings.
        program.emplace([&](const std::string& dir) {
            ztest::writeFile(dir + "Setup.ini", "[Setup]\nUpdateHost=" + server.Host() + "\nUpdateCAFile=" +
                                                    ztest::TestCaFile() + "\nUpdateStallSeconds=" +
                                                    std::to_string(stallSeconds) + "\n" + extraSetup);
        });
    }
    ~UpdateProgram()
    {
        // The windows go first, so no check or download can reach a hook after it is restored.
        program.reset();
        TForm_Update::setFinishHook(previousFinish);
        Desktop::setOpenHook(previousOpen);
        UpdateVerify::setPublicKeyForTesting("");
    }
    std::string Dir() const { return program->Dir(); }
    std::vector<QString>& warnings() { return program->warnings; }
    // Every check fetches this one path, so replacing it sets the answer for the next check.
    void answer(const std::string& text) const { server.Put("/update/zandoval/up.txt", text); }

    // "Update Now" with the preferences dialog on screen (or, `fromButton` false, the silent
    // check of the start-up schedule); waits until the answer has been dealt with.
    void check(bool fromButton = true)
    {
        // checked is emitted once the answer has been handled, whether or not it offered anything.
        QSignalSpy answered(Form_Update->Check, &TUpdateCheck::checked);
        if (fromButton) {
            Form_Preferences->show();
            Form_Preferences->Button_now->click();
            // The button stays disabled while a check runs and is enabled again once it has
            // answered.
            EXPECT_FALSE(Form_Preferences->Button_now->isEnabled());
        } else {
            Form_Preferences->hide();
            // Calling the handler with the preferences hidden is the start-up path, where answers
            // that offer nothing show no message.
            Form_Update->Check->Button_nowClick();
        }
        EXPECT_TRUE(answered.wait(20000));
        EXPECT_TRUE(Form_Preferences->Button_now->isEnabled());
    }
    // Waits for the download dialog to end what it began.
    bool downloaded()
    {
        QSignalSpy ended(Form_Update, &TForm_Update::downloadEnded);
        // downloadEnded carries success as its first argument; a wait that times out counts as
        // failure.
        return ended.wait(20000) && ended.front().front().toBool();
    }
};

// A version that is not newer shows "No updates" only from the button. An answer without a
// Content-Length shows the network message only from the button. A newer version without
// "<download>" shows nothing, and an unreadable list shows the server message even at start-up.
// The download dialog never opens.
TEST(UpdateCheck, AnswersThatOfferNothing)
{
    UpdateProgram p;
    ASSERT_TRUE(p.program->created);
    struct Case {
        std::string text;  // empty: an answer without a Content-Length, not received
        bool fromButton;
        std::vector<QString> warnings;
    } cases[] = {
        {"2.0\nSame.\n<download>\n", true, {kNoUpdates}},
        {"2.0\nSame.\n<download>\n", false, {}},
        {"1.9\n", true, {kNoUpdates}},
        {"", true, {kNoNetwork}},
        {"", false, {}},
        {"2.5\nComing soon, nothing to fetch yet.\n", true, {}},
        {"2.5\nBroken list.\n<download>\nhttps://h/a\n", true, {kUnavailable}},
        {"2.5\nBroken list.\n<download>\nhttps://h/a\n", false, {kUnavailable}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + (c.fromButton ? " (button)" : " (start-up)"));
        p.warnings().clear();
        // An answer without a Content-Length counts as not received.
        p.answer(c.text.empty() ? "3.0\n" : c.text);
        if (c.text.empty())
            p.server.Shape("/update/zandoval/up.txt", "nolength");
        p.check(c.fromButton);
        // Taken off after every case so the next answer is served normally.
        p.server.Unshape("/update/zandoval/up.txt", "nolength");
        EXPECT_EQ(p.warnings(), c.warnings);
        EXPECT_FALSE(Form_Update->isVisible());
    }
    // Every check asked for the same path, naming the program and its version.
    std::string expected;
    // One request per case, each carrying a user agent with the program's name and version 2.0,
    // which is why answers of 2.0 and 1.9 offer nothing.
    for (size_t i = 0; i < std::size(cases); ++i)
        expected += "/update/zandoval/up.txt Zandoval/2.0\n";
    EXPECT_EQ(p.server.Requests(), expected);
}

// The message is shown without its link line. Confirming it opens the link only when it starts
// with https, so the file: link is shown but never opened.
TEST(UpdateCheck, ALinkIsOpenedOnlyOnOkAndOnlyForTheWeb)
{
    UpdateProgram p;
    for (const char* link : {"https://example.org/zandoval-2.5", "file:///etc/passwd"}) {
        p.opened.clear();
        p.warnings().clear();
        p.answer(std::string("2.5\nVersion 2.5 is out.\n<link>") + link + "\n<download>\n");
        p.check();
        EXPECT_EQ(p.warnings(), std::vector<QString>{"Version 2.5 is out.\n\n"});
        EXPECT_EQ(p.opened, std::string(link).starts_with("https") ? std::vector<QString>{link} : std::vector<QString>{});
    }
    // "Cancel" on the message opens nothing.
    p.opened.clear();
    p.answer("2.5\nVersion 2.5 is out.\n<link>https://example.org/x\n<download>\n");
    // This message hook answers every box with Cancel; the previous hook is put back right after
    // the check.
    const auto previous = SkinMessage::setHook([](SkinMessage::Kind, const QString&) { return false; });
    p.check();
    SkinMessage::setHook(previous);
    EXPECT_TRUE(p.opened.empty());
}

// Where the desktop has no handler for web pages, or it fails, a box gives the address to copy.
TEST(UpdateCheck, ALinkWithoutAHandlerIsGivenToCopy)
{
    UpdateProgram p;
    const Desktop::OpenHook recording = Desktop::setOpenHook({});  // the real opener
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString link = "https://example.org/zandoval-2.5";
    p.answer("2.5\nVersion 2.5 is out.\n<link>" + link.toStdString() + "\n<download>\n");
    {
        ztest::OnlyPath path(bin.path());  // no xdg-open anywhere
        p.check();
        ztest::expectNoHandlerBox(link);
    }
    const QString log = bin.filePath("args");
    // Places a handler in the scratch folder that logs its argument. It is found on PATH and given
    // the link, yet the box still appears.
    ztest::fakeHandler(bin.path(), log, 4);
    {
        ztest::OnlyPath path(bin.path() + ":/bin:/usr/bin");
        p.check();
        ztest::expectNoHandlerBox(link);
        EXPECT_EQ(ztest::handlerArgument(log), link.toStdString());
    }
    Desktop::setOpenHook(recording);
}

// The whole road: "Update Now", the message, the download dialog, the checked files staged,
// Update.dat, and then the real updater installing them and starting the program again.
TEST(UpdateCheck, DownloadsAreStagedVerifiedAndInstalledByTheUpdater)
{
    // One file replaces the program at the top of the program folder, and a 200000-byte file goes
    // to data/new, so the dialog counts two files.
    UpdateProgram p;
    const std::string program = "new program", extra(200000, 'e');
    p.server.Put("/files/Zandoval", program);
    p.server.Put("/files/extra.dat", extra);
    // The second folder line uses backslashes with a leading backslash, which map to data/new.
    p.answer(ztest::Signed("2.5\nVersion 2.5 is ready.\n<download>\n" + entry(p.server.Url("/files/Zandoval"), "", program) +
                           entry(p.server.Url("/files/extra.dat"), "\\data\\new", extra) + "<end>\n"));
    const std::string dir = p.Dir();
    // An old copy that must still be there after the dialog ends, showing that the dialog only
    // stages files.
    ztest::writeFile(dir + "Zandoval", "old program");

    p.check();
    ASSERT_TRUE(Form_Update->isVisible());
    // The counter shows the file being fetched out of the total, starting at the first.
    EXPECT_EQ(Form_Update->Label_count->text(), "[1/2]");
    EXPECT_EQ(Form_Update->Addresses.size(), 2);
    ASSERT_TRUE(p.downloaded());
    EXPECT_EQ(Form_Update->Label_count->text(), "[2/2]");
    EXPECT_EQ(Form_Update->Gauge1->text(), "100 %");
    EXPECT_FALSE(Form_Update->isVisible());
    EXPECT_EQ(p.warnings(), (std::vector<QString>{"Version 2.5 is ready.\n", kFinished}));
    // The finish hook received the updater's path exactly once.
    ASSERT_EQ(p.upgrades, std::vector<QString>{QString::fromStdString(dir + "Upgrade")});
    // Nothing installed yet: the files wait in the staging folder, listed in Update.dat.
    EXPECT_EQ(ztest::readFile(dir + "Zandoval"), "old program");
    const std::string staging = dir + "Update/";
    // Update.dat names the program to restart on its first line, then each staged file's absolute
    // path.
    EXPECT_EQ(ztest::readFile(dir + "Update.dat"),
              "test_update\n" + staging + "Zandoval\n" + staging + "data/new/extra.dat\n");
    // Staging a download counts as a check: the day counter resets to 0 and the date becomes
    // today.
    EXPECT_EQ(SetupIni::DateCount(), 0);
    EXPECT_EQ(SetupIni::Date(), QDate::currentDate().toString("yyyy-MM-dd").toStdString());

    // The updater, as the program would start it (the program here is the test itself, which a
    // stand-in replaces so the restart can be seen).
    fs::copy_file(ZANDOVAL_UPGRADE_PROGRAM, dir + "Upgrade");
    fs::copy_file(ZANDOVAL_FAKE_PROGRAM, dir + "test_update");
    QProcess upgrade;
    upgrade.start(QString::fromStdString(dir + "Upgrade"), {});
    ASSERT_TRUE(upgrade.waitForFinished(20000));
    EXPECT_EQ(upgrade.exitCode(), 0) << upgrade.readAllStandardError().toStdString();
    EXPECT_EQ(ztest::readFile(dir + "Zandoval"), program);
    EXPECT_EQ(ztest::readFile(dir + "data/new/extra.dat"), extra);
    EXPECT_FALSE(fs::exists(staging));
    EXPECT_FALSE(fs::exists(dir + "Update.dat"));
    // Polls up to 100 times every 50 ms, about 5 seconds, for the marker the restarted program
    // leaves.
    for (int i = 0; i < 100 && !fs::exists(dir + "restarted"); ++i)
        QTest::qWait(50);
    EXPECT_TRUE(fs::exists(dir + "restarted"));
}

TEST(UpdateCheck, NothingUnverifiedIsStagedOrOffered)
{
    UpdateProgram p;
    const std::string good = "good bytes";
    p.server.Put("/files/a.dat", good);
    p.server.Put("/files/tampered.dat", "other bytes");
    p.server.Put("/files/nolength.dat", good);
    p.server.Shape("/files/nolength.dat", "nolength");
    const std::string head = "2.5\nNew files.\n<download>\n";
    const std::string ok = entry(p.server.Url("/files/a.dat"), "data", good);
    std::string badSignature = ztest::Signed(head + ok + "<end>\n");
    // Changes three bytes above the signature after signing, so the text no longer matches it.
    badSignature.replace(badSignature.find("New files"), 3, "Bad");

    // "A tampered file" pairs a good file with one whose bytes do not match its hash; even with
    // the good file fetched, nothing may stay staged.
    struct Case {
        const char* what;
        std::string text;
        bool offered;  // the message is shown and the download dialog opens
        QString error;
    } cases[] = {
        {"a tampered file", ztest::Signed(head + ok + entry(p.server.Url("/files/tampered.dat"), "data", good) + "<end>\n"),
         true, kDownloadError},
        {"no length", ztest::Signed(head + ok + entry(p.server.Url("/files/nolength.dat"), "", good)), true, kNoNetwork},
        {"a missing file", ztest::Signed(head + entry(p.server.Url("/files/none.dat"), "", good)), true, kDownloadError},
        {"a changed text", badSignature, false, kDownloadError},
        {"no signature", head + ok + "<end>\n", false, kDownloadError},
        {"a folder with ..", ztest::Signed(head + entry(p.server.Url("/files/a.dat"), "data/../..", good)), false,
         kDownloadError},
        {"an absolute folder", ztest::Signed(head + entry(p.server.Url("/files/a.dat"), "/tmp", good)), false,
         kDownloadError},
        {"an HTTP address", ztest::Signed(head + entry("http://" + p.server.Host() + "/files/a.dat", "", good)), true,
         kDownloadError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p.warnings().clear();
        p.answer(c.text);
        p.check();
        if (c.offered) {
            EXPECT_TRUE(Form_Update->isVisible());
            EXPECT_FALSE(p.downloaded());
            EXPECT_EQ(p.warnings(), (std::vector<QString>{"New files.\n", c.error}));
        } else {
            EXPECT_EQ(p.warnings(), std::vector<QString>{c.error});
        }
        EXPECT_FALSE(Form_Update->isVisible());
        // Neither the staging folder nor the list may remain, whichever step failed.
        EXPECT_FALSE(fs::exists(p.Dir() + "Update"));
        EXPECT_FALSE(fs::exists(p.Dir() + "Update.dat"));
        EXPECT_TRUE(p.upgrades.empty());
    }
}

// With the answer stalled, the click returns at once, and a timer 100 ms later finds the check
// still busy, showing events ran meanwhile. The 2-second stall limit from Setup.ini then ends the
// check with the network message.
TEST(UpdateCheck, AStalledServerNeitherFreezesTheWindowsNorStaysForever)
{
    UpdateProgram p;
    p.server.Shape("/update/zandoval/up.txt", "stall");
    QSignalSpy answered(Form_Update->Check, &TUpdateCheck::checked);
    Form_Preferences->show();
    Form_Preferences->Button_now->click();
    // The button returned at once; the windows keep handling events while the check waits.
    bool ranWhileWaiting = false;
    QTimer::singleShot(100, [&] { ranWhileWaiting = Form_Update->Check->Busy(); });
    ASSERT_TRUE(answered.wait(20000));
    EXPECT_TRUE(ranWhileWaiting);
    EXPECT_EQ(p.warnings(), std::vector<QString>{kNoNetwork});
}

TEST(UpdateCheck, CancellingADownloadAsksAndLeavesNothingStaged)
{
    UpdateProgram p("", 60);  // the stalled download waits for the cancel, not for the time-out
    p.server.Shape("/files/slow.dat", "stall");
    // The stalled file never completes, so only a cancel can end this download.
    p.answer(ztest::Signed("2.5\nNew.\n<download>\n" + entry(p.server.Url("/files/slow.dat"), "", "x")));
    p.check();
    ASSERT_TRUE(Form_Update->isVisible());
    // Wait until the first bytes arrived.
    QTRY_VERIFY_WITH_TIMEOUT(Form_Update->Gauge1->value() > 0, 10000);
    EXPECT_EQ(Form_Update->Gauge1->text(), "1 %");
    std::vector<QString> asked;
    bool answer = false;
    // Records each question and answers with the current value of answer: first No, then Yes.
    const auto previous = SkinMessage::setHook([&](SkinMessage::Kind, const QString& text) {
        asked.push_back(text);
        return answer;
    });
    // Answered No: the question is asked, and the dialog stays with the download going on.
    Form_Update->Button_cancel->click();
    EXPECT_TRUE(Form_Update->isVisible());
    answer = true;
    QSignalSpy ended(Form_Update, &TForm_Update::downloadEnded);
    // Answered Yes: the dialog closes and reports its end exactly once.
    Form_Update->Button_cancel->click();
    EXPECT_FALSE(Form_Update->isVisible());
    EXPECT_EQ(ended.count(), 1);
    SkinMessage::setHook(previous);
    EXPECT_EQ(asked, (std::vector<QString>{kSureToExit, kSureToExit}));
    // Polled, since the staging folder may be removed after the dialog has closed.
    QTRY_VERIFY_WITH_TIMEOUT(!fs::exists(p.Dir() + "Update"), 10000);
    EXPECT_TRUE(p.upgrades.empty());

    // Cancelled again, and at once a new check: the new download is not held up by the old one.
    p.check();
    QTRY_VERIFY_WITH_TIMEOUT(Form_Update->Gauge1->value() > 0, 10000);
    Form_Update->Button_cancel->click();
    p.server.Put("/files/fast.dat", "fast");
    p.answer(ztest::Signed("2.6\nNewer.\n<download>\n" + entry(p.server.Url("/files/fast.dat"), "", "fast")));
    // This check starts while the old stalled download may still be ending, and it must finish and
    // stage fast.dat.
    p.check();
    EXPECT_TRUE(p.downloaded());
    EXPECT_EQ(ztest::readFile(p.Dir() + "Update/fast.dat"), "fast");
    EXPECT_EQ(p.upgrades.size(), 1u);
}

TEST(UpdateCheck, TheStartUpScheduleChecksSilentlyOnTheCountedDay)
{
    // Every day, automatic checks on, last start yesterday: showing the main window checks.
    const std::string yesterday = QDate::currentDate().addDays(-1).toString("yyyy-MM-dd").toStdString();
    // The stored date is yesterday with a counter of 0. Showing the main window then starts a
    // silent check, which must end with no message and leave the counter at 0 and the date at
    // today.
    UpdateProgram p("Autoupdate=0\nUpdate=1\nDate=" + yesterday + "\nDate_count=0\n");
    p.answer("2.0\nSame.\n<download>\n");
    QSignalSpy answered(Form_Update->Check, &TUpdateCheck::checked);
    Form1->show();
    ASSERT_TRUE(answered.wait(20000));
    EXPECT_TRUE(p.warnings().empty());
    EXPECT_EQ(SetupIni::DateCount(), 0);
    EXPECT_EQ(SetupIni::Date(), QDate::currentDate().toString("yyyy-MM-dd").toStdString());
    Form1->hide();
}

}  // namespace
