#include "Upgrade.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

// Started by the converter with no arguments after it staged an update; works in its own folder.
int main()
{
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        std::fprintf(stderr, "Upgrade: cannot find its own folder\n");
        return 1;
    }
    std::string log;
    const int rc = Upgrade::Run(self.parent_path(), std::chrono::seconds(30), log);
    if (!log.empty())
        std::fprintf(stderr, "Upgrade: %s\n", log.c_str());
    return rc;
}
