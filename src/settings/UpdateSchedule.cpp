#include "settings/UpdateSchedule.h"

#include <limits>

namespace UpdateSchedule {

int IntervalDays(int intervalIndex)
{
    switch (intervalIndex) {
    case 0: return 1;
    case 2: return 30;
    default: return 7;
    }
}

Step OnStart(const std::string& storedDate, int32_t storedCount, const std::string& today, int intervalIndex,
             bool automatic)
{
    Step s{storedDate, storedCount < 0 ? 0 : storedCount, false, false};
    if (storedDate != today) {
        s.date = today;
        // A count edited up to the largest number stays there (and checks) instead of wrapping.
        if (s.count < std::numeric_limits<int32_t>::max())
            ++s.count;
        s.changed = true;
    }
    if (s.count >= IntervalDays(intervalIndex)) {
        s.count = 0;
        s.changed = true;
        s.check = automatic;
    }
    return s;
}

}  // namespace UpdateSchedule
