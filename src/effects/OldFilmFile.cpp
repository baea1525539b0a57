#include "effects/OldFilmFile.h"

#include "platform/ProgramFolder.h"

std::string OldFilmTexturePath()
{
    return ProgramFolder::programDir() + "data/oldfilm.dat";
}

bool OldFilmTextureUsable()
{
    TOldFilmTexture texture;
    return texture.Open();
}

bool TOldFilmTexture::Open()
{
    Close();
    // A file that opens but holds no pictures is as unusable as a missing one.
    if (!probe_.OpenMedia(OldFilmTexturePath()) || probe_.VideoStreamCount() <= 0) {
        probe_.CloseMedia();
        return false;
    }
    open_ = true;
    return true;
}

void TOldFilmTexture::Close()
{
    open_ = false;
    probe_.CloseMedia();
}
