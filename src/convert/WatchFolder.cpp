/*
 * Finds media files in one watched folder, judges when each is complete and remembers the outcome
 * in a JSON ledger. Each Look lists the folder in name order, skips files already taken or known
 * to the ledger with the same stamp, and tracks the rest by stamp and first sighting until Judge
 * calls them complete. A file Look hands out stays in `taken_` until Converted, Failed or Released
 * ends it. Converted and Failed move its stamp into the ledger. Whenever files leave the folder,
 * Look prunes their ledger entries and saves the ledger.
 */
#include "convert/WatchFolder.h"

#include "settings/PathInside.h"
#include "tasks/FileAdding.h"
#include "tasks/TaskListFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace Watch {

namespace {

// One text per mark, as the ledger file writes it.
constexpr struct {
    Mark mark;
    const char* text;
} kMarkTexts[] = {{Mark::Converted, "converted"}, {Mark::Failed, "failed"}, {Mark::Output, "output"}};

// A ledger file over this size is not read.
constexpr size_t kLedgerMaxBytes = 16u * 1024 * 1024;

bool isDigits(const char* s)
{
    if (!*s)
        return false;
    for (; *s; ++s)
        if (*s < '0' || *s > '9')
            return false;
    return true;
}

// The access mode in /proc/<pid>/fdinfo/<fd> ("flags:\t0100001", octal).
bool openForWriting(const std::string& fdinfo)
{
    std::string text;
    if (PathInside::ReadRegularFile(fdinfo, 4096, text) != PathInside::ReadStatus::Read)
        return false;
    const size_t at = text.find("flags:");
    if (at == std::string::npos)
        return false;
    // The value after "flags:" is octal; strtol skips the tab before it.
    const long flags = std::strtol(text.c_str() + at + 6, nullptr, 8);
    // Both write-only and read-write opens count as writing.
    return (flags & O_ACCMODE) != O_RDONLY;
}

std::vector<std::string> entriesOf(DIR* d)
{
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d))
        names.emplace_back(e->d_name);
    return names;
}

bool isMediaName(const std::string& name)
{
    if (name.empty() || name[0] == '.')
        return false;
    const std::string ext = FileAdding::LowerExtension(name);
    const auto& media = FileAdding::MediaExtensions();
    // LowerExtension keeps the leading point: ".mp4" is compared as "mp4", and a lone "." matches
    // nothing.
    return ext.size() > 1 && std::find(media.begin(), media.end(), ext.substr(1)) != media.end();
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The folder's one spelling, so that an output named through another one is still known.
std::string canonicalFolder(const std::string& dir)
{
    std::error_code ec;
    std::string path = std::filesystem::weakly_canonical(dir, ec).string();
    if (ec || path.empty())
        path = dir;
    // Trailing separators go, so "/a/b/" and "/a/b" give the same key, while "/" stays.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

}  // namespace

FileStamp StampOf(const std::string& path)
{
    struct stat st {};
    // lstat does not follow links, so a link, a folder or a missing file gets size -1, which Look
    // skips.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return {static_cast<int64_t>(st.st_size), int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec};
}

bool HeldOpenForWriting(const std::string& path)
{
    // stat follows links, so the device and inode are those of the file the name leads to.
    struct stat file {};
    if (::stat(path.c_str(), &file) != 0)
        return false;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return false;
    const std::vector<std::string> pids = entriesOf(proc);
    ::closedir(proc);
    for (const std::string& pid : pids) {
        if (!isDigits(pid.c_str()))
            continue;
        const std::string fdDir = "/proc/" + pid + "/fd";
        DIR* fds = ::opendir(fdDir.c_str());
        if (!fds)
            continue;  // gone, or another user's
        const std::vector<std::string> names = entriesOf(fds);
        ::closedir(fds);
        for (const std::string& fd : names) {
            if (!isDigits(fd.c_str()))
                continue;
            const std::string link = fdDir + "/" + fd;
            // Pipes, sockets and the like have no path: skip them before the costlier stat.
            char target[2];
            // Two bytes are enough to see whether the target starts with '/'; pipes and sockets
            // read as "pipe:[...]" or "socket:[...]".
            if (::readlink(link.c_str(), target, sizeof target) <= 0 || target[0] != '/')
                continue;
            struct stat opened {};
            // Device and inode, not the name, decide, so a writer that opened the file under
            // another name is still found.
            if (::stat(link.c_str(), &opened) != 0 || opened.st_dev != file.st_dev || opened.st_ino != file.st_ino)
                continue;
            if (openForWriting("/proc/" + pid + "/fdinfo/" + fd))
                return true;
        }
    }
    return false;
}

const char* MarkText(Mark mark)
{
    for (const auto& m : kMarkTexts)
        if (m.mark == mark)
            return m.text;
    return "";
}

bool Ledger::Load(std::string& error)
{
    entries_.clear();
    error.clear();
    std::string bytes;
    const PathInside::ReadStatus status = PathInside::ReadRegularFile(path_, kLedgerMaxBytes, bytes);
    if (status == PathInside::ReadStatus::Missing)
        return true;
    if (status != PathInside::ReadStatus::Read) {
        // errno still holds the reason the read gave.
        error = path_ + " " + PathInside::ReadProblem(status, errno);
        return false;
    }
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(bytes), &parse);
    if (!doc.isObject()) {
        error = path_ + " cannot be read: " + parse.errorString().toStdString();
        return false;
    }
    // Entries with an empty path or a state no mark has are dropped; a missing size reads as -1.
    for (const QJsonValue& v : doc.object().value("files").toArray()) {
        const QJsonObject o = v.toObject();
        const std::string path = o.value("path").toString().toStdString();
        const std::string mark = o.value("state").toString().toStdString();
        for (const auto& m : kMarkTexts)
            if (!path.empty() && mark == m.text)
                entries_[path] = {{o.value("size").toInteger(-1), o.value("mtime").toInteger()}, m.mark};
    }
    return true;
}

