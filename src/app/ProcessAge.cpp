#include "app/ProcessAge.h"

#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

long ProcessAgeMs()
{
    std::ifstream statFile("/proc/self/stat");
    std::string stat;
    std::getline(statFile, stat);
    // The command name (field 2) may hold blanks; fields are counted after its ')'.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    unsigned long long startTicks = 0;
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22)
            startTicks = std::stoull(field);
    double uptime = 0;
    std::ifstream("/proc/uptime") >> uptime;
    const long hz = ::sysconf(_SC_CLK_TCK);
    if (hz <= 0 || startTicks == 0 || uptime <= 0)
        return -1;
    return static_cast<long>(uptime * 1000.0 - static_cast<double>(startTicks) * 1000.0 / hz);
}
