/*
 * Reads a process's start time from /proc/<pid>/stat and pairs it with the pid into a mark. Own
 * builds the mark for this process, and Ended parses one back and compares it with the live start
 * time, so a reused id is not mistaken for the marked process.
 */
#include "platform/ProcessMark.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace ProcessMark {

std::optional<unsigned long long> StartTicks(pid_t pid)
{
    std::ifstream statFile("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(statFile, stat))
        return std::nullopt;
    // The command name (field 2) may hold blanks; fields are counted after its ')'.
    const size_t close = stat.rfind(')');
    // close + 2 skips the ')' and the blank after it, so the remaining text begins with field 3.
    if (close == std::string::npos || close + 2 > stat.size())
        return std::nullopt;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    // Counts from field 3 to field 22, the start time; a shorter line ends the loop and gives
    // nothing.
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i != 22)
            continue;
        unsigned long long ticks = 0;
        const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), ticks);
        if (ec != std::errc() || end != field.data() + field.size())
            return std::nullopt;
        return ticks;
    }
    return std::nullopt;
}

std::string Own()
{
    const pid_t pid = ::getpid();
    return std::to_string(pid) + "-" + std::to_string(StartTicks(pid).value_or(0));
}

bool Ended(const std::string& mark)
{
    const size_t dash = mark.find('-');
    if (dash == std::string::npos)
        return false;
    long long pid = 0;
    unsigned long long start = 0;
    const char* const first = mark.data();
    const char* const last = mark.data() + mark.size();
    const auto p = std::from_chars(first, first + dash, pid);
    const auto s = std::from_chars(first + dash + 1, last, start);
    // Both numbers must fill their parts exactly and the pid must be a positive 32-bit value,
    // otherwise the text is no mark.
    if (p.ec != std::errc() || p.ptr != first + dash || s.ec != std::errc() || s.ptr != last || pid <= 0 ||
        pid > 0x7fffffff)
        return false;
    const auto running = StartTicks(static_cast<pid_t>(pid));
    return !running || *running != start;
}

}  // namespace ProcessMark
