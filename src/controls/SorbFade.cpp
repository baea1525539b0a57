/*
 * Blends a picture button's normal frame towards its hover frame, and runs the state machine that
 * decides what the button shows after mouse events and fade-timer ticks. With animation on, the
 * mouse inputs only set the fade direction and start the timer. FadeStep then moves fadeLevel_ by
 * 10 on each tick and writes the blended level into shown_. Once the level leaves 0..255, it ends
 * the fade on the hover or the normal frame. BlendFrames reads one shared multiplication table,
 * built on its first use.
 */
#include "controls/SorbFade.h"

#include <algorithm>

TBlendTable::TBlendTable()
{
    // Row i is the fade level and column j + 255 is the signed difference. Shifting a negative
    // product rounds towards minus infinity: i 128 with j -100 gives -50.
    for (int i = 0; i < 256; ++i)
        for (int j = -255; j <= 255; ++j)
            cells_[static_cast<size_t>(i) * 511 + static_cast<size_t>(j + 255)] = (i * j) >> 8;
}

const TBlendTable& BlendTable()
{
    // Built on the first call only; every later call returns this same table.
    static const TBlendTable table;
    return table;
}

void BlendFrames(TPixelView normal, TPixelView hover, int level)
{
    if (!normal.bits || !hover.bits || normal.bytesPerPixel != hover.bytesPerPixel)
        return;
    const TBlendTable& table = BlendTable();
    // Only the level is clamped; the table index is then always within its 256 rows.
    level = std::clamp(level, 0, 255);
    const int width = std::min(normal.width, hover.width);
    const int height = std::min(normal.height, hover.height);
    // Rows are measured in bytes, so each channel of each pixel is blended on its own.
    const size_t rowBytes = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(normal.bytesPerPixel);
    for (int y = 0; y < height; ++y) {
        uint8_t* n = normal.bits + y * normal.stride;
        const uint8_t* v = hover.bits + y * hover.stride;
        for (size_t c = 0; c < rowBytes; ++c) {
            const int diff = int(v[c]) - int(n[c]);
            // Adding only the low byte wraps modulo 256 to the same result as adding the signed
            // step. For n 200, v 100 and level 128, the step is -50 and its low byte is 206; 200 +
            // 206 = 406 wraps to 150.
            n[c] = static_cast<uint8_t>(n[c] + (table.At(level, diff) & 0xFF));
        }
    }
}

void TSorbFade::MouseEnter()
{
    if (!enabled_)
        return;
    if (ani_) {
        fadingIn_ = true;
        fadingOut_ = false;
        timerRunning_ = true;
    } else {
        shown_ = {false, SorbHover, 0};
    }
}

void TSorbFade::MouseLeave()
{
    if (!enabled_)
        return;
    if (ani_) {
        fadingOut_ = true;
        fadingIn_ = false;
        timerRunning_ = true;
    } else {
        shown_ = {false, SorbNormal, 0};
    }
}

void TSorbFade::LeftDown()
{
    stopFade();
    // A fade out that starts after the press begins from the full hover level.
    fadeLevel_ = 255;
    shown_ = {false, SorbPressed, 0};
}

void TSorbFade::LeftUp()
{
    stopFade();
    shown_ = {false, SorbHover, 0};
}

std::optional<int> TSorbFade::FadeStep()
{
    if (!timerRunning_)
        return std::nullopt;
    std::optional<int> drawn;
    if (fadingIn_) {
        shown_ = {true, SorbNormal, fadeLevel_};
        drawn = fadeLevel_;
        // Starting from 0, the ticks draw 0, 10, ..., 250. The next step reaches 260, which ends
        // the fade on the hover frame.
        fadeLevel_ += 10;
    }
    if (fadingOut_) {
        shown_ = {true, SorbNormal, fadeLevel_};
        drawn = fadeLevel_;
        // Starting from 255, the ticks draw 255, 245, ..., 5. The level then reaches -5, and the
        // normal frame is shown.
        fadeLevel_ -= 10;
    }
    if (fadeLevel_ >= 0 && fadeLevel_ <= 255 && (fadingIn_ || fadingOut_))
        return drawn;
    if (fadingIn_) {
        fadeLevel_ = 255;
        shown_ = {false, SorbHover, 0};
    }
    if (fadingOut_) {
        fadeLevel_ = 0;
        shown_ = {false, SorbNormal, 0};
    }
    stopFade();
    return drawn;
}

void TSorbFade::SetEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    // A fade of a button that just became disabled would paint over its disabled frame.
    stopFade();
    shown_ = {false, PaintFrame(), 0};
}

void TSorbFade::stopFade()
{
    timerRunning_ = false;
    fadingIn_ = false;
    fadingOut_ = false;
}
