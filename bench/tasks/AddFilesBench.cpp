// Adding a folder of media files to the task list of the real main window (offscreen), and
// building the profile menu from the shipped format.dat.
// Usage: zandoval_addfiles_bench <folder> [menu-runs]
// Prints "files N", "add_ms T" (the whole AddFolder: scan, probe, rows, profile, events) and the
// profile menu timings.
#include "app/ui/Application.h"
#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "controls/ui/MessageBox.h"
#include "media/AVProbe.h"
#include "platform/ProgramFolder.h"
#include "profiles/ProfileStore.h"
#include "tasks/FileAdding.h"
#include "tasks/TaskModel.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include "../Timing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using bench::Clock;
using bench::median;
using bench::millis;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder> [menu-runs]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const int menuRuns = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;

    // The build's program folder (LibAV, format.dat); settings in a folder of our own.
    QTemporaryDir settings;
    ProgramFolder::setForTesting(std::string(ZANDOVAL_PROGRAM_DIR) + "/",
                                 settings.path().toStdString() + "/");
    SkinMessage::setHook([](SkinMessage::Kind, const QString& text) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return true;
    });
    if (!CreateProgramWindows())
        return 1;
    TForm1* f = Form1;
    f->show();
    QCoreApplication::processEvents();

    // The media probe alone on the same files, for the share of the time that is the probe's.
    {
        const auto scan = FileAdding::ScanFolder(folder);
        const auto s = Clock::now();
        for (const std::string& path : scan.paths) {
            if (f->AVProbe1->OpenMedia(path))
                (void)f->AVProbe1->InfoText();
            f->AVProbe1->CloseMedia();
        }
        std::printf("probe_only_ms %.3f\n", millis(Clock::now() - s));
    }

    const auto t0 = Clock::now();
    f->AddFolder(folder);
    const double addMs = millis(Clock::now() - t0);
    const int rows = f->Tasks()->TopLevelCount();
    std::printf("files %d\nadd_ms %.3f\n", rows, addMs);
    std::printf("not_added %d\n",
                f->mmoLog->toPlainText().isEmpty() ? 0
                                                   : f->mmoLog->document()->blockCount());

    // The profile menu: loading the profiles and building the menu, as at start-up.
    std::vector<double> load, build;
    for (int i = 0; i < menuRuns; ++i) {
        auto s = Clock::now();
        ProfileStore store;
        store.LoadProfiles();
        load.push_back(millis(Clock::now() - s));
        s = Clock::now();
        f->BuildProfileMenu();
        build.push_back(millis(Clock::now() - s));
    }
    int items = 0;
    for (QAction* a : f->PROMenu->actions())
        items += a->menu() ? static_cast<int>(a->menu()->actions().size()) : 0;
    std::printf("menu_items %d\nload_profiles_ms %.3f\nbuild_menu_ms %.3f\n", items, median(load),
                median(build));

    DestroyProgramWindows();
    return rows > 0 ? 0 : 1;
}
