#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A picture as the engine hands it over and the effects work on it: 3 bytes a pixel (blue,
// green, red) or 4 (a fourth byte kept as it is), rows stored bottom row first, each stored row
// padded to a multiple of 4 bytes.
struct TFastDIB {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BytesPerPixel = 3;
    std::vector<uint8_t> Bits;

    int32_t RowBytes() const { return (Width * BytesPerPixel + 3) & ~3; }

    // Resizes and zero-fills. The scaler writes whole blocks of pixels, a little past the end of a
    // row whose width is not a multiple of its block; the bytes after the last row take that.
    static constexpr size_t kSlack = 64;
    void SetSize(int32_t width, int32_t height, int32_t bytesPerPixel = 3)
    {
        Width = width < 0 ? 0 : width;
        Height = height < 0 ? 0 : height;
        BytesPerPixel = bytesPerPixel;
        Bits.assign(static_cast<size_t>(RowBytes()) * static_cast<size_t>(Height) + kSlack, 0);
    }

    // Stored row r: 0 is the bottom row of the picture, Height - 1 the top row.
    uint8_t* Row(int32_t r) { return Bits.data() + static_cast<size_t>(r) * RowBytes(); }
    const uint8_t* Row(int32_t r) const { return Bits.data() + static_cast<size_t>(r) * RowBytes(); }
    uint8_t* Pixel(int32_t x, int32_t r) { return Row(r) + static_cast<size_t>(x) * BytesPerPixel; }
    const uint8_t* Pixel(int32_t x, int32_t r) const
    {
        return Row(r) + static_cast<size_t>(x) * BytesPerPixel;
    }
};
