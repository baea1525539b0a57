#include "media/engine/Common.h"

#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>

namespace zengine {
namespace {

// What a file was when it was opened.
struct FileIdentity {
    std::string path;
    const AVInputFormat* format = nullptr;  // forced format; null: detected
    struct stat st {};
};

bool SameFile(const FileIdentity& a, const FileIdentity& b)
{
    return a.path == b.path && a.format == b.format && a.st.st_dev == b.st.st_dev && a.st.st_ino == b.st.st_ino &&
           a.st.st_size == b.st.st_size && a.st.st_mtim.tv_sec == b.st.st_mtim.tv_sec &&
           a.st.st_mtim.tv_nsec == b.st.st_mtim.tv_nsec && a.st.st_ctim.tv_sec == b.st.st_ctim.tv_sec &&
           a.st.st_ctim.tv_nsec == b.st.st_ctim.tv_nsec;
}

// The interrupt callback of an open file. The library's file layer copies callback and opaque
// once, when the file is opened, so they must stay valid for as long as the file is open,
// whoever holds it by then: they point here, and this points to the current holder's deadline
// (none while the file is kept).
struct Relay {
    std::atomic<Deadline*> deadline{nullptr};
    static int callback(void* self)
    {
        const Deadline* d = static_cast<Relay*>(self)->deadline.load();
        return d && d->expired() ? 1 : 0;
    }
};

// The files OpenInputFile has open, and the one kept after its close.
struct OpenFiles {
    std::mutex mutex;
    std::map<const AVFormatContext*, FileIdentity> open;
    std::map<const AVFormatContext*, std::unique_ptr<Relay>> relays;
    AVFormatContext* kept = nullptr;
    FileIdentity keptIdentity;
    ~OpenFiles() { avformat_close_input(&kept); }
};

OpenFiles& Files()
{
    static OpenFiles files;
    return files;
}

}  // namespace

std::string ErrorText(int code)
{
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

bool Deadline::expired() const
{
    if (cancel && *cancel)
        return true;
    return std::chrono::steady_clock::now() > until;
}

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

std::string OpenInputFile(AVFormatContext** ic, const std::string& path,
                          const AVInputFormat* format, Deadline* deadline)
{
    *ic = nullptr;
    if (std::string why = CheckRegularFile(path); !why.empty())
        return why;
    // Taken before opening: a change after this point shows as a different file next time.
    FileIdentity identity{path, format, {}};
    if (stat(path.c_str(), &identity.st) != 0)
        return path + ": " + ErrorText(AVERROR(errno));
    OpenFiles& files = Files();
    {
        std::lock_guard lock(files.mutex);
        if (files.kept && SameFile(files.keptIdentity, identity)) {
            *ic = files.kept;
            files.kept = nullptr;
            files.relays[*ic]->deadline = deadline;
            files.open[*ic] = identity;
            return {};
        }
    }
    *ic = avformat_alloc_context();
    if (!*ic)
        return path + ": " + ErrorText(AVERROR(ENOMEM));
    auto relay = std::make_unique<Relay>();
    relay->deadline = deadline;
    (*ic)->interrupt_callback.callback = &Relay::callback;
    (*ic)->interrupt_callback.opaque = relay.get();
    AVDictionary* opts = nullptr;
    av_dict_set(&opts, "protocol_whitelist", "file", 0);
    // Bounded probing: the library defaults, stated so they cannot grow unnoticed.
    av_dict_set(&opts, "probesize", "5000000", 0);
    av_dict_set(&opts, "analyzeduration", "5000000", 0);
    const std::string url = "file:" + path;
    int ret = avformat_open_input(ic, url.c_str(), format, &opts);
    av_dict_free(&opts);
    const auto timedOut = [&] { return deadline && deadline->expired(); };
    if (ret < 0)  // avformat_open_input freed the context
        return path + ": " + (timedOut() ? std::string("reading the file took too long") : ErrorText(ret));
    ret = avformat_find_stream_info(*ic, nullptr);
    if (ret < 0 || timedOut()) {
        avformat_close_input(ic);
        return path + ": could not find codec parameters";
    }
    std::lock_guard lock(files.mutex);
    files.open[*ic] = identity;
    files.relays[*ic] = std::move(relay);
    return {};
}

void CloseInputFile(AVFormatContext** ic, bool untouched)
{
    if (!*ic)
        return;
    AVFormatContext* previous = nullptr;
    std::unique_ptr<Relay> previousRelay, relay;
    OpenFiles& files = Files();
    {
        std::lock_guard lock(files.mutex);
        const auto it = files.open.find(*ic);
        if (untouched && it != files.open.end()) {
            files.relays[*ic]->deadline = nullptr;  // its deadline belongs to the closer
            previous = files.kept;
            if (previous)
                previousRelay = std::move(files.relays[previous]);
            files.relays.erase(previous);
            files.kept = *ic;
            files.keptIdentity = it->second;
            *ic = nullptr;
        } else if (const auto r = files.relays.find(*ic); r != files.relays.end()) {
            relay = std::move(r->second);
            files.relays.erase(r);
        }
        if (it != files.open.end())
            files.open.erase(it);
    }
    // The relays go after their files: closing may still call them.
    avformat_close_input(&previous);
    avformat_close_input(ic);
}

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
