#pragma once

// The boundary between the media front (in the program) and the media engine (the shared
// library in LibAV/). Both sides are built together by the same compiler, so plain abstract
// C++ classes cross it; objects are always destroyed through their virtual destructors, so
// memory is freed by the side that allocated it.

#include "effects/FastDIB.h"
#include "media/MediaInfo.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zengine {

// Raised whenever the interface below changes; the loader refuses an engine of another version.
constexpr int kApiVersion = 1;

// Major versions of the FFmpeg libraries.
struct LibraryVersions {
    int avutil = 0, avcodec = 0, avformat = 0, avfilter = 0, swscale = 0, swresample = 0;
    bool operator==(const LibraryVersions&) const = default;
};

// One open media file: facts and frame-by-frame decoding of its first video stream.
// Not thread-safe: one thread at a time.
class IProbe {
public:
    virtual ~IProbe() = default;
    virtual bool Open(const std::string& path, const std::string& formatName) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual std::string LastError() const = 0;
    virtual std::string InfoText() const = 0;
    virtual bool FileInfo(TFileStreamInfo& info) const = 0;
    virtual bool VideoInfo(TVideoStreamInfo& info) const = 0;
    virtual bool AudioInfo(TAudioStreamInfo& info) const = 0;
    virtual int AudioStreamCount() const = 0;
    virtual int VideoStreamCount() const = 0;
    virtual bool DecodeNextFrame() = 0;
    virtual bool AtEnd() const = 0;
    virtual bool Seek(int64_t positionUs) = 0;
    virtual bool CopyFrameTo(TFastDIB& bitmap) = 0;
    virtual int64_t FramePosition() const = 0;
};

class IEngine {
public:
    virtual int ApiVersion() const = 0;
    // The FFmpeg majors the engine was compiled against, and those of the libraries it runs with.
    virtual LibraryVersions BuiltFor() const = 0;
    virtual LibraryVersions Running() const = 0;
    // SDL's version as "major.minor.patch" (the player's picture and sound library).
    virtual std::string SdlVersion() const = 0;
    virtual std::unique_ptr<IProbe> CreateProbe() = 0;

protected:
    ~IEngine() = default;  // the engine object lives as long as the process
};

}  // namespace zengine

// The engine's only exported symbol.
#define ZANDOVAL_ENGINE_ENTRY "zandoval_engine"
extern "C" {
using ZandovalEngineEntry = zengine::IEngine* (*)();
}
