#include "convert/PieceFolders.h"

#include "platform/ProcessMark.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace PieceFolders {

namespace {

constexpr char kPrefix[] = "zandoval-merge-";
constexpr size_t kRandomPart = 7;  // "-XXXXXX"

}  // namespace

std::string Make(const std::string& tempDir)
{
    std::string pattern = (fs::path(tempDir) / (kPrefix + ProcessMark::Own() + "-XXXXXX")).string();
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

void RemoveLeftovers(const std::string& tempDir)
{
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(tempDir, ec)) {
        const std::string name = e.path().filename().string();
        const size_t prefix = sizeof kPrefix - 1;
        if (name.compare(0, prefix, kPrefix) != 0 || name.size() <= prefix + kRandomPart)
            continue;
        // Folders of older versions carry no mark: whose they are cannot be told.
        if (!ProcessMark::Ended(name.substr(prefix, name.size() - prefix - kRandomPart)))
            continue;
        struct stat st {};
        if (::lstat(e.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        std::error_code removeError;
        fs::remove_all(e.path(), removeError);  // links inside go as links
    }
}

}  // namespace PieceFolders
