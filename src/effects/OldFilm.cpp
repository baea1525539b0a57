#include "effects/OldFilm.h"

#include <algorithm>
#include <cstdint>

#include "effects/EffectState.h"
#include "effects/PictureOps.h"
#include "effects/Random.h"

void ResetOldFilmLines(TEffectState& state, int32_t level, int32_t width)
{
    state.Lines.clear();
    const int32_t count = level / 5 + 1;
    for (int32_t i = 0; i < count; ++i)
        state.Lines.push_back(NewOldFilmLine(state.Random, width));
}

void OldFilmPreStep(TFastDIB& picture, TEffectState& state)
{
    if (picture.Width <= 0 || picture.Height <= 0 || picture.BytesPerPixel < 3)
        return;
    const int32_t w = picture.Width, h = picture.Height;

    // The unscratched copy.
    TFastDIB& clean = state.Clean;
    clean = picture;

    // Draw every line present now once; replace the retired ones at the end of the list.
    TOLDLineList& lines = state.Lines;
    const size_t present = lines.size();
    for (size_t i = 0; i < present; ++i)
        lines[i]->Draw(picture);
    size_t retired = 0;
    for (size_t i = 0; i < present; ++i) {
        if (lines[i - retired]->Done) {
            lines.erase(lines.begin() + static_cast<ptrdiff_t>(i - retired));
            ++retired;
        }
    }
    for (size_t i = 0; i < retired; ++i)
        lines.push_back(NewOldFilmLine(state.Random, w));

    // Break the lines up: W x H bytes of the stored data (padding included) taken back from
    // the unscratched copy, each at a position drawn after a fresh reseed.
    const int64_t span = static_cast<int64_t>(w) * h * 3;
    const uint32_t n = static_cast<uint32_t>(std::min<int64_t>(span, INT32_MAX));
    uint8_t* dst = picture.Bits.data();
    const uint8_t* src = clean.Bits.data();
    TRandom& random = state.Random;
    for (int64_t k = 0, times = static_cast<int64_t>(w) * h; k < times; ++k) {
        random.Reseed();
        const int32_t p = random.Random(static_cast<int32_t>(n));
        dst[p] = src[p];
    }

    // The next texture frame, scaled to the picture and multiplied into it.
    if (!state.Texture || !NextTextureFrame(*state.Texture))
        return;
    TFastDIB& frame = state.TextureFrame;
    TFastDIB& scaled = state.TextureScaled;
    // An empty bitmap asks for the frame at its own size (the buffer is kept for reuse); the
    // scaling to the picture is ours.
    frame.Width = frame.Height = 0;
    if (!state.Texture->CopyFrameTo(frame) || frame.Width <= 0 || frame.Height <= 0)
        return;
    scaled.SetSize(w, h, picture.BytesPerPixel);
    ScaleBilinear(frame, scaled);
    MultiplyPictures(picture, scaled, picture);
}
