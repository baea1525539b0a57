#pragma once

#include <string>

// The conversion component. Only the library loading is here so far; the tasks follow.
class TFFmpegVCL {
public:
    // The shared loader of the media engine (see media/MediaLoader.h).
    static bool LibrariesLoaded();
    static bool LoadLibraries(const std::string& folder);
};
