#include "effects/OldFilmFile.h"

#include "effects/OldFilm.h"
#include "media/AVProbe.h"
#include "platform/ProgramFolder.h"

#include <memory>

namespace {

// The probe the texture was last opened on, served to the Old Film step.
std::unique_ptr<TProbeTexture<TAVProbe>> g_texture;
TAVProbe* g_probe = nullptr;

}  // namespace

std::string OldFilmTexturePath()
{
    return ProgramFolder::programDir() + "data/oldfilm.dat";
}

bool OpenOldFilmTexture(TAVProbe& probe)
{
    DropOldFilmTexture();
    probe.CloseMedia();
    // A file that opens but holds no pictures is as unusable as a missing one.
    if (!probe.OpenMedia(OldFilmTexturePath()) || probe.VideoStreamCount() <= 0) {
        probe.CloseMedia();
        return false;
    }
    g_texture = std::make_unique<TProbeTexture<TAVProbe>>(probe);
    g_probe = &probe;
    OldFilmTexture = g_texture.get();
    return true;
}

void DropOldFilmTexture()
{
    if (g_texture && OldFilmTexture == g_texture.get())
        OldFilmTexture = nullptr;
    g_texture.reset();
    g_probe = nullptr;
}

void CloseOldFilmTexture()
{
    TAVProbe* probe = g_probe;
    DropOldFilmTexture();
    if (probe)
        probe->CloseMedia();
}
