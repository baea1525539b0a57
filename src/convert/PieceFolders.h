#pragma once

#include <string>
#include <vector>

// The temporary folders zandoval-cli joins pieces in: "zandoval-merge-<pid>-<start>-XXXXXX" in
// the temporary folder, marked with the process that owns them, so that what a killed run left
// is removed by a later one while the folders of runs still going on stay.
namespace PieceFolders {

// Makes a new folder for this process in `tempDir`; its path, or empty when it cannot be made.
std::string Make(const std::string& tempDir);

// Removes the piece folders in `tempDir` whose process has ended (folders of this user only,
// never through a link).
void RemoveLeftovers(const std::string& tempDir);

// The pieces a run writes into a folder it shares with other runs (the program's "Merge"
// folder) are listed, before they are written, in a journal of the process there, so that what a
// killed run left can be told from the pieces of a copy still running. NotePieces writes the
// journal (`pieces` are paths in `folder`; an empty list removes it), RemoveDeadPieces removes
// the pieces listed by processes that have ended, and their journals.
void NotePieces(const std::string& folder, const std::vector<std::string>& pieces);
void RemoveDeadPieces(const std::string& folder);

}  // namespace PieceFolders
