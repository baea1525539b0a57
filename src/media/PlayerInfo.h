#pragma once

#include <cstdint>
#include <vector>

// What the preview player reports to its caller.

enum class TPlayState { psPlay, psPause, psResume, psStep, psStop, psEnd };

// One picture the player shows: scaled to fit the display (keeping the picture's shape),
// 4 bytes a pixel in the order blue, green, red, 255, top row first, rows of `Stride` bytes.
struct TPlayerPicture {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Stride = 0;
    std::vector<uint8_t> Bits;
    int64_t Pts = 0;    // microseconds from the start of the file
    int64_t Clock = 0;  // the playback clock when the picture was put up
};

// The image formats of snapshots, in the order of the preferences' list.
enum class TPictureFormat { Jpeg = 0, Bmp = 1, Tga = 2, Tiff = 3, Gif = 4, Png = 5 };
