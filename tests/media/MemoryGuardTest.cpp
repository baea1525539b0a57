// When the engine lets one more conversion start beside those running.
#include "media/MemoryGuard.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

// The cases fix the rule. With both figures known, another task may start when available minus the
// new task's share stays at or above total / 4. With 24 GiB total the line is 6 GiB: 6 − 0 passes,
// 6 GiB − 1 byte fails, and 7 − 2 = 5 GiB fails. A zero available or a zero total allows the
// start.
TEST(MemoryGuard, AnotherTaskStartsOnlyWhileAQuarterOfTheMemoryStaysFree)
{
    constexpr uint64_t GiB = 1ull << 30;
    struct Case { uint64_t available, total, perTask; bool allowed; };
    for (const Case& c : {
             Case{16 * GiB, 24 * GiB, 100u << 20, true},   // plenty
             Case{6 * GiB, 24 * GiB, 0, true},              // exactly a quarter, nothing taken yet
             Case{6 * GiB, 24 * GiB, 1, false},             // a byte more would cross it
             Case{7 * GiB, 24 * GiB, 2 * GiB, false},       // the new task's share would cross it
             Case{5 * GiB, 24 * GiB, 0, false},             // already under a quarter
             Case{0, 24 * GiB, 0, true},                    // unknown figures hold nothing back
             Case{5 * GiB, 0, 0, true},
         }) {
        EXPECT_EQ(MayStartAnotherTask(c.available, c.total, c.perTask), c.allowed)
            << c.available << " of " << c.total << " with " << c.perTask << " a task";
    }
}

TEST(MemoryGuard, ReadsThisMachinesFigures)
{
    // Live figures differ from machine to machine, so only their bounds and order are checked.
    const TMemoryFigures m = ReadMemoryFigures();
    EXPECT_GT(m.TotalBytes, 0u);
    EXPECT_GT(m.AvailableBytes, 0u);
    EXPECT_LE(m.AvailableBytes, m.TotalBytes);
    EXPECT_GT(m.ResidentBytes, 0u);
}

