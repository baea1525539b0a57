/*
 * Shared helpers of the media engine: FFmpeg error text, a cancel-or-timeout deadline for blocking
 * reads, opening and closing input files, stream and picture geometry, and the names and tidying
 * of temporary files. OpenInputFile and CloseInputFile share one process-wide table under a mutex:
 * each file opened is registered with its stat identity, and a file closed as untouched becomes
 * the single kept file, handed back by the next open of the same unchanged path and format.
 * Partial outputs and placeholder journals carry their process's pid in hidden names, which
 * RemoveLeftovers reads to delete only what dead processes left.
 */
#include "media/engine/Common.h"

extern "C" {
#include <libavutil/display.h>
}

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <map>
#include <mutex>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>
#include <cmath>
#include <cstdio>
#include <sys/stat.h>

namespace zengine {

std::string ErrorText(int code)
{
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

// Scales maxOut by inRate/outRate and clamps it to 1..available; e.g. 48000 to 44100 Hz with
// maxOut 1024 and 5000 available gives 1024*48000/44100 = 1114. Bad rates or bounds give all of
// available, never less than 1.
int ResampleSlice(int64_t inRate, int64_t outRate, int64_t maxOut, int available)
{
    if (available <= 1 || inRate <= 0 || outRate <= 0 || maxOut <= 0)
        return std::max(available, 1);
    // Rates and bounds are ints in the libraries, so the product cannot overflow.
    return static_cast<int>(std::clamp<int64_t>(maxOut * inRate / outRate, 1, available));
}

// True once the cancel flag, when one is set, reads true, or once the steady clock has passed
// until.
bool Deadline::expired() const
{
    if (cancel && *cancel)
        return true;
    return std::chrono::steady_clock::now() > until;
}

// Installed as the format context's interrupt callback with the Deadline as opaque; a nonzero
// return makes FFmpeg abort the blocking operation in progress.
int Deadline::callback(void* self) { return static_cast<const Deadline*>(self)->expired() ? 1 : 0; }

std::string CheckRegularFile(const std::string& path)
{
    struct stat st {};
    if (path.empty())
        return "No file name given.";
    if (stat(path.c_str(), &st) != 0)
        return path + ": " + ErrorText(AVERROR(errno));
    if (S_ISDIR(st.st_mode))
        return path + ": Is a directory";
    if (!S_ISREG(st.st_mode))
        return path + ": Not a regular file";
    return {};
}

namespace {

// What a file was when it was opened.
struct FileIdentity {
    std::string path;
    const AVInputFormat* format = nullptr;  // forced format; null: detected
    struct stat st {};
};

// Any difference in path, forced format, device, inode, size, or modification and status-change
// time to the nanosecond means the file is opened afresh.
bool SameFile(const FileIdentity& a, const FileIdentity& b)
{
    return a.path == b.path && a.format == b.format && a.st.st_dev == b.st.st_dev && a.st.st_ino == b.st.st_ino &&
           a.st.st_size == b.st.st_size && a.st.st_mtim.tv_sec == b.st.st_mtim.tv_sec &&
           a.st.st_mtim.tv_nsec == b.st.st_mtim.tv_nsec && a.st.st_ctim.tv_sec == b.st.st_ctim.tv_sec &&
           a.st.st_ctim.tv_nsec == b.st.st_ctim.tv_nsec;
}

// The files OpenInputFile has open, and the one kept after its close.
struct OpenFiles {
    std::mutex mutex;
    std::map<const InputFile*, FileIdentity> open;
    // At most one closed file is kept open for reuse; keptIdentity describes it.
    InputPtr kept;
    FileIdentity keptIdentity;
};

OpenFiles& Files()
{
    static OpenFiles files;
    return files;
}

}  // namespace

std::string OpenInputFile(InputPtr& in, const std::string& path, const AVInputFormat* format,
                          std::chrono::milliseconds limit, const std::atomic<bool>* cancel)
{
    in.reset();
    if (std::string why = CheckRegularFile(path); !why.empty())
        return why;
    // Taken before opening: a change after this point shows as a different file next time.
    FileIdentity identity{path, format, {}};
    if (stat(path.c_str(), &identity.st) != 0)
        return path + ": " + ErrorText(AVERROR(errno));
    OpenFiles& files = Files();
    {
        std::lock_guard lock(files.mutex);
        // The kept file is handed back without reopening or probing; it takes the caller's cancel
        // flag, but no time limit is armed for it.
        if (files.kept && SameFile(files.keptIdentity, identity)) {
            in = std::move(files.kept);
            in->deadline.cancel = cancel;
            files.open[in.get()] = identity;
            return {};
        }
    }
    in = std::make_unique<InputFile>();
    in->deadline.cancel = cancel;
    // A zero or negative limit arms no time limit here.
    if (limit.count() > 0)
        in->deadline.arm(limit);
    in->ic = avformat_alloc_context();
    if (!in->ic) {
        in.reset();
        return path + ": " + ErrorText(AVERROR(ENOMEM));
    }
    // Set before opening, so both avformat_open_input and avformat_find_stream_info can be
    // stopped.
    in->ic->interrupt_callback.callback = &Deadline::callback;
    in->ic->interrupt_callback.opaque = &in->deadline;
    AVDictionary* opts = nullptr;
    // Only the file protocol is allowed, and the path goes in as a file: URL so a colon in it is
    // not read as another protocol's prefix.
    av_dict_set(&opts, "protocol_whitelist", "file", 0);
    // Bounded probing: the library defaults, stated so they cannot grow unnoticed.
    av_dict_set(&opts, "probesize", "5000000", 0);
    av_dict_set(&opts, "analyzeduration", "5000000", 0);
    const std::string url = "file:" + path;
    int ret = avformat_open_input(&in->ic, url.c_str(), format, &opts);
    av_dict_free(&opts);
    if (ret < 0) {  // avformat_open_input freed the context
        // Read before the reset frees the deadline, so a timeout or cancel is reported as such
        // rather than as the library's code.
        const bool timedOut = in->deadline.expired();
        in.reset();
        return path + ": " + (timedOut ? std::string("reading the file took too long") : ErrorText(ret));
    }
    ret = avformat_find_stream_info(in->ic, nullptr);
    // A deadline that expires during the stream search fails the open even when the search
    // succeeded.
    if (ret < 0 || in->deadline.expired()) {
        in.reset();
        return path + ": could not find codec parameters";
    }
    in->deadline.disarm();
    std::lock_guard lock(files.mutex);
    files.open[in.get()] = identity;
    return {};
}

// With untouched true, a registered file becomes the kept file and the one kept before is closed;
// otherwise it is unregistered and closed. Either way in is empty afterwards.
void CloseInputFile(InputPtr& in, bool untouched)
{
    if (!in)
        return;
    InputPtr previous;
    {
        OpenFiles& files = Files();
        std::lock_guard lock(files.mutex);
        const auto it = files.open.find(in.get());
        if (untouched && it != files.open.end()) {
            // Its stop flag belongs to the one who closes it.
            in->deadline.cancel = nullptr;
            in->deadline.disarm();
            previous = std::move(files.kept);
            files.keptIdentity = it->second;
            files.open.erase(it);
            files.kept = std::move(in);
        } else if (it != files.open.end()) {
            files.open.erase(it);
        }
    }
    in.reset();  // closed outside the lock, as is the one kept before
}

// For video, a best pick that is an attached picture (cover art) is replaced by the first video
// stream that is not one; -1 when none is found.
int BestStream(const AVFormatContext* ic, AVMediaType type)
{
    const auto cover = [](const AVStream* st) { return (st->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0; };
    const int best = av_find_best_stream(const_cast<AVFormatContext*>(ic), type, -1, -1, nullptr, 0);
    if (best < 0 || type != AVMEDIA_TYPE_VIDEO || !cover(ic->streams[best]))
        return best < 0 ? -1 : best;
    for (unsigned i = 0; i < ic->nb_streams; ++i)
        if (ic->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !cover(ic->streams[i]))
            return static_cast<int>(i);
    return -1;
}

// Width with square pixels: width * sar.num / sar.den, e.g. 720 at 16:15 gives 768 and at 8:9
// gives 640, kept within 1..16384. Unset, invalid or square aspect returns width.
int SquarePixelWidth(int width, AVRational sar)
{
    if (sar.num <= 0 || sar.den <= 0 || sar.num == sar.den)
        return width;
    const int64_t w = av_rescale(width, sar.num, sar.den);
    return static_cast<int>(std::clamp<int64_t>(w, 1, 16384));
}

// Clockwise quarter turns from the display matrix: 0, 90, 180 or 270; 0 without a matrix or with
// an unreadable angle.
int StreamRotation(const AVStream* st)
{
    const auto* matrix = reinterpret_cast<const int32_t*>(
        av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (!matrix)
        return 0;
    const double angle = av_display_rotation_get(matrix);  // counter-clockwise
    if (std::isnan(angle))
        return 0;
    // Clockwise, to the nearest quarter turn.
    int quarter = static_cast<int>(std::lround(-angle / 90.0)) % 4;
    // E.g. 90 degrees counter-clockwise gives lround(-1) = -1, which becomes 3, so 270.
    if (quarter < 0)
        quarter += 4;
    return quarter * 90;
}

namespace {

// Marks both partial outputs and placeholder journals for RemoveLeftovers.
constexpr char kLeftoverPrefix[] = ".zandoval.";

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// Hidden name in the final file's folder, made unique by pid and a shared counter: /v/out.mp4 in
// process 4242 on its first call gives /v/.zandoval.4242.1.part.
std::string PartialOutputName(const std::string& finalName)
{
    static std::atomic<uint64_t> counter{0};
    return FolderOf(finalName) + kLeftoverPrefix + std::to_string(getpid()) + "." + std::to_string(++counter) +
           ".part";
}

std::string PlaceholderJournal(const std::string& folder, uint64_t converterId)
{
    std::string dir = folder;
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir + kLeftoverPrefix + std::to_string(getpid()) + "." + std::to_string(converterId) + ".names";
}

// Appends "inode name"; only the last path component is kept, since RemoveLeftovers looks the name
// up in the journal's own folder. The inode tells a later file under the same name apart.
void NotePlaceholder(const std::string& journal, const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return;
    // O_NOFOLLOW refuses a journal name that is a symbolic link.
    const int fd = open(journal.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;  // only the tidying after a killed run is lost
    const std::string name = path.substr(path.find_last_of('/') + 1);
    const std::string line = std::to_string(static_cast<unsigned long long>(st.st_ino)) + " " + name + "\n";
    [[maybe_unused]] const ssize_t n = write(fd, line.data(), line.size());
    close(fd);
}

// Deletes partial outputs and journals of processes that no longer exist, and the placeholders
// each such journal lists that are still empty with the same inode.
void RemoveLeftovers(const std::string& folder)
{
    std::string dir = folder;
    if (dir.empty())
        return;
    if (dir.back() != '/')
        dir += '/';
    DIR* d = opendir(dir.c_str());
    if (!d)
        return;
    // All names are read before anything is unlinked, so the directory does not change while being
    // read.
    std::vector<std::string> names;
    while (const dirent* e = readdir(d))
        names.emplace_back(e->d_name);
    closedir(d);
    const std::string prefix = kLeftoverPrefix;
    for (const std::string& name : names) {
        // ".zandoval.<pid>.<n>.part" or ".zandoval.<pid>.<n>.names"
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const bool part = name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0;
        const bool journal = name.size() > 6 && name.compare(name.size() - 6, 6, ".names") == 0;
        if (!part && !journal)
            continue;
        char* end = nullptr;
        const long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
        // Signal 0 only tests the pid: only ESRCH counts as gone, so a process of another user
        // still counts as running.
        if (pid <= 0 || !end || *end != '.' || (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH))
            continue;  // not ours, or its process still runs
        const std::string path = dir + name;
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (journal) {
            std::FILE* f = std::fopen(path.c_str(), "r");
            if (!f)
                continue;
            char line[4096];
            while (std::fgets(line, sizeof line, f)) {
                std::string text(line);
                if (!text.empty() && text.back() == '\n')
                    text.pop_back();
                const size_t space = text.find(' ');
                if (space == std::string::npos)
                    continue;
                const std::string placeholder = text.substr(space + 1);
                // A slash, "." or ".." would reach outside the folder.
                if (placeholder.empty() || placeholder.find('/') != std::string::npos || placeholder == "." ||
                    placeholder == "..")
                    continue;
                const unsigned long long ino = std::strtoull(text.c_str(), nullptr, 10);
                struct stat ps {};
                const std::string target = dir + placeholder;
                // Only the very file that was reserved, and only while it is still empty.
                if (lstat(target.c_str(), &ps) == 0 && S_ISREG(ps.st_mode) && ps.st_size == 0 &&
                    static_cast<unsigned long long>(ps.st_ino) == ino)
                    unlink(target.c_str());
            }
            std::fclose(f);
        }
        unlink(path.c_str());
    }
}

// Hours are not wrapped and negatives show as zero; e.g. 3723456789 us gives 01:02:03.456.
std::string FormatTime(int64_t us)
{
    if (us < 0)
        us = 0;
    const int64_t ms = us / 1000;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2d:%.2d:%.2d.%.3d", static_cast<int>(ms / 3600000),
                  static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60),
                  static_cast<int>(ms % 1000));
    return buf;
}

}  // namespace zengine
