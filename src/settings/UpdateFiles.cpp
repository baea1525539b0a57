/*
 * Turns each entry of a parsed download list into a relative path below the program folder and
 * refuses any that could land elsewhere. Plan passes each entry through TargetFolder and FileName
 * and joins the results. It then checks the joined path with StaysInside and against the staging
 * folder's name. It stops at the first refusal and leaves a message in error.
 */
#include "settings/UpdateFiles.h"

#include "settings/PathInside.h"

#include <set>

namespace fs = std::filesystem;

namespace UpdateFiles {

namespace {

bool hasControl(std::string_view s)
{
    // The cast keeps bytes of 0x80 and above from reading as negative and being flagged.
    for (const char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return true;
    return false;
}

}  // namespace

std::optional<std::string> TargetFolder(std::string_view folderLine)
{
    if (!folderLine.empty() && folderLine.back() == '\r')
        folderLine.remove_suffix(1);
    // A line of eight characters or fewer gives an empty folder, which means the program folder
    // itself. Eight characters followed by "\plugins\codec" gives "plugins/codec/".
    std::string folder(folderLine.size() > 8 ? folderLine.substr(8) : std::string_view());
    if (!folder.empty() && folder.front() == '\\')
        folder.erase(0, 1);
    for (char& c : folder)
        if (c == '\\')
            c = '/';
    if (folder.empty())
        return folder;
    if (folder.front() == '/' || folder.find("..") != std::string::npos || hasControl(folder) ||
        folder.find(':') != std::string::npos)
        return std::nullopt;
    if (folder.back() != '/')
        folder += '/';
    // Empty or "." parts would let two spellings name one place.
    for (const fs::path& part : fs::path(folder).parent_path())
        if (part.empty() || part == ".")
            return std::nullopt;
    // Path iteration skips repeated separators, so the loop above cannot see "//" and it is
    // searched for in the text. That loop walks parent_path because the trailing '/' would give an
    // empty last element.
    if (folder.find("//") != std::string::npos)
        return std::nullopt;
    return folder;
}

std::optional<std::string> FileName(std::string_view address)
{
    // For "dl/codec.dll?v=3", the query is dropped and the name is "codec.dll". An address with no
    // '/' is used as a name whole.
    const size_t cut = address.find_first_of("?#");
    if (cut != std::string_view::npos)
        address = address.substr(0, cut);
    const size_t slash = address.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? address : address.substr(slash + 1);
    if (name.empty() || name == "." || name.find("..") != std::string_view::npos ||
        name.find('\\') != std::string_view::npos || hasControl(name))
        return std::nullopt;
    return std::string(name);
}

bool StaysInside(const fs::path& programDir, const fs::path& relative)
{
    std::error_code ec;
    const fs::path root = fs::canonical(programDir, ec);
    // canonical fails unless programDir exists. Absolute paths and ".." parts are refused before
    // PathInside::Resolves is consulted.
    if (ec || relative.is_absolute())
        return false;
    for (const fs::path& part : relative)
        if (part == "..")
            return false;
    return PathInside::Resolves(root, relative);
}

std::optional<std::vector<Target>> Plan(const std::vector<UpdateText::File>& files, const fs::path& programDir,
                                        const std::string& stagingName, std::string& error)
{
    std::vector<Target> targets;
    std::set<std::string> seen;
    for (const UpdateText::File& f : files) {
        const auto folder = TargetFolder(f.folderLine);
        const auto name = FileName(f.address);
        if (!folder || !name) {
            error = f.address + ": its folder or file name would leave the program folder";
            return std::nullopt;
        }
        const std::string relative = *folder + *name;
        // With no '/', the whole relative path is its top part. So a file named like the staging
        // folder, placed directly in the program folder, is refused as well.
        const std::string top = relative.substr(0, relative.find('/'));
        if (top == stagingName || !StaysInside(programDir, relative)) {
            error = f.address + ": its place lies outside the program folder";
            return std::nullopt;
        }
        if (!seen.insert(relative).second) {
            error = f.address + ": two files for one place";
            return std::nullopt;
        }
        targets.push_back({f.address, relative, f.sha256});
    }
    return targets;
}

}  // namespace UpdateFiles
