// How the task list's six columns share its width (name, profile and state flexible).
#include "tasks/TaskColumns.h"

#include <gtest/gtest.h>

#include <numeric>

TEST(TaskColumns, ShareTheWidthInProportionAndNeverBelowTheLeast)
{
    // The leasts sum to 460, so the 400 case cannot fit and returns the leasts.
    const std::vector<int> least = {100, 60, 70, 60, 90, 70};
    const std::vector<bool> flexible = {true, false, false, true, false, true};
    const struct {
        const char* what;
        int available;
        std::vector<int> wanted;
        // The index of the column being dragged, or -1 for none.
        int pinned;
        std::vector<int> widths;
    } cases[] = {
        {"shared 180:130:90", 620, {180, 60, 60, 130, 86, 90}, -1, {180, 60, 70, 130, 90, 90}},
        {"twice the room", 1020, {180, 60, 60, 130, 86, 90}, -1, {360, 60, 70, 260, 90, 180}},
        {"a share under its least takes the least", 500, {180, 60, 60, 130, 86, 30}, -1, {122, 60, 70, 88, 90, 70}},
        {"too narrow: the least of each", 400, {180, 60, 60, 130, 86, 90}, -1, least},
        {"the dragged column keeps its width", 620, {180, 60, 60, 200, 86, 90}, 3, {130, 60, 70, 200, 90, 70}},
        {"dragged too far: the others keep their least", 620, {180, 60, 60, 400, 86, 90}, 3, {100, 60, 70, 230, 90, 70}},
        {"a wider fixed column", 620, {180, 100, 60, 130, 86, 90}, -1, {162, 100, 70, 117, 90, 81}},
    };
    for (const auto& c : cases) {
        const std::vector<int> widths = TaskColumns::Share(c.available, c.wanted, least, flexible, c.pinned);
        EXPECT_EQ(widths, c.widths) << c.what;
        // The sum only has to match the available width when every least fits.
        if (c.available >= std::accumulate(least.begin(), least.end(), 0)) {
            EXPECT_EQ(std::accumulate(widths.begin(), widths.end(), 0), c.available) << c.what;
        }
    }
}
