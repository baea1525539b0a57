#include "media/FFPlayer.h"

#include "media/MediaLoader.h"

bool TFFPlayer::LibrariesLoaded() { return MediaLoader::LibrariesLoaded(); }
bool TFFPlayer::LoadLibraries(const std::string& folder) { return MediaLoader::LoadLibraries(folder); }
