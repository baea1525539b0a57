#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

// The outside updater: installs the files an update check staged. It reads "Update.dat" in the
// program folder (first line the program's file name, then the full path of every staged file)
// and moves each staged file from the staging folder to the same place below the program
// folder.
namespace Upgrade {

struct Item {
    std::filesystem::path staged;  // inside the staging folder
    std::filesystem::path target;  // the same relative place inside the program folder
};

// Far more than any update lists.
inline constexpr std::size_t kMaxListBytes = 16 << 20;

struct Plan {
    std::string program;  // the file name of the program to start again
    std::filesystem::path root, staging;  // both resolved
    std::vector<Item> items;
    std::string error;    // not empty: the list is refused and nothing is installed
};

// Checks the list: the staging folder must not be a link; every entry must be a regular file
// inside `stagingDir` (after following links), its target must stay inside `programDir` (no link leading out), must not be a folder
// or lie in the staging folder, and no target may appear twice.
Plan ReadPlan(const std::string& updateDat, const std::filesystem::path& programDir,
              const std::filesystem::path& stagingDir);

// Moves every staged file into place, through folder handles that never follow a link. Each replaced file is kept as a backup until all are in;
// if one step fails, every file already moved is put back, the folders made for the update are
// removed again, and the error is returned. Empty on success.
std::string Install(const Plan& plan);

// True once no process runs the program file `program` any more (false after `timeout`).
bool WaitForExit(const std::filesystem::path& program, std::chrono::milliseconds timeout);

// The whole run from the program folder: wait for the program to end, check the list, install,
// remove the staging folder and Update.dat, start the program again (also after a refused list
// or a rollback, which leave the installed files as they were). Returns the process exit code; reasons go to `log`.
int Run(const std::filesystem::path& programDir, std::chrono::milliseconds waitLimit, std::string& log);

}  // namespace Upgrade
