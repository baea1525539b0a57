// When the engine lets one more conversion start beside those running.
#include "media/MemoryGuard.h"

#include <gtest/gtest.h>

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
    const TMemoryFigures m = ReadMemoryFigures();
    EXPECT_GT(m.TotalBytes, 0u);
    EXPECT_GT(m.AvailableBytes, 0u);
    EXPECT_LE(m.AvailableBytes, m.TotalBytes);
    EXPECT_GT(m.ResidentBytes, 0u);
}
