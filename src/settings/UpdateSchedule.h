#pragma once

#include <cstdint>
#include <string>

// The start-up update schedule counts the days on which the program started, not calendar days.
namespace UpdateSchedule {

// 1, 7 or 30 counted days for "Every Day", "Every Week", "Every Month".
int IntervalDays(int intervalIndex);

struct Step {
    std::string date;      // "Date" to keep
    int32_t count = 0;     // "Date_count" to keep
    bool changed = false;  // something must be written
    bool check = false;    // run the check now
};

// One start on `today` ("YYYY-MM-DD"): a new day counts once; reaching the interval resets the
// count and checks, when checking automatically is on.
Step OnStart(const std::string& storedDate, int32_t storedCount, const std::string& today, int intervalIndex,
             bool automatic);

}  // namespace UpdateSchedule
