#include "media/engine/Common.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace zengine {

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
    if (std::string why = CheckRegularFile(path); !why.empty())
        return why;
    *ic = avformat_alloc_context();
    if (!*ic)
        return path + ": " + ErrorText(AVERROR(ENOMEM));
    if (deadline) {
        (*ic)->interrupt_callback.callback = &Deadline::callback;
        (*ic)->interrupt_callback.opaque = deadline;
    }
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
    return {};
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
