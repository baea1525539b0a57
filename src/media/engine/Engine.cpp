/*
 * Implements the engine interface as one static object that an exported C function hands out. It
 * reports the library versions it was compiled against and those loaded at run time, plus the SDL
 * version. It creates probes, converters and players through their factory functions, and passes
 * picture writing and leftover removal straight to the free functions of the same names. The
 * constructor lowers FFmpeg's log level once, when the static engine is first built.
 */
#include "media/EngineApi.h"
#include "media/FFmpegVersions.h"
#include "media/engine/Common.h"
#include "media/engine/Converter.h"
#include "media/engine/Player.h"
#include "media/engine/Probe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <SDL2/SDL_version.h>

namespace zengine {
namespace {

class Engine final : public IEngine {
public:
    // Failures reach the caller as LastError texts; the library's own messages stay quiet.
    Engine() { av_log_set_level(AV_LOG_FATAL); }

    int ApiVersion() const override { return kApiVersion; }

    LibraryVersions BuiltFor() const override { return CompiledVersions(); }

    // Each field keeps only the major number, which AV_VERSION_MAJOR pulls out of the packed
    // version the loaded library reports.
    LibraryVersions Running() const override
    {
        LibraryVersions v;
        v.avutil = AV_VERSION_MAJOR(avutil_version());
        v.avcodec = AV_VERSION_MAJOR(avcodec_version());
        v.avformat = AV_VERSION_MAJOR(avformat_version());
        v.avfilter = AV_VERSION_MAJOR(avfilter_version());
        v.swscale = AV_VERSION_MAJOR(swscale_version());
        v.swresample = AV_VERSION_MAJOR(swresample_version());
        return v;
    }

    std::string SdlVersion() const override
    {
        SDL_version v;
        SDL_GetVersion(&v);
        return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
    }

    std::unique_ptr<IProbe> CreateProbe() override { return MakeProbe(); }
    std::unique_ptr<IConverter> CreateConverter() override { return MakeConverter(); }
    std::unique_ptr<IPlayer> CreatePlayer() override { return MakePlayer(); }
    std::string WritePicture(const TFastDIB& picture, const std::string& path, TPictureFormat format) override
    {
        return WritePictureFile(picture, path, format);
    }
    void RemoveLeftovers(const std::string& folder) override { zengine::RemoveLeftovers(folder); }
};

}  // namespace
}  // namespace zengine

// The media engine's entry point; the loader looks this symbol up after dlopen.
extern "C" __attribute__((visibility("default"))) zengine::IEngine* zandoval_engine()
{
    // A function-local static is built on the first call; every later caller gets the same pointer
    // for the life of the process.
    static zengine::Engine engine;
    return &engine;
}
