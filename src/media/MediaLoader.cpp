#include "media/MediaLoader.h"

#include "media/FFmpegVersions.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <mutex>

namespace MediaLoader {
namespace {

std::mutex gMutex;
zengine::IEngine* gEngine = nullptr;
std::string gError;

std::string joinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

}  // namespace

zengine::LibraryVersions ExpectedVersions() { return zengine::CompiledVersions(); }

std::string CompareVersions(const zengine::LibraryVersions& found,
                            const zengine::LibraryVersions& expected, const std::string& what)
{
    const struct {
        const char* name;
        int found, expected;
    } libs[] = {
        {"libavutil", found.avutil, expected.avutil},
        {"libavcodec", found.avcodec, expected.avcodec},
        {"libavformat", found.avformat, expected.avformat},
        {"libavfilter", found.avfilter, expected.avfilter},
        {"libswscale", found.swscale, expected.swscale},
        {"libswresample", found.swresample, expected.swresample},
    };
    for (const auto& lib : libs) {
        if (lib.found != lib.expected)
            return what + " " + lib.name + " version " + std::to_string(lib.found) +
                   ", but version " + std::to_string(lib.expected) + " is required.";
    }
    return {};
}

zengine::IEngine* TryOpen(const std::string& folder, std::string& error)
{
    struct stat st {};
    if (folder.empty() || stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "The media library folder " + folder + " does not exist.";
        return nullptr;
    }
    const std::string file = joinPath(folder, ZANDOVAL_ENGINE_FILE);
    if (stat(file.c_str(), &st) != 0) {
        error = "The media engine " + file + " is missing.";
        return nullptr;
    }
    dlerror();
    // The engine itself is linked to bind all its imports at load (-z now), so a library in the
    // folder that lacks a function the engine calls is refused here. The libraries beneath it
    // bind as their own builds ask, as they do in any program: RTLD_NOW would force every call
    // site of some two hundred libraries to be looked up at once, a good part of the start-up.
    void* handle = dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = "The media engine " + file + " cannot be loaded: " + (why ? why : "unknown error");
        return nullptr;
    }
    auto entry = reinterpret_cast<ZandovalEngineEntry>(dlsym(handle, ZANDOVAL_ENGINE_ENTRY));
    zengine::IEngine* engine = entry ? entry() : nullptr;
    if (!engine) {
        error = "The file " + file + " is not a media engine of this program.";
        dlclose(handle);
        return nullptr;
    }
    if (engine->ApiVersion() != zengine::kApiVersion) {
        error = "The media engine " + file + " has interface version " +
                std::to_string(engine->ApiVersion()) + ", but version " +
                std::to_string(zengine::kApiVersion) + " is required.";
        dlclose(handle);
        return nullptr;
    }
    error = CompareVersions(engine->BuiltFor(), ExpectedVersions(), "The media engine was built for");
    if (error.empty())
        error = CompareVersions(engine->Running(), ExpectedVersions(), "The media engine runs with");
    if (!error.empty()) {
        dlclose(handle);
        return nullptr;
    }
    // Never unloaded: the FFmpeg and SDL libraries stay for the life of the process.
    return engine;
}

bool LoadLibraries(const std::string& folder)
{
    std::lock_guard lock(gMutex);
    if (gEngine)
        return true;
    std::string error;
    gEngine = TryOpen(folder, error);
    gError = gEngine ? std::string() : error;
    return gEngine != nullptr;
}

bool LibrariesLoaded()
{
    std::lock_guard lock(gMutex);
    return gEngine != nullptr;
}

std::string LastError()
{
    std::lock_guard lock(gMutex);
    return gError;
}

zengine::IEngine* Engine()
{
    std::lock_guard lock(gMutex);
    return gEngine;
}

}  // namespace MediaLoader
