#pragma once

// Small helpers shared by the engine's parts.

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

#include <atomic>
#include <chrono>
#include <string>

namespace zengine {

// The library's text for an error code.
std::string ErrorText(int code);

// A deadline checked by FFmpeg's interrupt callback, so that no read can block for ever.
struct Deadline {
    std::chrono::steady_clock::time_point until = std::chrono::steady_clock::time_point::max();
    const std::atomic<bool>* cancel = nullptr;  // optional stop flag
    void arm(std::chrono::milliseconds ms) { until = std::chrono::steady_clock::now() + ms; }
    void disarm() { until = std::chrono::steady_clock::time_point::max(); }
    bool expired() const;
    static int callback(void* self);
};

// Checks that `path` names a regular file (not a folder, pipe or device, which could block or
// never end); returns an empty string when it does, otherwise the reason.
std::string CheckRegularFile(const std::string& path);

// Opens a local file for reading through FFmpeg. Only the file protocol is allowed (also for
// anything the file refers to), and the path is never read as a protocol name.
// Returns an empty string when `ic` is open and its streams probed, otherwise the reason:
// "<path>: <library error>" or "<path>: could not find codec parameters".
//
// Probing a file decodes some of its pictures; adding a file, checking a task's input and
// converting it would probe the same file three times in a row. So the last file closed
// without having been read past its probing is kept, and opening the same, unchanged file
// (same device, inode, size and change times) with the same forced format takes it over
// instead of probing again.
std::string OpenInputFile(AVFormatContext** ic, const std::string& path, const AVInputFormat* format,
                  Deadline* deadline);

// Closes a file opened by OpenInputFile and sets `*ic` to null. `untouched`: nothing was read
// or sought since it was opened, so it may be kept for the next open of the same file.
void CloseInputFile(AVFormatContext** ic, bool untouched);

// microseconds -> "hh:mm:ss.mmm", truncated.
std::string FormatTime(int64_t us);

}  // namespace zengine
