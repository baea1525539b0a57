/*
 * Tells whether an uninstall left only the user's own files in the program folder, and whether a
 * "folder not empty" failure concerns just those. OnlyUserFilesLeft checks the folder's top level
 * against fixed names, and its sorted result is passed to AboutKeptFiles as `kept`, whose folder
 * entries say which failing folders are excused.
 */
#include "KeptFiles.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace KeptFiles {
namespace {

// What the build's uninstall list leaves out as the user's (see WriteUninstallList.cmake).
constexpr std::array<std::string_view, 7> kUserFiles = {"Setup.ini",   "User.ini",   "Update.dat",  "Upgrade.log",
                                                        "Tasks.json", "Tasks.json.broken", "Watched.json"};
constexpr std::array<std::string_view, 4> kUserFolders = {"Output", "Snapshot", "Merge", "Update"};

bool isOneOf(const auto& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

constexpr std::string_view kNotEmpty = ": folder not empty";

}  // namespace

std::vector<std::string> OnlyUserFilesLeft(const fs::path& programDir)
{
    std::vector<std::string> kept;
    std::error_code ec;
    // An unknown name or a listing error makes the whole result empty. A link to a folder counts
    // as a file, so it passes only under a user file's name.
    for (fs::directory_iterator it(programDir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const bool folder = it->is_directory(ec) && !it->is_symlink(ec);
        if (folder && isOneOf(kUserFolders, name))
            kept.push_back(name + "/");
        else if (!folder && isOneOf(kUserFiles, name))
            kept.push_back(name);
        else
            return {};
    }
    if (ec)
        return {};
    std::sort(kept.begin(), kept.end());
    return kept;
}

bool AboutKeptFiles(const std::string& failure, const fs::path& programDir, const std::vector<std::string>& kept)
{
    // The length check requires a path before the suffix: "Output: folder not empty" gives
    // "Output", while the bare suffix returns false.
    if (failure.size() <= kNotEmpty.size() || !failure.ends_with(kNotEmpty))
        return false;
    fs::path named(failure.substr(0, failure.size() - kNotEmpty.size()));
    if (named.is_relative())
        named = programDir / named;
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(programDir, ec);
    named = fs::weakly_canonical(named, ec);
    if (ec)
        return false;
    if (named == root)
        return true;
    // Only entries ending in "/" are folders: "Output/" is compared as root/Output.
    for (const std::string& k : kept)
        if (k.ends_with('/') && named == root / k.substr(0, k.size() - 1))
            return true;
    return false;
}

}  // namespace KeptFiles
