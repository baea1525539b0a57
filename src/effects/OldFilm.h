#pragma once

#include <cstdint>

#include "effects/OldFilmParts.h"
#include "media/FastDIB.h"

struct TEffectState;

// The Old Film step on a picture, with the lines and texture of the stream's effect state.

// Replaces every line of the state by level div 5 + 1 new lines spread over width.
void ResetOldFilmLines(TEffectState& state, int32_t level, int32_t width);

// The Old Film pre-step on a working picture: draw, retire and replace the state's lines, break
// them up into specks, and multiply the state's next texture frame into the picture (none
// without a texture).
void OldFilmPreStep(TFastDIB& picture, TEffectState& state);
