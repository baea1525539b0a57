/*
 * Installs a staged update from outside the program. Run reads Update.dat as a regular file and
 * waits until the program named on its first line no longer runs. ReadPlan then checks every
 * listed staged file and maps it to the same relative place below the program folder. Install
 * moves each file through folder handles, keeping backups of replaced files and undoing every step
 * if one fails. Run finally removes the staging folder and the list, then starts the program
 * again.
 */
#include "Upgrade.h"

#include "settings/PathInside.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <set>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Passed to posix_spawn, so the restarted program inherits this process's environment.
extern char** environ;

namespace fs = std::filesystem;

namespace Upgrade {

namespace {

// A replaced file is renamed to its name plus this suffix, beside the original, until the install
// completes.
constexpr const char* kBackupSuffix = ".upgrade-old";
// Name of the temporary copy used when a move crosses file systems.
constexpr const char* kNewSuffix = ".upgrade-new";

// Compares whole components, so "a/../b" is caught while a name such as "a..b" is not.
bool hasDotDot(const fs::path& p)
{
    for (const fs::path& part : p)
        if (part == "..")
            return true;
    return false;
}

// Reads errno when called, so it must come straight after the failing system call.
std::string sysError(const std::string& what, const fs::path& p)
{
    return what + " " + p.string() + ": " + std::strerror(errno);
}

// Moves `name` from the folder `from` to the folder `to` (both open handles) atomically: a
// rename, or across file systems a copy beside the target that is then renamed over it. Neither
// the staged file nor anything in the way is followed if it is a link.
bool moveInto(int from, int to, const std::string& name, const fs::path& shown, std::string& error)
{
    // On the same file system a single rename is enough and is atomic.
    if (::renameat(from, name.c_str(), to, name.c_str()) == 0)
        return true;
    // Only a cross-device error falls back to copying; any other failure is final.
    if (errno != EXDEV) {
        error = sysError("cannot move into", shown);
        return false;
    }
    const std::string tmp = name + kNewSuffix;
    bool ok = false;
    {
        // The destination is opened only if the source opened; otherwise out holds -1 and ok
        // starts false.
        const PathInside::Fd in(::openat(from, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        const PathInside::Fd out(
            in ? ::openat(to, tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644) : -1);
        ok = static_cast<bool>(out);
        char buffer[65536];
        ssize_t n = 0;
        // A read of 0 is end of file. An interrupted read is retried, and an error or short write
        // stops the copy as failed.
        while (ok && (n = ::read(in.get(), buffer, sizeof buffer)) != 0) {
            if (n < 0 && errno == EINTR)
                continue;
            ok = n > 0 && ::write(out.get(), buffer, static_cast<size_t>(n)) == n;
        }
        // The data is synced before the rename, so the name never points at a partly written file.
        ok = ok && ::fsync(out.get()) == 0;
    }
    // On any failure the temporary copy is removed and the target name is left untouched.
    if (!ok || ::renameat(to, tmp.c_str(), to, name.c_str()) != 0) {
        error = sysError("cannot copy into", shown);
        ::unlinkat(to, tmp.c_str(), 0);
        return false;
    }
    return true;
}

}  // namespace

Plan ReadPlan(const std::string& updateDat, const fs::path& programDir, const fs::path& stagingDir)
{
    Plan plan;
    std::error_code ec;
    // The program folder is resolved through links, and every target is built on this resolved
    // root.
    const fs::path root = fs::canonical(programDir, ec);
    if (ec) {
        plan.error = "the program folder cannot be found";
        return plan;
    }
    struct stat stagingLink {};
    // Checked with lstat before canonical, which would otherwise follow the link silently.
    if (::lstat(stagingDir.c_str(), &stagingLink) == 0 && S_ISLNK(stagingLink.st_mode)) {
        plan.error = "the staging folder " + stagingDir.string() + " is a link";
        return plan;
    }
    const fs::path staging = fs::canonical(stagingDir, ec);
    if (ec) {
        plan.error = "the staging folder cannot be found";
        return plan;
    }
    plan.root = root;
    plan.staging = staging;
    std::istringstream in(updateDat);
    std::string line;
    // The first line must be a bare file name: not empty, no slash, not "." or "..".
    if (!std::getline(in, line) || line.empty() || line.find('/') != std::string::npos || line == "." ||
        line == "..") {
        plan.error = "Update.dat does not start with the program's file name";
        return plan;
    }
    plan.program = line;
    std::set<fs::path> targets;
    while (std::getline(in, line)) {
        // Lists written with CRLF endings are accepted.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        const fs::path listed(line);
        // Clearing items means a refused plan never carries a partial list.
        auto refuse = [&](const std::string& why) {
            plan.error = line + ": " + why;
            plan.items.clear();
        };
        // For example, "/opt/x/Update/lib/a.so" passes, while a relative path or one ending in "/"
        // is refused.
        if (!listed.is_absolute() || hasDotDot(listed) || listed.filename().empty()) {
            refuse("not a full path of a file");
            return plan;
        }
        // Only the folder part is resolved, so links in folders are followed. The file itself is
        // then looked at without following, so a link as the staged file is refused.
        const fs::path folder = fs::canonical(listed.parent_path(), ec);
        if (ec || !PathInside::Within(staging, folder)) {
            refuse("not in the staging folder");
            return plan;
        }
        const fs::path staged = folder / listed.filename();
        if (!fs::is_regular_file(fs::symlink_status(staged, ec))) {
            refuse("not a staged file");
            return plan;
        }
        // With staging /opt/x/Update and staged /opt/x/Update/lib/a.so, relative is lib/a.so and
        // the target is /opt/x/lib/a.so.
        const fs::path relative = staged.lexically_relative(staging);
        const fs::path target = root / relative;
        if (relative.empty() || hasDotDot(relative) || !PathInside::Resolves(root, relative) ||
            PathInside::Within(staging, target)) {
            refuse("its place lies outside the program folder");
            return plan;
        }
        // symlink_status does not follow, so only a real folder at the target counts here.
        if (fs::is_directory(fs::symlink_status(target, ec))) {
            refuse("would replace a folder");
            return plan;
        }
        // The set holds targets already accepted; a second entry for one refuses the whole list.
        if (!targets.insert(target).second) {
            refuse("listed twice");
            return plan;
        }
        plan.items.push_back({staged, target});
    }
    return plan;
}

std::string Install(const Plan& plan)
{
    // Every move starts from the program folder's and the staging folder's handles and walks
    // down without following links, so a folder swapped for a link since ReadPlan checked the
    // list makes the step fail instead of reaching outside.
    const PathInside::Fd root = PathInside::OpenFolder(plan.root);
    const fs::path stagingBelow = plan.staging.lexically_relative(plan.root);
    // The staging handle is walked down from the root handle when staging lies inside the program
    // folder. Otherwise it is opened directly, refusing a link at the last step.
    const PathInside::Fd staging =
        !root ? PathInside::Fd()
        : PathInside::Within(plan.root, plan.staging)
            ? PathInside::OpenFolderBelow(root.get(), stagingBelow)
            : PathInside::Fd(::open(plan.staging.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!root || !staging)
        return sysError("cannot open the folder", !root ? plan.root : plan.staging);

    // One record per completed move, telling rollback whether to restore a backup or just delete
    // the new file.
    struct Done {
        fs::path relative;  // of the target, below the program folder
        bool backup = false;
    };
    std::vector<Done> done;
    std::vector<fs::path> madeDirs;  // below the program folder, in the order made
    auto folderOf = [&](const fs::path& relative) { return PathInside::OpenFolderBelow(root.get(), relative.parent_path()); };
    auto name = [](const fs::path& relative) { return relative.filename().string(); };
    auto backupOf = [](const std::string& n) { return n + kBackupSuffix; };

    // Undoes in reverse order: restore each backup over the new file, or unlink a file that was
    // new. It then removes made folders, newest first; removing a folder that is not empty fails
    // and leaves it.
    auto rollback = [&] {
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            const PathInside::Fd at = folderOf(it->relative);
            if (!at)
                continue;
            if (it->backup)
                ::renameat(at.get(), backupOf(name(it->relative)).c_str(), at.get(), name(it->relative).c_str());
            else
                ::unlinkat(at.get(), name(it->relative).c_str(), 0);
        }
        for (auto it = madeDirs.rbegin(); it != madeDirs.rend(); ++it)
            if (const PathInside::Fd at = folderOf(*it))
                ::unlinkat(at.get(), name(*it).c_str(), AT_REMOVEDIR);
    };

    for (const Item& item : plan.items) {
        std::string error;
        const fs::path relative = item.target.lexically_relative(plan.root);
        const std::string file = name(relative);
        const PathInside::Fd from = PathInside::OpenFolderBelow(staging.get(), item.staged.lexically_relative(plan.staging).parent_path());
        // Folders the update brings are made on the way.
        const PathInside::Fd to = PathInside::OpenFolderBelow(root.get(), relative.parent_path(), true, &madeDirs);
        struct stat staged {};
        // The staged file is checked again at move time, without following links, since the list
        // was checked earlier.
        if (!from || ::fstatat(from.get(), file.c_str(), &staged, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(staged.st_mode))
            error = item.staged.string() + ": no longer a staged file";
        else if (!to)
            error = sysError("cannot move into", item.target);
        Done step{relative, false};
        struct stat old {};
        // Anything already at the target name, including a link, which is not followed, gets a
        // backup.
        const bool replaces = error.empty() && ::fstatat(to.get(), file.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
        if (replaces) {
            ::unlinkat(to.get(), backupOf(file).c_str(), 0);
            if (::renameat(to.get(), file.c_str(), to.get(), backupOf(file).c_str()) != 0)
                error = sysError("cannot keep a backup of", item.target);
            else
                step.backup = true;
        }
        if (error.empty() && moveInto(from.get(), to.get(), file, item.target, error)) {
            // A replaced program stays a program.
            if (replaces)
                ::fchmodat(to.get(), file.c_str(), old.st_mode & 07777, 0);
            done.push_back(step);
            continue;
        }
        // The failing step is not yet in done, so its own backup is put back here before the
        // earlier steps are rolled back.
        if (step.backup)
            ::renameat(to.get(), backupOf(file).c_str(), to.get(), file.c_str());
        rollback();
        return error;
    }
    // Backups are deleted only after every file is in place.
    for (const Done& d : done)
        if (d.backup)
            if (const PathInside::Fd at = folderOf(d.relative))
                ::unlinkat(at.get(), backupOf(name(d.relative)).c_str(), 0);
    return {};
}

bool WaitForExit(const fs::path& program, std::chrono::milliseconds timeout)
{
    std::error_code ec;
    // A program file that cannot be resolved, for example a missing one, counts as not running.
    const fs::path want = fs::canonical(program, ec);
    if (ec)
        return true;
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (true) {
        bool running = false;
        // Polls /proc every 100 ms. It compares each numeric entry's exe link with the resolved
        // program path and skips this process's own pid. If /proc cannot be listed, nothing counts
        // as running.
        for (const auto& proc : fs::directory_iterator("/proc", ec)) {
            const std::string name = proc.path().filename().string();
            if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            std::error_code linkError;
            const fs::path exe = fs::read_symlink(proc.path() / "exe", linkError);
            if (!linkError && exe == want && std::stoi(name) != ::getpid()) {
                running = true;
                break;
            }
        }
        if (!running)
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

int Run(const fs::path& programDir, std::chrono::milliseconds waitLimit, std::string& log)
{
    const fs::path list = programDir / "Update.dat";
    const fs::path staging = programDir / "Update";
    // Only a regular file is read: a FIFO in its place would wait for a writer for ever.
    std::string text;
    // The list is read only up to kMaxListBytes, 16 << 20 = 16777216 bytes.
    const PathInside::ReadStatus read = PathInside::ReadRegularFile(list.string(), kMaxListBytes, text);
    if (read != PathInside::ReadStatus::Read) {
        log = read == PathInside::ReadStatus::Missing ? "no Update.dat in " + programDir.string()
                                                      : list.string() + " " + PathInside::ReadProblem(read) +
                                                            "; nothing was installed";
        return 1;
    }
    // Nothing is touched, and nothing started again, while the program still runs.
    const std::string programName = text.substr(0, text.find('\n'));
    // Waiting happens only for a bare program name. A first line with a slash is refused by
    // ReadPlan anyway.
    if (programName.find('/') == std::string::npos && !programName.empty() &&
        !WaitForExit(programDir / programName, waitLimit)) {
        log = "the program is still running; nothing was installed";
        return 1;
    }
    Plan plan = ReadPlan(text, programDir, staging);
    int rc = 0;
    if (!plan.error.empty()) {
        log = "update refused: " + plan.error;
        rc = 1;
    } else if (std::string error = Install(plan); !error.empty()) {
        log = "update rolled back: " + error;
        rc = 1;
    }
    // The staging folder and the list are removed whether the update was installed, refused or
    // rolled back.
    std::error_code ec;
    fs::remove_all(staging, ec);
    fs::remove(list, ec);

    // plan.program is set only after both folders resolved and the first line passed, so otherwise
    // nothing is restarted.
    if (!plan.program.empty()) {
        const fs::path program = programDir / plan.program;
        const std::string path = program.string();
        char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
        pid_t pid = 0;
        // The program is started without waiting for it; this process's exit code reports only
        // this run.
        if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) {
            log += (log.empty() ? "" : "; ") + std::string("cannot start ") + path;
            rc = 1;
        }
    }
    return rc;
}

}  // namespace Upgrade
