#include "effects/OldFilm.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "effects/EffectState.h"
#include "effects/PictureOps.h"
#include "effects/Random.h"

TOLDLine::TOLDLine(int32_t x, int32_t life, double speed, uint32_t color)
    : Done(false), Life(life), X(x), Speed(speed), Color(color)
{
}

void TOLDLine::Draw(TFastDIB& bitmap)
{
    const double column = std::nearbyint(X);  // the default rounding: halves to even
    if (column >= 0 && column < bitmap.Width && bitmap.BytesPerPixel >= 3) {
        const int32_t x = static_cast<int32_t>(column);
        const uint8_t b = static_cast<uint8_t>(Color >> 16), g = static_cast<uint8_t>(Color >> 8),
                      r = static_cast<uint8_t>(Color);
        for (int32_t y = 0; y < bitmap.Height; ++y) {
            uint8_t* p = bitmap.Pixel(x, y);
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    }
    X += Speed;
    --Life;
    if (Life <= 0)
        Done = true;
}

std::unique_ptr<TOLDLine> NewOldFilmLine(TRandom& random, int32_t width)
{
    random.Reseed();
    const int32_t life = 10 + random.Random(90);
    const double speed = (random.Random(10) - 5) / 5.0;
    const int32_t x = random.Random(width);
    return std::make_unique<TOLDLine>(x, life, speed, 0u);
}

void ResetOldFilmLines(TEffectState& state, int32_t level, int32_t width)
{
    state.Lines.clear();
    const int32_t count = level / 5 + 1;
    for (int32_t i = 0; i < count; ++i)
        state.Lines.push_back(NewOldFilmLine(state.Random, width));
}

namespace {

// A source that never reports its end nor yields a frame (a broken or closed stream) must not
// hold the conversion forever.
constexpr int MaxFruitlessTries = 1000;

}  // namespace

bool NextTextureFrame(TTextureSource& texture)
{
    bool decoded = texture.DecodeNextFrame();
    bool got = texture.DecodeNextFrame();
    decoded = decoded || got;
    bool rewound = false;
    int tries = 0;
    while (!got) {
        if (texture.AtEnd()) {
            // One rewind per call: a texture too short to yield its second frame after it uses
            // whatever it decoded, and one with no frame at all ends the wait.
            if (rewound || !texture.SeekMedia(0))
                return decoded;
            rewound = true;
        } else if (++tries >= MaxFruitlessTries) {
            return decoded;
        }
        decoded = texture.DecodeNextFrame() || decoded;
        got = texture.DecodeNextFrame();
        decoded = decoded || got;
    }
    return true;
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
