#pragma once

#include "settings/UpdateText.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where the files of a download list go. Downloads land in a staging folder, in the same
// relative place they will have in the program folder; the updater moves them in later.
namespace UpdateFiles {

// The folder of a folder line: the line less its first 8 characters, a leading "\" dropped,
// "\" read as "/", ending with "/" unless empty. Nothing for a folder that could leave the
// program folder: absolute, with "..", or with control characters.
std::optional<std::string> TargetFolder(std::string_view folderLine);

// The file name of a download address: the part after its last "/" (query and fragment
// dropped). Nothing for an empty name, ".", "..", a name holding "..", "\" or control
// characters.
std::optional<std::string> FileName(std::string_view address);

// True when `relative` below `programDir` stays inside it once the links of the parts that
// already exist are followed.
bool StaysInside(const std::filesystem::path& programDir, const std::filesystem::path& relative);

struct Target {
    std::string address;
    std::string relative;  // folder + name, below the program folder
    std::string sha256;
};

// The targets of a download list, in list order, or nothing (with `error`) when one is refused:
// its folder or name is refused, it would leave the program folder, it lies in the staging
// folder `stagingName`, or two files have the same place.
std::optional<std::vector<Target>> Plan(const std::vector<UpdateText::File>& files,
                                        const std::filesystem::path& programDir,
                                        const std::string& stagingName, std::string& error);

}  // namespace UpdateFiles
