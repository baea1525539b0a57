#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/FastDIB.h"
#include "tasks/TaskParts.h"

struct TEffectState;
class TRandom;
struct TTree;

// The picture effects. Every routine works in place on a working picture (TFastDIB, 3 or 4 bytes
// a pixel; a fourth byte is left as it is) with fixed-point integer arithmetic; the exact
// rounding, clamping and in-place order below decide the look of the output and must not change.

using TByteTable = std::array<uint8_t, 256>;

TByteTable IdentityTable();

// Ramp from index i (value p) to index j (value q), all 0 .. 255; writes nothing unless j > i.
void Ramp(TByteTable& table, int32_t i, int32_t p, int32_t j, int32_t q);

// n in -255 .. 255: darkens towards black (n < 0) or lightens towards white (n > 0).
TByteTable LightnessTable(int32_t n);
// n in -255 .. 255: squeezes towards mid-grey, down to inversion (n < 0), or stretches up to a
// hard threshold (n > 0).
TByteTable ContrastTable(int32_t n);

void ApplyChannelTables(TFastDIB& picture, const TByteTable& red, const TByteTable& green,
                        const TByteTable& blue);
// The same with the caller's room for the byte-pair tables, kept between calls: building the
// pairs costs far less than the pass itself, but a fresh allocation of their size would cost
// page faults every frame.
void ApplyChannelTables(TFastDIB& picture, const TByteTable& red, const TByteTable& green,
                        const TByteTable& blue, std::vector<uint16_t>& pairs);

// A in 0 .. 511: 256 keeps the colours, less moves them towards grey, more away from it.
void Saturate(TFastDIB& picture, int32_t A);

// n in 1 .. 255: each channel moves by random.Random(n) - n / 2, clamped.
void AddNoise(TFastDIB& picture, int32_t n, TRandom& random);

// One in-place pass: each channel becomes the mean of the four diagonal samples at distance r.
void BlurPass(TFastDIB& picture, int32_t r);

// Weights of Convolve5: LB, RB the left and right samples of the row below (y - r), LA, RA those
// of the row above (y + r), C the pixel itself.
struct TConvolveWeights {
    int32_t LB, RB, LA, RA, C;
};
inline constexpr TConvolveWeights SharpenWeights{1, 1, 1, 1, -10};
inline constexpr TConvolveWeights EmbossWeights{4, 4, -4, -4, 10};

void Convolve5(TFastDIB& picture, int32_t r, const TConvolveWeights& weights);

// n >= 1: n x n blocks from the bottom-left, each filled with one sample pixel.
void Mosaic(TFastDIB& picture, int32_t n);

// The whole chain in its fixed order, with the state of the stream the picture belongs to.
// Levels outside the dialog's ranges are clamped into them.
void RunEffectChain(TFastDIB& picture, const TEffectLevels& levels, TEffectState& state);

// A decoded frame in memory, rows top first: Top points at the top row, Stride is the step from
// one row to the one below it (negative for a bottom-first picture). 3 or 4 bytes a pixel.
struct TFrameView {
    uint8_t* Top = nullptr;
    ptrdiff_t Stride = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BytesPerPixel = 3;
};
TFrameView FrameViewOf(TFastDIB& picture);

// Applies the task's effects to its region of the frame (the whole frame when EffectWholeFrame is
// set, which is then written back into the task). A region reaching outside the frame is cut to
// it; an empty one leaves the frame as it is. `state` is that of the stream the frame belongs to.
void ApplyEffects(const TFrameView& frame, TTree& task, TEffectState& state);
void ApplyEffects(TFastDIB& frame, TTree& task, TEffectState& state);