bool Ledger::Save(std::string& error) const
{
    QJsonArray files;
    for (const auto& [path, entry] : entries_)
        files.append(QJsonObject{{"path", QString::fromStdString(path)},
                                 {"size", static_cast<qint64>(entry.stamp.size)},
                                 {"mtime", static_cast<qint64>(entry.stamp.mtimeNs)},
                                 {"state", MarkText(entry.mark)}});
    const QJsonObject root{{"version", 1}, {"files", files}};
    // WriteTaskListText writes the whole JSON text to the ledger's path.
    return WriteTaskListText(path_, QJsonDocument(root).toJson(), error);
}

bool Ledger::Knows(const std::string& path, const FileStamp& stamp) const
{
    const auto it = entries_.find(path);
    return it != entries_.end() && it->second.stamp == stamp;
}

void Ledger::Note(const std::string& path, const FileStamp& stamp, Mark mark) { entries_[path] = {stamp, mark}; }

bool Ledger::Prune(const std::string& folder, const std::set<std::string>& present)
{
    bool pruned = false;
    for (auto it = entries_.begin(); it != entries_.end();) {
        // Only files directly in `folder` are compared: folderOf cuts at the last '/', so files in
        // subfolders stay.
        if (folderOf(it->first) == folder && !present.count(it->first)) {
            it = entries_.erase(it);
            pruned = true;
        } else {
            ++it;
        }
    }
    return pruned;
}

Folder::Folder(std::string folder, Clock::duration settle, Ledger& ledger)
    : folder_(canonicalFolder(folder)), settle_(settle), ledger_(ledger)
{
}

Folder::Poll Folder::Look(Clock::time_point at, bool (*heldOpen)(const std::string&))
{
    Poll poll;
    DIR* d = ::opendir(folder_.c_str());
    if (!d) {
        poll.readable = false;
        poll.error = folder_ + " cannot be read (" + std::strerror(errno) + ")";
        return poll;
    }
    std::vector<std::string> names = entriesOf(d);
    ::closedir(d);
    // The sorted names make `ready` come out in name order.
    std::sort(names.begin(), names.end());

    std::set<std::string> present;
    std::map<std::string, Sighting> seen;
    for (const std::string& name : names) {
        if (!isMediaName(name))
            continue;
        const std::string path = folder_ + "/" + name;
        const FileStamp stamp = StampOf(path);
        if (stamp.size < 0)
            continue;  // a folder, a link or gone
        present.insert(path);
        // A file already handed out, or one the ledger knows with this stamp, is neither tracked
        // nor judged.
        if (taken_.count(path) || ledger_.Knows(path, stamp))
            continue;
        const auto before = seen_.find(path);
        const bool same = before != seen_.end() && before->second.stamp == stamp;
        // An unchanged stamp keeps its first sighting. With a 2 s settle, a file seen at t0 is
        // Changing, at t0+1 s it is Settling, and from t0+2 s the writer check decides.
        seen[path] = same ? before->second : Sighting{stamp, at};
        const Readiness r = Judge(stamp, before == seen_.end() ? nullptr : &before->second.stamp,
                                  seen[path].since, at, settle_, [&] { return heldOpen(path); });
        // insert succeeds only the first time, so each held-open file is reported once until it
        // leaves the folder or is taken.
        if (r == Readiness::HeldOpen && toldHeldOpen_.insert(path).second)
            poll.heldOpen.push_back(path);
        if (r != Readiness::Complete)
            continue;
        poll.ready.push_back(path);
        // The file is taken now: later polls skip it until an outcome ends that.
        taken_[path] = stamp;
        seen.erase(path);
        toldHeldOpen_.erase(path);
    }
    // The new map holds only files still untaken and unknown, so anything that vanished or was
    // handed out loses its sighting.
    seen_ = std::move(seen);
    for (auto it = toldHeldOpen_.begin(); it != toldHeldOpen_.end();)
        it = present.count(*it) ? std::next(it) : toldHeldOpen_.erase(it);
    // What left the folder is forgotten: the ledger does not grow without end.
    if (ledger_.Prune(folder_, present)) {
        std::string error;
        // A failed save is not reported; the next prune tries again.
        ledger_.Save(error);
    }
    return poll;
}

void Folder::finish(const std::string& file, Mark mark)
{
    const auto it = taken_.find(file);
    // A file not handed out, or already ended, is ignored.
    if (it == taken_.end())
        return;
    ledger_.Note(file, it->second, mark);
    taken_.erase(it);
}

void Folder::Converted(const std::string& file, const std::string& output)
{
    finish(file, Mark::Converted);
    // Our own output in the watched folder is never a new file to convert.
    if (canonicalFolder(folderOf(output)) == folder_)
        ledger_.Note(output, StampOf(output), Mark::Output);
}

void Folder::Failed(const std::string& file) { finish(file, Mark::Failed); }

// The ledger is left untouched and the sighting is already gone, so the next Look sees the file as
// new and it must settle again before it is handed out.
void Folder::Released(const std::string& file) { taken_.erase(file); }

}  // namespace Watch
