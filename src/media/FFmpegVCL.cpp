#include "media/FFmpegVCL.h"

#include "media/MediaLoader.h"

bool TFFmpegVCL::LibrariesLoaded() { return MediaLoader::LibrariesLoaded(); }
bool TFFmpegVCL::LoadLibraries(const std::string& folder) { return MediaLoader::LoadLibraries(folder); }
