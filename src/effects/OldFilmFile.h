#pragma once

#include <cstdint>
#include <string>

#include "effects/OldFilmParts.h"
#include "media/AVProbe.h"

// The Old Film texture file, data/oldfilm.dat in the program folder, read through a media probe.
// The effect dialog and every task that converts with Old Film read it through a probe of their
// own (a probe serves one thread at a time); the dialog and a run refuse to start when it cannot
// be opened or holds no video.

// The texture's path in the program folder.
std::string OldFilmTexturePath();

// Whether the texture file opens and holds pictures (it is closed again at once).
bool OldFilmTextureUsable();

// The texture file open on a probe of its own, served to the Old Film step.
class TOldFilmTexture {
public:
    // Opens (or opens again) the file. False when it cannot be opened or has no video: the
    // texture is then closed.
    bool Open();
    void Close();
    // What the Old Film step reads; null while closed.
    TTextureSource* Source() { return open_ ? &texture_ : nullptr; }
    bool IsOpen() const { return open_; }
    // Position of the texture frame decoded last, microseconds; -1 if none.
    int64_t FramePosition() const { return probe_.FramePosition(); }

private:
    TAVProbe probe_;
    TProbeTexture<TAVProbe> texture_{probe_};
    bool open_ = false;
};
