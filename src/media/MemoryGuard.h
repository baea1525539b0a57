#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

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

// The machine's available and total memory and this process's resident size, from /proc.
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
    return m;
}
