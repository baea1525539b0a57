// Files and folders named on the command line: which arguments are paths, the request a second
// start sends, and the main window adding what it is handed (also while it is busy).
#include "support/WindowProgram.h"

#include "app/CommandLine.h"
#include "app/ui/SingleInstance.h"
#include "app/ui/FileHandOver.h"
#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "tasks/TaskModel.h"

#include <QDialog>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Relative names get the working folder in front, ".." in an absolute path collapses, "-session"
// and the empty argument are dropped, and "-dash.avi" after "--" is kept as a file.
TEST(CommandLine, ArgumentsBecomeAbsolutePaths)
{
    const QStringList got = CommandLine::Paths(
        {"a.mp4", "-session", "/abs/dir/../b c.mkv", "--", "-dash.avi", "sub/Ünïcode \"q\".mkv", ""}, "/work/here");
    EXPECT_EQ(got, (QStringList{"/work/here/a.mp4", "/abs/b c.mkv", "/work/here/-dash.avi",
                                "/work/here/sub/Ünïcode \"q\".mkv"}));
}

TEST(CommandLine, RequestsRoundTripAndBadOnesAreDropped)
{
    const QStringList paths{"/a b/c.mp4", "/x/Ünïcode \"q\" 'r'.mkv", "/folder"};
    const QByteArray request = CommandLine::EncodeRequest(paths);
    bool bad = true;
    // Arriving in pieces: nothing until the last byte.
    for (int cut : {3, 8, static_cast<int>(request.size()) - 1}) {
        // A prefix gives no request yet leaves `bad` false: incomplete is not malformed.
        EXPECT_FALSE(CommandLine::DecodeRequest(request.left(cut), &bad).has_value()) << cut;
        EXPECT_FALSE(bad) << cut;
    }
    const auto whole = CommandLine::DecodeRequest(request, &bad);
    ASSERT_TRUE(whole.has_value());
    EXPECT_TRUE(whole->activate);
    EXPECT_EQ(whole->paths, paths);

    // An empty path list still decodes to a request, with no paths.
    const auto activate = CommandLine::DecodeRequest(CommandLine::EncodeRequest({}), &bad);
    ASSERT_TRUE(activate.has_value());
    EXPECT_TRUE(activate->paths.isEmpty());

    // Each of these must set `bad`: an unknown command, a negative or huge count, stray NUL bytes,
    // a long run without a line end, and bytes past a complete request.
    for (const QByteArray& junk : {QByteArray("hello\n"), QByteArray("open -4\n"), QByteArray("open 3\nab\0x", 11),
                                   QByteArray("open 99999999\n"), QByteArray(100, 'x'), request + "more",
                                   QByteArray("open 2\n\0\0", 9)}) {
        EXPECT_FALSE(CommandLine::DecodeRequest(junk, &bad).has_value());
        EXPECT_TRUE(bad) << junk.left(20).toStdString();
    }
}

TEST(CommandLine, HandedOverFilesAreAddedOnceTheWindowIsFree)
{
    ztest::WindowProgram program;
    ASSERT_TRUE(program.created);
    const std::string clip = ztest::sharedClip("handed.mkv", {});
    // Names with blanks, quotes and letters beyond ASCII, and a folder.
    const std::string folder = program.Dir() + "My \"Clips\" Ünïcode";
    fs::create_directory(folder);
    const std::string odd = program.Dir() + "it's a clip – ñ.mkv";
    fs::copy_file(clip, odd);
    fs::copy_file(clip, folder + "/inner.mkv");
    // Only inner.mkv of the folder is expected below, so the text file beside it must not become a
    // task.
    fs::copy_file(clip, folder + "/ignored.txt");

    Form1->show();
    TFileHandOver handOver(Form1);
    QDialog modal(Form1);
    modal.setModal(true);
    modal.show();  // a modal window is up: the files wait
    handOver.Add({QString::fromStdString(odd), QString::fromStdString(folder)});
    // While the modal dialog is up nothing may be added, and both paths stay pending.
    QTest::qWait(400);
    EXPECT_EQ(Form1->Tasks()->TopLevelCount(), 0);
    EXPECT_EQ(handOver.Pending().size(), 2);
    modal.hide();
    // Once the modal is hidden the hand-over proceeds with no further call; up to 10 seconds are
    // allowed for both tasks.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form1->Tasks()->TopLevelCount() == 2; }, 10000));
    EXPECT_TRUE(handOver.Pending().isEmpty());
    std::vector<std::string> added;
    for (int i = 0; i < Form1->Tasks()->TopLevelCount(); ++i)
        added.push_back(Form1->Tasks()->TopLevel(i)->data.FilePath);
    // Tasks appear in the order handed over: the file first, then the clip found in the folder.
    EXPECT_EQ(added, (std::vector<std::string>{odd, folder + "/inner.mkv"}));
}

// A second start of the real program hands its arguments, made absolute, to the running copy
// and ends.
TEST(CommandLine, ASecondStartHandsItsFilesToTheRunningCopy)
{
    QTemporaryDir runtime;
    // The runtime folder is made owner-only before SingleInstance finds it through
    // XDG_RUNTIME_DIR.
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    {
        SingleInstance guard("Brunk_Crelvin");
        // The guard in this test process plays the running copy, so it must become Primary.
        ASSERT_EQ(guard.Start(), SingleInstance::Role::Primary);
        QStringList received;
        int activated = 0;
        QObject::connect(&guard, &SingleInstance::filesRequested, [&](const QStringList& p) { received += p; });
        QObject::connect(&guard, &SingleInstance::activationRequested, [&] { ++activated; });

        QTemporaryDir work;
        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // The second process runs offscreen and shares the runtime folder, so it reaches this
        // guard.
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        second.setProcessEnvironment(env);
        second.setWorkingDirectory(work.path());
        const QStringList args{"my clip.mp4", "/media/Ünïcode \"quoted\" 'name'.mkv", "--", "-odd.avi"};
        second.start(ZANDOVAL_PROGRAM_FILE, args);
        // Up to 60 seconds for the real program to hand over and exit.
        ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 60000));
        EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
        // Relative names gain the second process's working folder, the absolute one passes
        // unchanged and "--" is not forwarded.
        EXPECT_EQ(received, (QStringList{work.path() + "/my clip.mp4", "/media/Ünïcode \"quoted\" 'name'.mkv",
                                         work.path() + "/-odd.avi"}));
        // Exactly one activation for the one start that handed over files.
        EXPECT_EQ(activated, 1);
    }
    // Unset only after the block has ended and the guard is gone.
    qunsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