// What the guard reads of the control group it runs in: the limit the kernel holds the program
// to, whatever the machine has free. Fixture trees of /proc and /sys/fs/cgroup as each kind of
// system lays them out.
TEST(MemoryGuard, TheControlGroupsLimitBoundsTheMemoryThatCounts)
{
    constexpr uint64_t MiB = 1ull << 20, GiB = 1ull << 30;
    // The host's own figures are 16 GiB free of 24 GiB, and any case without a usable group limit
    // must give these back unchanged.
    const TMemoryFigures host{16 * GiB, 24 * GiB, 0};
    // A mountinfo line with cgroup2 mounted at /sys/fs/cgroup from the hierarchy's root, so group
    // paths from /proc/self/cgroup append directly to it.
    const std::string v2Mount = "30 23 0:26 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw\n";
    // A hybrid layout: the v1 memory controller under /sys/fs/cgroup/memory and an empty v2 tree
    // under unified.
    const std::string hybridMounts =
        "36 32 0:33 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n"
        "42 32 0:38 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n";
    // Written into v1 limit files in cases whose expected figures are the host's, so it reads as
    // no limit.
    const std::string v1Unlimited = "9223372036854771712";
    struct Case {
        const char* what;
        // Paths as they would be on the machine, each written under a fresh temporary root. In the
        // container case the mount's root is the group itself, so its files sit at the mount
        // point. The \040 in mountinfo is read as a space.
        std::map<std::string, std::string> files;
        // A full group reports 1 byte free, not 0, because a zero available lets
        // MayStartAnotherTask allow the start. Unreadable, negative or overflowing figures fall
        // back to the host's.
        uint64_t available, total;
    };
    // Worked traces: in the first case, 500 MiB used less 100 MiB of inactive file pages is 400
    // MiB, so 1200 − 400 MiB is free of a 1200 MiB limit. In the third case, the child has 1024 −
    // 100 = 924 MiB of room and the parent 3072 − 2800 = 272 MiB, and the smaller room wins with
    // its limit as the total. In the v1 case, 1200 − (700 − 200) = 700 MiB, using
    // total_inactive_file and ignoring the unlimited parents.
    for (const Case& c : std::vector<Case>{
             {"v2, a limit on the program's own group; dropped file pages do not count",
              {{"/proc/self/cgroup", "0::/user.slice/run.scope\n"},
               {"/proc/self/mountinfo", v2Mount},
               {"/sys/fs/cgroup/user.slice/run.scope/memory.max", "1258291200\n"},
               {"/sys/fs/cgroup/user.slice/run.scope/memory.current", std::to_string(500 * MiB)},
               {"/sys/fs/cgroup/user.slice/run.scope/memory.stat", "anon 1\ninactive_file 104857600\n"}},
              1258291200 - 400 * MiB, 1258291200},
             {"v2, no limit on the group, one on the group above it",
              {{"/proc/self/cgroup", "0::/user.slice/run.scope\n"},
               {"/proc/self/mountinfo", v2Mount},
               {"/sys/fs/cgroup/user.slice/run.scope/memory.max", "max\n"},
               {"/sys/fs/cgroup/user.slice/run.scope/memory.current", std::to_string(100 * MiB)},
               {"/sys/fs/cgroup/user.slice/memory.max", std::to_string(2 * GiB)},
               {"/sys/fs/cgroup/user.slice/memory.current", std::to_string(GiB)}},
              GiB, 2 * GiB},
             {"v2, the group with the least room left wins over the smaller limit",
              {{"/proc/self/cgroup", "0::/a/b\n"},
               {"/proc/self/mountinfo", v2Mount},
               {"/sys/fs/cgroup/a/b/memory.max", std::to_string(GiB)},
               {"/sys/fs/cgroup/a/b/memory.current", std::to_string(100 * MiB)},
               {"/sys/fs/cgroup/a/memory.max", std::to_string(3 * GiB)},
               {"/sys/fs/cgroup/a/memory.current", std::to_string(2800 * MiB)}},
              272 * MiB, 3 * GiB},
             {"v2, no limit anywhere",
              {{"/proc/self/cgroup", "0::/user.slice\n"},
               {"/proc/self/mountinfo", v2Mount},
               {"/sys/fs/cgroup/user.slice/memory.max", "max\n"},
               {"/sys/fs/cgroup/user.slice/memory.current", "5000\n"}},
              16 * GiB, 24 * GiB},
             {"v2 in a container: the mount shows the group itself",
              {{"/proc/self/cgroup", "0::/docker/4f2a\n"},
               {"/proc/self/mountinfo", "30 23 0:26 /docker/4f2a /sys/fs/cgroup ro - cgroup2 cgroup2 rw\n"},
               {"/sys/fs/cgroup/memory.max", std::to_string(1200 * MiB)},
               {"/sys/fs/cgroup/memory.current", std::to_string(200 * MiB)}},
              1000 * MiB, 1200 * MiB},
             {"v2 mounted where the path has a space",
              {{"/proc/self/cgroup", "0::/job\n"},
               {"/proc/self/mountinfo", "30 23 0:26 / /mnt/cgroup\\040tree rw - cgroup2 none rw\n"},
               {"/mnt/cgroup tree/job/memory.max", std::to_string(GiB)},
               {"/mnt/cgroup tree/job/memory.current", "0\n"}},
              GiB, GiB},
             {"v1 beside an empty v2 tree",
              {{"/proc/self/cgroup", "5:cpu,cpuacct:/\n4:memory:/jobs/7e5f\n0::/\n"},
               {"/proc/self/mountinfo", hybridMounts},
               {"/sys/fs/cgroup/memory/jobs/7e5f/memory.limit_in_bytes", std::to_string(1200 * MiB)},
               {"/sys/fs/cgroup/memory/jobs/7e5f/memory.usage_in_bytes", std::to_string(700 * MiB)},
               {"/sys/fs/cgroup/memory/jobs/7e5f/memory.stat",
                "cache 1\ninactive_file 1\ntotal_inactive_file 209715200\n"},
               {"/sys/fs/cgroup/memory/jobs/memory.limit_in_bytes", v1Unlimited},
               {"/sys/fs/cgroup/memory/jobs/memory.usage_in_bytes", std::to_string(4 * GiB)},
               {"/sys/fs/cgroup/memory/memory.limit_in_bytes", v1Unlimited},
               {"/sys/fs/cgroup/memory/memory.usage_in_bytes", std::to_string(9 * GiB)}},
              700 * MiB, 1200 * MiB},
             {"v1 without a limit",
              {{"/proc/self/cgroup", "4:memory:/jobs\n"},
               {"/proc/self/mountinfo", hybridMounts},
               {"/sys/fs/cgroup/memory/jobs/memory.limit_in_bytes", v1Unlimited},
               {"/sys/fs/cgroup/memory/jobs/memory.usage_in_bytes", std::to_string(GiB)}},
              16 * GiB, 24 * GiB},
             {"a full group holds the next task back",
              {{"/proc/self/cgroup", "0::/full\n"},
               {"/proc/self/mountinfo", v2Mount},
               {"/sys/fs/cgroup/full/memory.max", std::to_string(GiB)},
               {"/sys/fs/cgroup/full/memory.current", std::to_string(GiB + 4096)}},
              1, GiB},
             {"no control groups at all", {}, 16 * GiB, 24 * GiB},
             {"garbage in every file",
              {{"/proc/self/cgroup", "nonsense\n::\n0::relative/path\n"},
               {"/proc/self/mountinfo", "- - -\n30 23 0:26 / /sys/fs/cgroup\n" + v2Mount},
               {"/sys/fs/cgroup/memory.max", "-5\n"},
               {"/sys/fs/cgroup/memory.current", "12abc\n"}},
              16 * GiB, 24 * GiB},
             {"a limit without its use is no figure",
              {{"/proc/self/cgroup", "0::/\n"},
               {"/proc/self/mountinfo", v2Mount},
               {"/sys/fs/cgroup/memory.max", std::to_string(GiB)},
               {"/sys/fs/cgroup/memory.current", "99999999999999999999999\n"}},
              16 * GiB, 24 * GiB},
         }) {
        // A fresh folder for each case, so no file from an earlier case is seen.
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        for (const auto& [path, text] : c.files) {
            // Parent folders come first, since the ofstream does not create them.
            std::filesystem::create_directories(std::filesystem::path(root + path).parent_path());
            std::ofstream(root + path) << text;
        }
        // ReadGroupMemory reads the tree under root in place of /, and WithinGroup bounds the
        // host's figures by what it found.
        const TMemoryFigures m = WithinGroup(host, ReadGroupMemory(root));
        EXPECT_EQ(m.AvailableBytes, c.available) << c.what;
        EXPECT_EQ(m.TotalBytes, c.total) << c.what;
    }
}
