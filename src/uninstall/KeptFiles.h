#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The user's own files that an uninstall leaves in the program folder on purpose: the settings,
// the task list, the converted files, the snapshots and a staged update.
namespace KeptFiles {

// When everything still in `programDir` is the user's own, the names of what is there, sorted,
// folders with a trailing "/" ("Output/", "Setup.ini"). Empty when the folder is gone or empty,
// or when anything else is left in it.
std::vector<std::string> OnlyUserFilesLeft(const std::filesystem::path& programDir);

// Whether a failure line ("<path>: folder not empty") only says that the program folder, or one
// of the user's folders in `kept`, still holds the user's files.
bool AboutKeptFiles(const std::string& failure, const std::filesystem::path& programDir,
                    const std::vector<std::string>& kept);

}  // namespace KeptFiles
