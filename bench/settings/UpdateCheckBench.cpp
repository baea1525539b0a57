// The update check against a local HTTPS server on 127.0.0.1, on the offscreen platform:
//  - the time from "Update Now" to the answer ("No updates available now!"), over many rounds;
//  - while the server stalls, how many timer events per second the windows still handle, each
//    repainting the preferences dialog (the check waits off the user-interface thread).
// Usage: zandoval_update_bench PKI_DIR SERVER_SCRIPT [rounds]
#include "app/ui/Application.h"
#include "app/ui/Forms.h"
#include "controls/ui/MessageBox.h"
#include "platform/ProgramFolder.h"
#include "settings/ui/Form_Preferences.h"
#include "settings/ui/Form_Update.h"
#include "settings/ui/UpdateCheck.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Creates any missing parent folders, then writes text as bytes, replacing any earlier content.
void write(const fs::path& p, const std::string& text)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

}  // namespace

int main(int argc, char** argv)
{
    // Unlike the other drivers, this checks only whether the variable is set, so a set but empty
    // value is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PKI_DIR SERVER_SCRIPT [rounds]\n", argv[0]);
        return 2;
    }
    const std::string pki = argv[1];
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 30;

    // site holds the files the servers publish; prog stands in for the program folder and holds
    // Setup.ini.
    QTemporaryDir site, prog;
    const fs::path root(site.path().toStdString()), dir(prog.path().toStdString());
    // The version file for the normal rounds; the answer to it is expected to be "No updates
    // available now!".
    write(root / "update/zandoval/up.txt", "2.0\nSame version.\n<download>\n");
    // Files for the stalled phase live under stall/, which the second server takes as its root.
    write(root / "stall/update/zandoval/up.txt", "");
    write(root / "stall/update/zandoval/up.txt.stall", "");

    QProcess server;
    server.start("python3", {argv[2], QString::fromStdString(root.string()), QString::fromStdString(pki + "/server.pem"),
                             QString::fromStdString(pki + "/server.key")});
    // Waits up to 10 s for the script to start and up to 10 s for its first output. The first line
    // it prints is read as the port.
    if (!server.waitForStarted(10000) || !server.waitForReadyRead(10000)) {
        std::fprintf(stderr, "the HTTPS server does not start\n");
        return 1;
    }
    const std::string host = "127.0.0.1:" + server.readLine().trimmed().toStdString();

    // LibAV is linked and format.dat copied into the temporary program folder, so the program
    // windows find them there.
    fs::create_directory_symlink(fs::path(ZANDOVAL_PROGRAM_DIR) / "LibAV", dir / "LibAV");
    fs::copy_file(fs::path(ZANDOVAL_PROGRAM_DIR) / "format.dat", dir / "format.dat");
    // Rewrites Setup.ini with the host, the CA file from the PKI folder and the stall seconds. It
    // is called once per phase to switch the server.
    auto setup = [&](const std::string& serverHost, int stallSeconds) {
        write(dir / "Setup.ini", "[Setup]\nUpdateHost=" + serverHost + "\nUpdateCAFile=" + pki +
                                     "/ca.pem\nUpdateStallSeconds=" + std::to_string(stallSeconds) + "\n");
    };
    setup(host, 30);
    // Points both the program folder and the settings folder at the temporary folder; each path
    // needs its trailing slash.
    ProgramFolder::setForTesting(dir.string() + "/", dir.string() + "/");
    std::vector<QString> messages;
    // Records every message text so the last one can be checked against the expected answer.
    SkinMessage::setHook([&](SkinMessage::Kind, const QString& text) {
        messages.push_back(text);
        return true;
    });
    if (!CreateProgramWindows())
        return 1;
    Form_Preferences->show();

    // 1. "Update Now" to the answer.
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        // The spy is created before each click, so it sees only that round's answer. A round with
        // no answer within 20 s ends the program with status 1.
        QSignalSpy answered(Form_Update->Check, &TUpdateCheck::checked);
        QElapsedTimer t;
        t.start();
        Form_Preferences->Button_now->click();
        if (!answered.wait(20000))
            return 1;
        ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    // Only the last message is compared, so a wrong answer in an earlier round goes unnoticed.
    const bool answeredRight = !messages.empty() && messages.back() == "No updates available now!";
    // After sorting, size / 2 is the median, front the best and back the worst.
    std::printf("update check, Update Now to answer (%d rounds): median %.1f ms, best %.1f ms, worst %.1f ms%s\n",
                rounds, ms[ms.size() / 2], ms.front(), ms.back(), answeredRight ? "" : "  (WRONG ANSWER)");

    // 2. A stalled server: the windows keep repainting while the check waits for it. The host
    // setting takes no path, so a second server rooted at the "stall" folder serves it.
    QProcess stalled;
    stalled.start("python3", {argv[2], QString::fromStdString((root / "stall").string()),
                              QString::fromStdString(pki + "/server.pem"), QString::fromStdString(pki + "/server.key")});
    if (!stalled.waitForStarted(10000) || !stalled.waitForReadyRead(10000))
        return 1;
    const std::string stallHost = "127.0.0.1:" + stalled.readLine().trimmed().toStdString();
    // Switches to the second server with a 3 s stall setting.
    setup(stallHost, 3);
    int ticks = 0;
    QTimer repaint;
    // A 10 ms interval asks for 100 ticks a second. Each tick repaints synchronously and counts
    // itself, so missed ticks show how busy the user-interface thread was.
    repaint.setInterval(10);
    QObject::connect(&repaint, &QTimer::timeout, [&] {
        Form_Preferences->repaint();
        ++ticks;
    });
    QSignalSpy answered(Form_Update->Check, &TUpdateCheck::checked);
    QElapsedTimer t;
    t.start();
    repaint.start();
    Form_Preferences->Button_now->click();
    // How long click() itself blocked the thread.
    const qint64 clickReturned = t.elapsed();
    // The result is not checked, so waited covers either the answer or the 30 s timeout.
    answered.wait(30000);
    const double waited = static_cast<double>(t.elapsed()) / 1000.0;
    repaint.stop();
    std::printf("stalled server: Update Now returned after %lld ms; answer after %.2f s (\"%s\"); "
                "%d repaints in the wait, %.0f per second (timer asks for 100)\n",
                static_cast<long long>(clickReturned), waited,
                messages.empty() ? "" : messages.back().toUtf8().constData(), ticks, ticks / waited);

    DestroyProgramWindows();
    // Clears the test folders, then kills both servers and waits for them to exit.
    ProgramFolder::setForTesting("", "");
    stalled.kill();
    server.kill();
    stalled.waitForFinished();
    server.waitForFinished();
    return 0;
}
