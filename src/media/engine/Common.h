#pragma once

// Small helpers shared by the engine's parts.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

namespace zengine {

// Owners of the libraries' contexts: each goes with its holder, on every path out.
struct CodecContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct ScalerFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct ResamplerFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct FilterGraphFree {
    void operator()(AVFilterGraph* g) const { avfilter_graph_free(&g); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using ScalerPtr = std::unique_ptr<SwsContext, ScalerFree>;
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerFree>;
using FilterGraphPtr = std::unique_ptr<AVFilterGraph, FilterGraphFree>;

// A scaler for the given conversion, reusing `sws` when its settings are the same (the
// library's cached context); empty when the conversion cannot be made.
inline void RenewScaler(ScalerPtr& sws, int srcW, int srcH, AVPixelFormat srcFormat, int dstW, int dstH,
                        AVPixelFormat dstFormat, int flags)
{
    sws.reset(sws_getCachedContext(sws.release(), srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, nullptr,
                                   nullptr, nullptr));
}

// How many of `available` input samples go to a resampler at once so that no more than about
// `maxOut` samples come out of it: a file that claims a tiny rate (a damaged header may say
// 1 Hz) would otherwise turn one frame into hours of samples in one piece. At least one sample,
// at most `available`; ordinary frames are taken whole.
int ResampleSlice(int64_t inRate, int64_t outRate, int64_t maxOut, int available);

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

// An open input and the deadline its reads check. FFmpeg copies the interrupt callback into
// every I/O context it opens, so the deadline lives in the same object as the context and goes
// only after it: whoever holds an InputFile holds both, and hands both on together.
struct InputFile {
    AVFormatContext* ic = nullptr;
    Deadline deadline;
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile() { avformat_close_input(&ic); }
};
using InputPtr = std::unique_ptr<InputFile>;

// Opens a local file for reading through FFmpeg. Only the file protocol is allowed (also for
// anything the file refers to), and the path is never read as a protocol name. Opening and
// probing may take `limit` at most (0: no limit); reads stop once `*cancel` is set (may be null) until the
// file is closed. Returns an empty string when `in` is open and its streams probed, otherwise
// the reason: "<path>: <library error>" or "<path>: could not find codec parameters".
//
// Probing a file decodes some of its pictures; adding a file, checking a task's input and
// converting it would probe the same file three times in a row. So the last file closed
// without having been read past its probing is kept, and opening the same, unchanged file
// (same device, inode, size and change times) with the same forced format takes it over,
// deadline and all, instead of probing again.
std::string OpenInputFile(InputPtr& in, const std::string& path, const AVInputFormat* format,
                          std::chrono::milliseconds limit, const std::atomic<bool>* cancel);

// Closes a file opened by OpenInputFile. `untouched`: nothing was read or sought since it was
// opened, so it may be kept for the next open of the same file.
void CloseInputFile(InputPtr& in, bool untouched);

// The stream of `type` a conversion or a viewer takes: the library's best choice, except that a
// cover picture attached to a sound file is never the video. -1: none.
int BestStream(const AVFormatContext* ic, AVMediaType type);

// How far a video stream's pictures are turned to be shown upright, clockwise: 0, 90, 180 or 270
// (from the display matrix that phones write).
int StreamRotation(const AVStream* st);

// The width at which a picture `width` pixels wide whose pixels have the shape `sar` shows with
// square pixels (the height kept); `width` itself for square or unknown shapes.
int SquarePixelWidth(int width, AVRational sar);

// Outputs are written under a hidden name in their folder and take their final name only when
// complete, so a killed run never leaves a broken file under a name that looks finished. The
// name carries the process id, so a later start can tell a killed run's leftovers from those
// of a run still going on.
std::string PartialOutputName(const std::string& finalName);

// The empty files that reserve the names of queued outputs are listed in a journal beside them
// (`journal`, one per converter and folder), so that a run killed before it reached them does not
// leave them behind either: NotePlaceholder appends one.
std::string PlaceholderJournal(const std::string& folder, uint64_t converterId);
void NotePlaceholder(const std::string& journal, const std::string& path);

// Removes what killed runs left in `folder`: their partial outputs, and their placeholders that
// are still empty. Runs of live processes are left alone.
void RemoveLeftovers(const std::string& folder);

// microseconds -> "hh:mm:ss.mmm", truncated.
std::string FormatTime(int64_t us);

}  // namespace zengine
