#pragma once

#include <string>

// The preview player. Only the library loading is here so far; playback follows.
class TFFPlayer {
public:
    // The shared loader of the media engine (see media/MediaLoader.h); the player also needs
    // the engine's picture and sound library (SDL), which the engine brings along.
    static bool LibrariesLoaded();
    static bool LoadLibraries(const std::string& folder);
};
