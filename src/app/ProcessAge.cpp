/*
 * Subtracts the start time, in clock ticks since boot, from the uptime read from /proc/uptime.
 */
#include "app/ProcessAge.h"

#include "platform/ProcessMark.h"

#include <fstream>
#include <unistd.h>

long ProcessAgeMs()
{
    const unsigned long long startTicks = ProcessMark::StartTicks(::getpid()).value_or(0);
    double uptime = 0;
    std::ifstream("/proc/uptime") >> uptime;
    const long hz = ::sysconf(_SC_CLK_TCK);
    if (hz <= 0 || startTicks == 0 || uptime <= 0)
        return -1;
    // For example an uptime of 100.5 s, a start at 9000 ticks and hz = 100 give 100500 - 90000 =
    // 10500 ms.
    return static_cast<long>(uptime * 1000.0 - static_cast<double>(startTicks) * 1000.0 / hz);
}
