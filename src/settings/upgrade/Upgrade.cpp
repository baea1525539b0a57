#include "Upgrade.h"

#include "settings/PathInside.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace Upgrade {

namespace {

constexpr const char* kBackupSuffix = ".upgrade-old";
constexpr const char* kNewSuffix = ".upgrade-new";

bool hasDotDot(const fs::path& p)
{
    for (const fs::path& part : p)
        if (part == "..")
            return true;
    return false;
}

std::string sysError(const std::string& what, const fs::path& p)
{
    return what + " " + p.string() + ": " + std::strerror(errno);
}

// Moves `from` to `to` atomically: a rename, or across file systems a copy beside `to` that is
// then renamed over it.
bool moveInto(const fs::path& from, const fs::path& to, std::string& error)
{
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    if (errno != EXDEV) {
        error = sysError("cannot move into", to);
        return false;
    }
    const fs::path tmp = to.string() + kNewSuffix;
    std::error_code ec;
    fs::copy_file(from, tmp, fs::copy_options::overwrite_existing, ec);
    if (ec || ::rename(tmp.c_str(), to.c_str()) != 0) {
        error = "cannot copy into " + to.string() + (ec ? ": " + ec.message() : "");
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace

Plan ReadPlan(const std::string& updateDat, const fs::path& programDir, const fs::path& stagingDir)
{
    Plan plan;
    std::error_code ec;
    const fs::path root = fs::canonical(programDir, ec);
    if (ec) {
        plan.error = "the program folder cannot be found";
        return plan;
    }
    const fs::path staging = fs::canonical(stagingDir, ec);
    if (ec) {
        plan.error = "the staging folder cannot be found";
        return plan;
    }
    std::istringstream in(updateDat);
    std::string line;
    if (!std::getline(in, line) || line.empty() || line.find('/') != std::string::npos || line == "." ||
        line == "..") {
        plan.error = "Update.dat does not start with the program's file name";
        return plan;
    }
    plan.program = line;
    std::set<fs::path> targets;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        const fs::path listed(line);
        auto refuse = [&](const std::string& why) {
            plan.error = line + ": " + why;
            plan.items.clear();
        };
        if (!listed.is_absolute() || hasDotDot(listed) || listed.filename().empty()) {
            refuse("not a full path of a file");
            return plan;
        }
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
        const fs::path relative = staged.lexically_relative(staging);
        const fs::path target = root / relative;
        if (relative.empty() || hasDotDot(relative) || !PathInside::Resolves(root, relative) ||
            PathInside::Within(staging, target)) {
            refuse("its place lies outside the program folder");
            return plan;
        }
        if (fs::is_directory(fs::symlink_status(target, ec))) {
            refuse("would replace a folder");
            return plan;
        }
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
    struct Done {
        fs::path target;
        std::optional<fs::path> backup;
    };
    std::vector<Done> done;
    std::vector<fs::path> madeDirs;

    auto rollback = [&] {
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            if (it->backup)
                ::rename(it->backup->c_str(), it->target.c_str());
            else
                ::unlink(it->target.c_str());
        }
        for (auto it = madeDirs.rbegin(); it != madeDirs.rend(); ++it)
            ::rmdir(it->c_str());
    };

    for (const Item& item : plan.items) {
        std::string error;
        // Folders the update brings.
        fs::path at;
        for (const fs::path& part : item.target.parent_path()) {
            at /= part;
            if (::mkdir(at.c_str(), 0755) == 0)
                madeDirs.push_back(at);
            else if (errno != EEXIST) {
                error = sysError("cannot make the folder", at);
                break;
            }
        }
        Done step{item.target, std::nullopt};
        struct stat old {};
        const bool replaces = error.empty() && ::lstat(item.target.c_str(), &old) == 0;
        if (replaces) {
            const fs::path backup = item.target.string() + kBackupSuffix;
            ::unlink(backup.c_str());
            if (::rename(item.target.c_str(), backup.c_str()) != 0)
                error = sysError("cannot keep a backup of", item.target);
            else
                step.backup = backup;
        }
        if (error.empty() && moveInto(item.staged, item.target, error)) {
            // A replaced program stays a program.
            if (replaces)
                ::chmod(item.target.c_str(), old.st_mode & 07777);
            done.push_back(step);
            continue;
        }
        if (step.backup)
            ::rename(step.backup->c_str(), step.target.c_str());
        rollback();
        return error;
    }
    for (const Done& d : done)
        if (d.backup)
            ::unlink(d.backup->c_str());
    return {};
}

bool WaitForExit(const fs::path& program, std::chrono::milliseconds timeout)
{
    std::error_code ec;
    const fs::path want = fs::canonical(program, ec);
    if (ec)
        return true;
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (true) {
        bool running = false;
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
    std::ifstream in(list, std::ios::binary);
    if (!in) {
        log = "no Update.dat in " + programDir.string();
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    in.close();
    // Nothing is touched, and nothing started again, while the program still runs.
    const std::string programName = text.str().substr(0, text.str().find('\n'));
    if (programName.find('/') == std::string::npos && !programName.empty() &&
        !WaitForExit(programDir / programName, waitLimit)) {
        log = "the program is still running; nothing was installed";
        return 1;
    }
    Plan plan = ReadPlan(text.str(), programDir, staging);
    int rc = 0;
    if (!plan.error.empty()) {
        log = "update refused: " + plan.error;
        rc = 1;
    } else if (std::string error = Install(plan); !error.empty()) {
        log = "update rolled back: " + error;
        rc = 1;
    }
    std::error_code ec;
    fs::remove_all(staging, ec);
    fs::remove(list, ec);

    if (!plan.program.empty()) {
        const fs::path program = programDir / plan.program;
        const std::string path = program.string();
        char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
        pid_t pid = 0;
        if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) {
            log += (log.empty() ? "" : "; ") + std::string("cannot start ") + path;
            rc = 1;
        }
    }
    return rc;
}

}  // namespace Upgrade
