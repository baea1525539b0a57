#include "Remover.h"

#include "settings/PathInside.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string errnoText(int err)
{
    return std::strerror(err);
}

}  // namespace

Remover::Remover(const fs::path& programDir)
{
    std::error_code ec;
    root_ = fs::canonical(programDir, ec);
    rootValid_ = !ec && fs::is_directory(root_, ec);
    if (rootValid_) {
        rootFd_ = PathInside::OpenFolder(root_);
        rootValid_ = static_cast<bool>(rootFd_);
    }
}

Remover::~Remover() = default;

PathInside::Fd Remover::folderBelowRoot(const fs::path& resolved, const std::string& written)
{
    PathInside::Fd fd = PathInside::OpenFolderBelow(rootFd_.get(), resolved.lexically_relative(root_));
    if (!fd && errno != ENOENT)
        fail(written, errno == ELOOP || errno == ENOTDIR ? "changed into a link while being removed, left alone"
                                                         : errnoText(errno));
    return fd;
}

fs::path Remover::absolute(const std::string& written) const
{
    const fs::path p(written);
    return p.is_absolute() ? p : root_ / p;
}

bool Remover::inside(const fs::path& resolved) const
{
    // Compared by whole components, so "/opt/app2" is not inside "/opt/app".
    auto r = root_.begin();
    auto p = resolved.begin();
    for (; r != root_.end(); ++r, ++p)
        if (p == resolved.end() || *p != *r)
            return false;
    return true;
}

void Remover::fail(const std::string& written, const std::string& why)
{
    failures_.push_back(written + ": " + why);
}

void Remover::Remove(const UninstallList::Entry& entry)
{
    if (!rootValid_) {
        fail(entry.path, "the program folder cannot be found");
        return;
    }
    switch (entry.kind) {
    case UninstallList::Kind::File: removeFile(entry.path); break;
    case UninstallList::Kind::Dir: removeDir(entry.path, false); break;
    case UninstallList::Kind::SubDir: removeDir(entry.path, true); break;
    }
}

void Remover::removeFile(const std::string& written)
{
    const fs::path p = absolute(written);
    const fs::path name = p.filename();
    if (name.empty() || name == "." || name == "..") {
        fail(written, "not a file name");
        return;
    }
    std::error_code ec;
    // The folder holding the file, with every link followed; the file itself is not followed,
    // so a link is removed as a link.
    const fs::path folder = fs::canonical(p.parent_path(), ec);
    if (ec) {
        if (ec == std::errc::no_such_file_or_directory)
            return;  // its folder is gone, so is the file
        fail(written, ec.message());
        return;
    }
    if (!inside(folder)) {
        fail(written, "outside the program folder, left alone");
        return;
    }
    // The deletion goes through the folder's handle, reached without following a link: a folder
    // swapped for a link since the check above is not followed out of the program folder.
    const PathInside::Fd at = folderBelowRoot(folder, written);
    if (!at)
        return;
    struct stat st {};
    if (::fstatat(at.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            fail(written, errnoText(errno));
        return;
    }
    if (S_ISDIR(st.st_mode)) {
        fail(written, "is a folder, not a file");
        return;
    }
    if (::unlinkat(at.get(), name.c_str(), 0) != 0 && errno != ENOENT)
        fail(written, errno == EISDIR ? "is a folder, not a file" : errnoText(errno));
}

void Remover::removeDir(const std::string& written, bool climb)
{
    std::error_code ec;
    fs::path dir = fs::canonical(absolute(written), ec);
    if (ec) {
        if (ec != std::errc::no_such_file_or_directory)
            fail(written, ec.message());
        return;
    }
    if (!inside(dir)) {
        fail(written, "outside the program folder, left alone");
        return;
    }
    if (!fs::is_directory(dir, ec)) {
        fail(written, "not a folder");
        return;
    }
    bool first = true;
    while (true) {
        if (dir == root_) {
            // Last of all, see Finish. Named itself, a folder that stays is reported; reached by
            // climbing it is only a parent that still holds things.
            removeRoot_ = true;
            reportRoot_ = reportRoot_ || first;
            return;
        }
        // Removed from its parent's handle; a link in its place is not followed (ENOTDIR).
        const PathInside::Fd parent = folderBelowRoot(dir.parent_path(), written);
        if (!parent)
            return;
        if (::unlinkat(parent.get(), dir.filename().c_str(), AT_REMOVEDIR) != 0) {
            // Only the named folder is reported; a parent that still holds other things
            // simply ends the climb.
            if (first && errno != ENOENT)
                fail(written, errno == ENOTEMPTY || errno == EEXIST ? "folder not empty"
                              : errno == ENOTDIR                    ? "changed into a link while being removed, left alone"
                                                                    : errnoText(errno));
            return;
        }
        if (!climb)
            return;
        first = false;
        dir = dir.parent_path();
    }
}

void Remover::Finish()
{
    if (!removeRoot_ || !rootValid_)
        return;
    if (::rmdir(root_.c_str()) != 0 && errno != ENOENT && reportRoot_)
        fail(root_.string(), errno == ENOTEMPTY || errno == EEXIST ? "folder not empty" : errnoText(errno));
}

fs::path DataHome()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        return xdg;
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/") / ".local/share";
}

fs::path DesktopEntryPath(const fs::path& dataHome)
{
    return dataHome / "applications" / "zandoval.desktop";
}

std::vector<fs::path> DesktopIconPaths(const fs::path& dataHome)
{
    std::vector<fs::path> icons;
    for (const char* size : {"256x256", "48x48"})
        icons.push_back(dataHome / "icons" / "hicolor" / size / "apps" / "zandoval.png");
    return icons;
}

std::vector<std::string> RemoveDesktopEntry(const fs::path& dataHome, const fs::path& programDir)
{
    std::vector<std::string> failures;
    const fs::path entry = DesktopEntryPath(dataHome);
    std::string text;
    if (PathInside::ReadRegularFile(entry.string(), 1 << 20, text) != PathInside::ReadStatus::Read)
        return failures;
    std::error_code ec;
    // The folder may be gone by now (everything in it was removed): its parents still resolve.
    const fs::path folder = fs::weakly_canonical(programDir, ec);
    // The entry of another install of the program is not ours to remove.
    if (ec || text.find(folder.string() + "/") == std::string::npos)
        return failures;
    std::vector<fs::path> files = DesktopIconPaths(dataHome);
    files.insert(files.begin(), entry);
    for (const fs::path& p : files)
        if (::unlink(p.c_str()) != 0 && errno != ENOENT)
            failures.push_back(p.string() + ": " + errnoText(errno));
    return failures;
}
