#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

// Whether one more conversion may start beside those running: the machine's available memory
// must stay above a quarter of its total once the new task has taken what a running task takes
// on average. Unknown figures (0) never hold a task back.
inline bool MayStartAnotherTask(uint64_t availableBytes, uint64_t totalBytes, uint64_t perTaskBytes)
{
    if (availableBytes == 0 || totalBytes == 0)
        return true;
    return availableBytes >= totalBytes / 4 + perTaskBytes;
}

struct TMemoryFigures {
    uint64_t AvailableBytes = 0;  // 0: unknown
    uint64_t TotalBytes = 0;
    uint64_t ResidentBytes = 0;   // this process
};

// The tightest memory limit of the control groups this process runs in (its own group and every
// group above it, cgroup v1 or v2), and what that group uses. The kernel ends the process when
// the group's use reaches the limit, however much memory the machine has free.
struct TGroupMemory {
    uint64_t LimitBytes = 0;  // 0: no limit
    uint64_t UsedBytes = 0;   // without file pages the kernel can drop before it kills
};

namespace memory_guard_detail {

inline bool ReadNumber(const std::string& path, uint64_t& value)
{
    std::ifstream f(path);
    std::string word;
    if (!(f >> word) || word.empty() || word.find_first_not_of("0123456789") != std::string::npos)
        return false;  // missing, "max" (no limit) or not a number
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(word.c_str(), &end, 10);
    if (errno != 0 || *end != '\0')
        return false;
    value = v;
    return true;
}

// One "key value" line of a memory.stat file.
inline uint64_t StatValue(const std::string& path, const std::string& key)
{
    std::ifstream f(path);
    std::string k;
    unsigned long long v = 0;
    while (f >> k >> v)
        if (k == key)
            return v;
    return 0;
}

// Mount points in /proc/self/mountinfo write a space, tab, newline or backslash as \ooo.
inline std::string Unescape(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const auto octal = [&](size_t k) { return k < s.size() && s[k] >= '0' && s[k] <= '7'; };
        if (s[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

struct Hierarchy {
    bool found = false;
    std::string groupPath;   // from /proc/self/cgroup
    std::string mountRoot;   // the part of the tree the mount shows
    std::string mountPoint;
};

}  // namespace memory_guard_detail

// `root` is prefixed to every path read ("" on the real system; a fixture tree in tests).
inline TGroupMemory ReadGroupMemory(const std::string& root = {})
{
    using namespace memory_guard_detail;
    Hierarchy v1, v2;
    {
        std::ifstream f(root + "/proc/self/cgroup");
        for (std::string line; std::getline(f, line);) {
            // "id:controllers:path"; cgroup v2 is id 0 with no controllers.
            const size_t a = line.find(':'), b = a == std::string::npos ? a : line.find(':', a + 1);
            if (b == std::string::npos)
                continue;
            const std::string id = line.substr(0, a), controllers = line.substr(a + 1, b - a - 1);
            const std::string path = line.substr(b + 1);
            if (id == "0" && controllers.empty()) {
                v2.found = true;
                v2.groupPath = path;
            } else if (("," + controllers + ",").find(",memory,") != std::string::npos) {
                v1.found = true;
                v1.groupPath = path;
            }
        }
    }
    {
        // "id parent major:minor root mount-point options [optional...] - type source super-options"
        std::ifstream f(root + "/proc/self/mountinfo");
        for (std::string line; std::getline(f, line);) {
            std::istringstream s(line);
            std::vector<std::string> fields;
            for (std::string w; s >> w;)
                fields.push_back(w);
            const auto dash = std::find(fields.begin(), fields.end(), "-");
            if (fields.size() < 5 || dash == fields.end() || fields.end() - dash < 4)
                continue;
            const std::string& type = dash[1];
            const std::string options = "," + dash[3] + ",";
            Hierarchy* h = type == "cgroup2" ? &v2
                         : type == "cgroup" && options.find(",memory,") != std::string::npos ? &v1
                                                                                              : nullptr;
            if (h && h->found && h->mountPoint.empty()) {
                h->mountRoot = Unescape(fields[3]);
                h->mountPoint = Unescape(fields[4]);
            }
        }
    }

    TGroupMemory tightest;
    uint64_t leastRoom = UINT64_MAX;
    const auto walk = [&](const Hierarchy& h, const char* limitFile, const char* usedFile, const char* dropKey) {
        if (!h.found || h.mountPoint.empty() || h.groupPath.empty() || h.groupPath[0] != '/')
            return;
        // The group's path below what the mount shows; a group outside it (a namespace's
        // parent) is read at the mount point.
        std::string below;
        if (h.mountRoot == "/")
            below = h.groupPath;
        else if (h.groupPath.compare(0, h.mountRoot.size(), h.mountRoot) == 0
                 && (h.groupPath.size() == h.mountRoot.size() || h.groupPath[h.mountRoot.size()] == '/'))
            below = h.groupPath.substr(h.mountRoot.size());
        if (below.find("/..") != std::string::npos)
            below.clear();
        while (!below.empty() && below.back() == '/')
            below.pop_back();
        for (;;) {
            const std::string dir = root + h.mountPoint + below;
            uint64_t limit = 0, used = 0;
            if (ReadNumber(dir + "/" + limitFile, limit) && ReadNumber(dir + "/" + usedFile, used)) {
                const uint64_t droppable = StatValue(dir + "/memory.stat", dropKey);
                used = droppable <= used ? used - droppable : 0;
                const uint64_t room = limit > used ? limit - used : 0;
                if (limit > 0 && room < leastRoom) {
                    leastRoom = room;
                    tightest.LimitBytes = limit;
                    tightest.UsedBytes = used;
                }
            }
            if (below.empty())
                break;
            below.erase(below.rfind('/'));
        }
    };
    walk(v2, "memory.max", "memory.current", "inactive_file");
    walk(v1, "memory.limit_in_bytes", "memory.usage_in_bytes", "total_inactive_file");
    return tightest;
}

// The memory this process may still take: the smaller of the machine's and its control group's.
inline TMemoryFigures WithinGroup(TMemoryFigures host, const TGroupMemory& group)
{
    if (group.LimitBytes == 0)
        return host;
    if (host.TotalBytes == 0 || group.LimitBytes < host.TotalBytes)
        host.TotalBytes = group.LimitBytes;
    // A full group still reads as known (1 byte), so it holds the next task back.
    const uint64_t room = std::max<uint64_t>(group.LimitBytes > group.UsedBytes ? group.LimitBytes - group.UsedBytes : 0, 1);
    if (host.AvailableBytes == 0 || room < host.AvailableBytes)
        host.AvailableBytes = room;
    return host;
}

// The available and total memory this process may use (the machine's, or its control group's
// where that is less) and this process's resident size, from /proc and /sys/fs/cgroup.
inline TMemoryFigures ReadMemoryFigures()
{
    TMemoryFigures m;
    if (FILE* f = std::fopen("/proc/meminfo", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            unsigned long long kb = 0;
            if (std::sscanf(line, "MemTotal: %llu kB", &kb) == 1)
                m.TotalBytes = kb * 1024;
            else if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1)
                m.AvailableBytes = kb * 1024;
        }
        std::fclose(f);
    }
    if (FILE* f = std::fopen("/proc/self/statm", "re")) {
        unsigned long long size = 0, resident = 0;
        if (std::fscanf(f, "%llu %llu", &size, &resident) == 2)
            m.ResidentBytes = resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
        std::fclose(f);
    }
    return WithinGroup(m, ReadGroupMemory());
}
