#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "media/FastDIB.h"

class TRandom;

// The Old Film effect's parts that outlive a frame: the moving scratch lines and the texture
// video. Each stream of pictures keeps its own in its effect state (effects/EffectState.h); the
// step that uses them on a picture is in effects/OldFilm.h.

// One scratch line: a black vertical line one pixel wide that drifts sideways and dies after a
// number of frames.
class TOLDLine {
public:
    bool Done = false;
    int32_t Life = 0;     // frames the line still lives
    double X = 0.0;       // column in working-picture pixels
    double Speed = 0.0;   // added to X after each drawing
    uint32_t Color = 0;   // pen colour as 0x00BBGGRR; always black

    TOLDLine(int32_t x, int32_t life, double speed, uint32_t color);
    virtual ~TOLDLine() = default;

    // Draws the line over the whole height at column round(X) (halves to even), then advances it.
    virtual void Draw(TFastDIB& bitmap);
};

using TOLDLineList = std::vector<std::unique_ptr<TOLDLine>>;

// A new line: reseeds, then Life = 10 + Random(90), Speed = (Random(10) - 5) / 5, X = Random(width).
std::unique_ptr<TOLDLine> NewOldFilmLine(TRandom& random, int32_t width);

// Where the texture's frames come from: the media probe opened on data/oldfilm.dat.
class TTextureSource {
public:
    virtual ~TTextureSource() = default;
    virtual bool DecodeNextFrame() = 0;          // true when a frame was decoded
    virtual bool AtEnd() = 0;                    // the end of the media was reached
    virtual bool SeekMedia(int64_t position) = 0;  // microseconds; false when it cannot
    virtual bool CopyFrameTo(TFastDIB& bitmap) = 0;  // the last decoded frame; false if none
};

// Serves any probe with these four operations as a texture source, without tying the media layer
// to the effects.
template <class Probe>
class TProbeTexture final : public TTextureSource {
public:
    explicit TProbeTexture(Probe& probe) : probe_(probe) {}
    bool DecodeNextFrame() override { return Result([&] { return probe_.DecodeNextFrame(); }); }
    bool AtEnd() override { return probe_.AtEnd(); }
    bool SeekMedia(int64_t position) override { return Result([&] { return probe_.SeekMedia(position); }); }
    bool CopyFrameTo(TFastDIB& bitmap) override { return Result([&] { return probe_.CopyFrameTo(bitmap); }); }

private:
    template <class F>
    static bool Result(F f)
    {
        if constexpr (std::is_void_v<decltype(f())>) {
            f();
            return true;
        } else {
            return static_cast<bool>(f());
        }
    }
    Probe& probe_;
};

// Fetches the texture's next frame the Old Film way (two frames a call, looping at the end).
// Returns false when the texture yields no frame even after a rewind.
bool NextTextureFrame(TTextureSource& texture);
