/*
 * Loads the libraries of the conversion component, player and probe in turn; those already loaded
 * are skipped, and the first failure stops the rest.
 */
#include "media/MediaStartup.h"

#include "media/AVProbe.h"
#include "media/FFPlayer.h"
#include "media/FFmpegVCL.h"

bool LoadMediaLibraries(const std::string& folder)
{
    if (!TFFmpegVCL::LibrariesLoaded() && !TFFmpegVCL::LoadLibraries(folder))
        return false;
    if (!TFFPlayer::LibrariesLoaded() && !TFFPlayer::LoadLibraries(folder))
        return false;
    if (!TAVProbe::LibrariesLoaded() && !TAVProbe::LoadLibraries(folder))
        return false;
    return true;
}
