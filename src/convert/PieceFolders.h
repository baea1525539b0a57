#pragma once

#include <string>

// The temporary folders zandoval-cli joins pieces in: "zandoval-merge-<pid>-<start>-XXXXXX" in
// the temporary folder, marked with the process that owns them, so that what a killed run left
// is removed by a later one while the folders of runs still going on stay.
namespace PieceFolders {

// Makes a new folder for this process in `tempDir`; its path, or empty when it cannot be made.
std::string Make(const std::string& tempDir);

// Removes the piece folders in `tempDir` whose process has ended (folders of this user only,
// never through a link).
void RemoveLeftovers(const std::string& tempDir);

}  // namespace PieceFolders
