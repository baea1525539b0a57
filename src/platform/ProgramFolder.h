#pragma once

#include <string>

// Where the program's files are. Both folders end with '/'.
namespace ProgramFolder {

// The folder of the running program (format.dat, LibAV/, data/, Complete.wav).
std::string programDir();

// Where Setup.ini, User.ini and the "Output", "Snapshot" and "Merge" folders live: the program
// folder when it is writable, otherwise $XDG_CONFIG_HOME/Zandoval/ (a system-wide install).
std::string settingsDir();

// Tests point both folders elsewhere; empty strings restore the real ones.
void setForTesting(const std::string& programDir, const std::string& settingsDir);

}  // namespace ProgramFolder
