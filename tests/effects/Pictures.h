#pragma once

// Small pictures for the effect tests: built from rows of grey values written top row first (as
// they are seen), read back the same way.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "media/FastDIB.h"
#include "effects/OldFilm.h"

namespace fx {

using Rows = std::vector<std::vector<int>>;  // top row first

inline TFastDIB Flat(int w, int h, uint8_t b, uint8_t g, uint8_t r, int bpp = 3)
{
    TFastDIB p;
    p.SetSize(w, h, bpp);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* px = p.Pixel(x, y);
            px[0] = b;
            px[1] = g;
            px[2] = r;
            if (bpp == 4)
                px[3] = 0x5A;
        }
    return p;
}

// Grey picture: every channel of a pixel holds its value.
inline TFastDIB Grey(const Rows& rows, int bpp = 3)
{
    const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
    TFastDIB p = Flat(w, h, 0, 0, 0, bpp);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* px = p.Pixel(x, h - 1 - y);
            px[0] = px[1] = px[2] = static_cast<uint8_t>(rows[y][x]);
        }
    return p;
}

// One channel (0 blue, 1 green, 2 red, 3 the fourth byte), top row first.
inline Rows Channel(const TFastDIB& p, int c)
{
    Rows rows(p.Height, std::vector<int>(p.Width));
    for (int y = 0; y < p.Height; ++y)
        for (int x = 0; x < p.Width; ++x)
            rows[y][x] = p.Pixel(x, p.Height - 1 - y)[c];
    return rows;
}

// Deterministic content with every byte (padding included) set.
inline TFastDIB Noisy(int w, int h, uint32_t seed, int bpp = 3)
{
    TFastDIB p;
    p.SetSize(w, h, bpp);
    for (auto& b : p.Bits) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 23);
    }
    return p;
}

// Fills the padding bytes at the end of each stored row with a marker.
inline void MarkPadding(TFastDIB& p, uint8_t marker = 0xAB)
{
    const int used = p.Width * p.BytesPerPixel;
    for (int y = 0; y < p.Height; ++y)
        for (int i = used; i < p.RowBytes(); ++i)
            p.Row(y)[i] = marker;
}

inline bool PaddingIs(const TFastDIB& p, uint8_t marker = 0xAB)
{
    const int used = p.Width * p.BytesPerPixel;
    for (int y = 0; y < p.Height; ++y)
        for (int i = used; i < p.RowBytes(); ++i)
            if (p.Row(y)[i] != marker)
                return false;
    return true;
}

// A texture held in memory: a list of frames, played once per pass; counts what it is asked.
class MemoryTexture : public TTextureSource {
public:
    std::vector<TFastDIB> Frames;
    int Position = 0;     // index of the next frame to decode
    int Current = -1;     // index of the frame last decoded
    int Decodes = 0, Seeks = 0, Copies = 0;
    bool NeverEnds = false;  // a broken stream: never reports its end

    bool DecodeNextFrame() override
    {
        ++Decodes;
        if (Position >= static_cast<int>(Frames.size()))
            return false;
        Current = Position++;
        return true;
    }
    bool AtEnd() override { return !NeverEnds && Position >= static_cast<int>(Frames.size()); }
    bool SeekMedia(int64_t position) override
    {
        ++Seeks;
        if (position != 0)
            return false;
        Position = 0;
        return true;
    }
    bool CopyFrameTo(TFastDIB& bitmap) override
    {
        ++Copies;
        if (Current < 0)
            return false;
        bitmap = Frames[Current];
        return true;
    }
};

}  // namespace fx
