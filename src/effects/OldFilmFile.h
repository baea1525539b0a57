#pragma once

#include <string>

class TAVProbe;

// The Old Film texture file, data/oldfilm.dat in the program folder, read through a media probe.
// The effect dialog opens it before it is shown and every conversion run before it starts; both
// refuse to go on when it cannot be opened or holds no video.

// The texture's path in the program folder.
std::string OldFilmTexturePath();

// Opens the texture on `probe` (replacing whatever the probe had open) and makes it the
// OldFilmTexture the Old Film step reads. False when the file cannot be opened or has no video
// stream: the probe is then closed and OldFilmTexture is null.
bool OpenOldFilmTexture(TAVProbe& probe);

// The Old Film step stops reading the probe (OldFilmTexture becomes null); the probe is left as
// it is (for a probe that is about to go away, or that serves something else now).
void DropOldFilmTexture();

// Drops the texture and closes the probe it was opened on.
void CloseOldFilmTexture();
