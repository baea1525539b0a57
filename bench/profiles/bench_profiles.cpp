// How long the profile store takes at start-up and when a profile is chosen or saved, with the
// shipped format.dat. Usage: bench_profiles [format.dat] [runs]
#include "profiles/FormatDat.h"
#include "profiles/ProfileIcons.h"
#include "profiles/ProfileStore.h"
#include "profiles/ui/ProfileIcon.h"
#include "tasks/TaskRecord.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../Timing.h"

namespace {

using bench::Clock;
using bench::millis;

// Runs `work` `runs` times (after `prepare`, which is not timed) and prints median and mean.
void measure(const char* what, int runs, const std::function<void()>& prepare,
             const std::function<void()>& work)
{
    // prepare runs before the clock starts, so only work is timed. runs must be at least 1, or the
    // sorted vector is empty when indexed.
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        prepare();
        const auto t0 = Clock::now();
        work();
        ms.push_back(millis(Clock::now() - t0));
    }
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double m : ms)
        sum += m;
    std::printf("%-52s median %8.3f ms   mean %8.3f ms   (%d runs)\n", what, ms[ms.size() / 2],
                sum / static_cast<double>(ms.size()), runs);
}

}  // namespace

int main(int argc, char** argv)
{
    // Falls back to the offscreen platform when the variable is unset or empty, so the program
    // needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // An empty first argument also falls back to the format.dat in the build's program folder.
    const std::string formatDat =
        argc > 1 && *argv[1] ? argv[1] : std::string(ZANDOVAL_PROGRAM_DIR) + "/format.dat";
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;

    // User.ini and Setup.ini live in a temporary folder, which is removed when dir goes out of
    // scope.
    QTemporaryDir dir;
    const ProfileStore::Files files{formatDat, dir.filePath("User.ini").toStdString(),
                                    dir.filePath("Setup.ini").toStdString()};
    {
        // Checks once, untimed, that the file loads, so every later row times a store that
        // succeeds.
        ProfileStore probe(files);
        if (!probe.LoadProfiles()) {
            std::fprintf(stderr, "cannot read %s\n", formatDat.c_str());
            return 1;
        }
        std::printf("format.dat: %s, %zu built-in profiles\n", formatDat.c_str(), probe.Formats.size());
    }
    // Used as prepare so that each timed load starts with neither settings file present.
    const auto clearSettings = [&] {
        QFile::remove(QString::fromStdString(files.userIni));
        QFile::remove(QString::fromStdString(files.setupIni));
    };

    // Read once so the parsing row times only Parse and the sort on the same lines.
    const auto lines = FormatDat::ReadLines(formatDat);
    measure("format.dat: reading the file into lines", runs, [] {}, [&] {
        // A failed read aborts instead of being timed as a fast run.
        if (!FormatDat::ReadLines(formatDat))
            std::abort();
    });
    measure("format.dat: parsing, sorting and renumbering", runs, [] {}, [&] {
        auto parsed = FormatDat::Parse(*lines);
        FormatDat::SortAndRenumberCategories(parsed.formats);
    });
    measure("LoadProfiles, no User.ini, no Setup.ini", runs, clearSettings, [&] {
        ProfileStore s(files);
        s.LoadProfiles();
    });

    // Twenty saved profiles and a full recent list, as after long use.
    {
        // Writes twenty saved profiles and ten recent ones through a store that is dropped at the
        // end of the block. The next measure has an empty prepare, so these files stay in place
        // for every run.
        clearSettings();
        ProfileStore s(files);
        s.LoadProfiles();
        TTree t;
        t.ProfileIndex = 0;
        t.Width = 640;
        t.Height = 480;
        t.Frame_Rate = 29.97;
        for (int i = 0; i < 20; ++i)
            s.SaveUserProfile(t, "Saved " + std::to_string(i));
        for (int p = 0; p < 10; ++p)
            s.RecordRecentProfile(p);
    }
    measure("LoadProfiles, 20 user profiles, 10 recent", runs, [] {}, [&] {
        ProfileStore s(files);
        s.LoadProfiles();
    });

    ProfileStore store(files);
    store.LoadProfiles();
    // The recent list plus categories 1 to 4 make the five submenus. An empty total aborts, since
    // nothing would have been measured.
    measure("profile menu items (5 submenus, data only)", runs, [] {}, [&] {
        size_t n = store.RecentProfiles().size();
        for (int c = 1; c <= 4; ++c)
            n += store.ProfilesOfCategory(c).size();
        if (n == 0)
            std::abort();
    });
    int p = 0;
    measure("RecordRecentProfile", runs, [] {}, [&] {
        store.RecordRecentProfile(p);
        // Cycles the recorded profile through indices 0 to 29.
        p = (p + 1) % 30;
    });
    // Saving is capped at 50 runs; every run saves under the same name.
    measure("SaveUserProfile with 20 sections in User.ini", std::min(runs, 50), [] {}, [&] {
        TTree t;
        t.ProfileIndex = 1;
        store.SaveUserProfile(t, "Bench");
    });

    // Each icon is drawn once and the result is discarded, so this times only the first use.
    const auto t0 = Clock::now();
    for (std::string_view name : ProfileIcons::Names())
        ProfileIcon(name);
    std::printf("%-52s once   %8.3f ms\n", "drawing the 73 profile icons (first use)", millis(Clock::now() - t0));
    return 0;
}
