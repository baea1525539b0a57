/*
 * Turns a path into its canonical form only when it names an existing folder; any failing
 * filesystem call yields nothing.
 */
#include "platform/Desktop.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace Desktop {

std::optional<std::string> FolderToOpen(const std::string& path)
{
    if (path.empty())
        return std::nullopt;
    std::error_code ec;
    const fs::path absolute = fs::absolute(fs::path(path), ec);
    // is_directory follows links, so a link to a folder passes.
    if (ec || !fs::is_directory(absolute, ec) || ec)
        return std::nullopt;
    const fs::path canonical = fs::canonical(absolute, ec);
    if (ec)
        return std::nullopt;
    return canonical.string();
}

}  // namespace Desktop
