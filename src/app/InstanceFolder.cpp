/*
 * Picks and checks the private folder that holds the single-instance socket, and reads the user id
 * of the process on the other end. Choose prefers the runtime folder when Problem accepts it, and
 * otherwise makes a per-user folder through Make, which runs the same check. PeerUid is what
 * PeerAllowed compares against the caller's own uid.
 */
#include "app/InstanceFolder.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>

namespace InstanceFolder {

std::string Problem(const std::string& dir, uid_t uid)
{
    struct stat st {};
    // lstat reports on the name itself, so a link is caught below and never followed.
    if (::lstat(dir.c_str(), &st) != 0)
        return dir + " cannot be used (" + std::strerror(errno) + ")";
    if (S_ISLNK(st.st_mode))
        return dir + " is a link, not a private folder";
    if (!S_ISDIR(st.st_mode))
        return dir + " is not a folder";
    if (st.st_uid != uid)
        return dir + " belongs to another user";
    // Any permission bit for the group or others fails the check.
    if ((st.st_mode & 077) != 0)
        return dir + " may be entered by other users";
    return {};
}

std::string Make(const std::string& dir, uid_t uid)
{
    // mkdir takes the umask off 0700 at most, and never follows a link at the name.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return dir + " cannot be made (" + std::strerror(errno) + ")";
    return Problem(dir, uid);
}

std::string Choose(const std::string& runtimeDir, const std::string& tempDir, uid_t uid, std::string& problem)
{
    problem.clear();
    // A relative runtime folder is ignored, not resolved.
    if (!runtimeDir.empty() && runtimeDir.front() == '/' && Problem(runtimeDir, uid).empty())
        return runtimeDir;
    std::string base = tempDir.empty() ? std::string("/tmp") : tempDir;
    if (base.back() != '/')
        base += '/';
    // For example uid 1000 with tempDir empty gives "/tmp/zandoval-1000".
    const std::string dir = base + "zandoval-" + std::to_string(uid);
    problem = Make(dir, uid);
    return problem.empty() ? dir : std::string();
}

std::optional<uid_t> PeerUid(int fd)
{
    struct ucred cred {};
    socklen_t size = sizeof cred;
    // A reply whose size differs from struct ucred counts as a failure.
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred)
        return std::nullopt;
    return cred.uid;
}

}  // namespace InstanceFolder
