#pragma once

#include <cstdint>
#include <vector>

#include "effects/OldFilmParts.h"
#include "effects/Random.h"
#include "media/FastDIB.h"

// What the effect chain carries from one picture to the next for one stream of pictures: a task
// being converted, or the effect dialog's preview. Each has its own, so tasks that convert side
// by side share nothing; one thread uses a state at a time.
struct TEffectState {
    TRandom Random;                     // Noise and Old Film draw from it
    TOLDLineList Lines;                 // Old Film's scratch lines
    TTextureSource* Texture = nullptr;  // Old Film's texture, owned by whoever set it; none: no texture

    // Pictures kept for reuse: a conversion sends every frame of the same size through here.
    TFastDIB Work;                     // the region of the frame the chain works on
    TFastDIB Clean;                    // Old Film: the picture before its lines
    TFastDIB TextureFrame;             // Old Film: the texture frame at its own size
    TFastDIB TextureScaled;            // Old Film: the texture frame at the picture's size
    std::vector<uint16_t> Pairs;       // byte-pair tables of the colour steps
};
