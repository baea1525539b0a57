#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// A watched folder: media files that appear in it are converted once each, when complete.
// Plain logic without an event loop: the caller polls (FolderWatcher drives it from Qt), with
// the time passed in, so a test decides when time passes.
namespace Watch {

using Clock = std::chrono::steady_clock;

// What identifies one version of a file: a file replaced or rewritten is a new one.
struct FileStamp {
    int64_t size = -1;
    int64_t mtimeNs = 0;  // modification time, nanoseconds since the epoch
    bool operator==(const FileStamp&) const = default;
};

// The stamp of a regular file (not followed through a link); size -1 when it is none.
FileStamp StampOf(const std::string& path);

// True when a process that we may look at holds `path` open for writing. Read from
// /proc/<pid>/fd (the open files, compared by device and inode) and /proc/<pid>/fdinfo (their
// access mode): the kernel's own account, which sees a writer that keeps a file open between
// writes, whatever its name. Processes of other users are not visible to an ordinary user; for
// their files the settle period alone decides.
bool HeldOpenForWriting(const std::string& path);

// How a file seen by a poll stands.
enum class Readiness {
    Empty,       // no bytes yet: a file just created
    Changing,    // first seen, or its size or time changed since the last poll
    Settling,    // unchanged, but not yet for the whole settle period
    HeldOpen,    // unchanged for the settle period, but a writer still holds it open
    Complete,    // unchanged for the settle period and nobody writes it: take it
};

// The completeness rule. `previous` is the stamp of the last poll and `since` when it was first
// seen with that stamp (nullptr: not seen before); `heldOpen` is asked only when the rest says
// complete, as it costs a walk through /proc.
template <typename HeldOpenFn>
Readiness Judge(const FileStamp& now, const FileStamp* previous, Clock::time_point since, Clock::time_point at,
                Clock::duration settle, HeldOpenFn heldOpen)
{
    if (now.size <= 0)
        return Readiness::Empty;
    if (!previous || !(*previous == now))
        return Readiness::Changing;
    if (at - since < settle)
        return Readiness::Settling;
    return heldOpen() ? Readiness::HeldOpen : Readiness::Complete;
}

// What the ledger remembers of a file.
enum class Mark { Converted, Failed, Output };
const char* MarkText(Mark mark);

// The files already dealt with: converted, failed (reported once; not tried again until the
// file changes) and the program's own outputs, each with its stamp. Kept in a file beside the
// task list, written whole to a new file that is renamed over the old one.
class Ledger {
public:
    explicit Ledger(std::string path) : path_(std::move(path)) {}
    const std::string& Path() const { return path_; }

    // Reads the file; no file is an empty ledger. False with `error` naming the file and the
    // reason when it cannot be read (the ledger is then empty).
    bool Load(std::string& error);
    bool Save(std::string& error) const;

    // True when `path` is remembered with this very stamp.
    bool Knows(const std::string& path, const FileStamp& stamp) const;
    void Note(const std::string& path, const FileStamp& stamp, Mark mark);
    // Forgets the files of `folder` (ending without '/') that are not in `present`.
    bool Prune(const std::string& folder, const std::set<std::string>& present);
    size_t Size() const { return entries_.size(); }

private:
    struct Entry {
        FileStamp stamp;
        Mark mark = Mark::Converted;
    };
    std::string path_;
    std::map<std::string, Entry> entries_;
};

// The ledger's file name, beside the task list in the settings folder.
inline constexpr const char* kLedgerFileName = "Watched.json";

// One watched folder (not its subfolders). Only regular files with a media extension count;
// hidden names (a partial output of ours, a download in progress) never do.
class Folder {
public:
    Folder(std::string folder, Clock::duration settle, Ledger& ledger);
    const std::string& Path() const { return folder_; }

    struct Poll {
        bool readable = true;
        std::string error;                  // why the folder cannot be read
        std::vector<std::string> ready;     // complete files, now taken: each needs an outcome
        std::vector<std::string> heldOpen;  // complete but still held by a writer; each told once
    };
    // Looks at the folder at time `at`; `heldOpen` tells whether a writer holds a file open.
    Poll Look(Clock::time_point at, bool (*heldOpen)(const std::string&) = &HeldOpenForWriting);

    // The outcome of a file `Look` handed out. Converted and Failed are remembered in the
    // ledger; Released gives it back untouched (the run was stopped before its end), to be
    // taken again. `output` of a converted file is remembered too when it lies in the folder.
    void Converted(const std::string& file, const std::string& output);
    void Failed(const std::string& file);
    void Released(const std::string& file);
    // Files handed out that have no outcome yet.
    size_t Taken() const { return taken_.size(); }

private:
    struct Sighting {
        FileStamp stamp;
        Clock::time_point since;
    };
    void finish(const std::string& file, Mark mark);

    std::string folder_;
    Clock::duration settle_;
    Ledger& ledger_;
    std::map<std::string, Sighting> seen_;
    std::map<std::string, FileStamp> taken_;
    std::set<std::string> toldHeldOpen_;
};

}  // namespace Watch
