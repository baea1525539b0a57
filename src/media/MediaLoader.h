#pragma once

#include "media/EngineApi.h"

#include <string>

// The one shared loader of the media engine (the FFmpeg and SDL work lives in a shared library
// in the program's LibAV folder). The conversion component, the player and the probe all load
// through it, so the engine is opened once per process.
namespace MediaLoader {

// Opens the engine file in `folder` (dlopen), checks its interface version and that the FFmpeg
// libraries it runs with have the major versions it and this program were built for.
// Returns true when the engine is (now or already) loaded; a second call after success does
// nothing. On failure nothing stays loaded and LastError() says why.
bool LoadLibraries(const std::string& folder);
bool LibrariesLoaded();
std::string LastError();

// The loaded engine; nullptr before a successful LoadLibraries.
zengine::IEngine* Engine();

// The FFmpeg majors this program was built for.
zengine::LibraryVersions ExpectedVersions();

// Compares reported library majors with the expected ones; empty when they agree, otherwise a
// sentence naming the first library that differs. `what` says whose versions they are.
std::string CompareVersions(const zengine::LibraryVersions& found,
                            const zengine::LibraryVersions& expected, const std::string& what);

// Tries to open the engine file in `folder` without touching the shared state (so tests can
// try bad folders after the real engine is loaded). Returns the engine or nullptr with `error`.
zengine::IEngine* TryOpen(const std::string& folder, std::string& error);

}  // namespace MediaLoader
