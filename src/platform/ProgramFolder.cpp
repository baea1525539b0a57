/*
 * Finds the program folder through /proc/self/exe and chooses a settings folder, with test
 * overrides guarded by a mutex. settingsDir calls programDir, so a program-folder override also
 * moves the writability check.
 */
#include "platform/ProgramFolder.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::mutex g_lock;
std::string g_programOverride;
std::string g_settingsOverride;

std::string withSlash(std::string s)
{
    if (s.empty() || s.back() != '/')
        s += '/';
    return s;
}

std::string realProgramDir()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Without the exe link the working directory stands in; if that fails too, the result is "/".
    if (ec)
        return withSlash(fs::current_path(ec).string());
    return withSlash(exe.parent_path().string());
}

}  // namespace

namespace ProgramFolder {

std::string programDir()
{
    {
        std::lock_guard lock(g_lock);
        if (!g_programOverride.empty())
            return g_programOverride;
    }
    // Computed once, on the first call without an override, and kept for the rest of the process.
    static const std::string dir = realProgramDir();
    return dir;
}

std::string settingsDir()
{
    {
        std::lock_guard lock(g_lock);
        if (!g_settingsOverride.empty())
            return g_settingsOverride;
    }
    const std::string prog = programDir();
    // A writable program folder wins; otherwise the XDG or HOME config folder, with /tmp as a last
    // resort.
    if (::access(prog.c_str(), W_OK) == 0)
        return prog;
    std::string base;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = std::string(h) + "/.config";
    else
        base = "/tmp";
    const std::string dir = withSlash(base) + "Zandoval/";
    std::error_code ec;
    // A failure to create the folder is ignored and the path is returned anyway.
    fs::create_directories(dir, ec);
    return dir;
}

void setForTesting(const std::string& programDir, const std::string& settingsDir)
{
    std::lock_guard lock(g_lock);
    g_programOverride = programDir.empty() ? std::string() : withSlash(programDir);
    g_settingsOverride = settingsDir.empty() ? std::string() : withSlash(settingsDir);
}

}  // namespace ProgramFolder
