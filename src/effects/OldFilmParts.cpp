#include "effects/OldFilmParts.h"

#include <cmath>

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
