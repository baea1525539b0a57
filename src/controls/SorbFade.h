#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// The picture button's frame logic, free of any window so that it can be driven tick by tick.
//
// A picture holds four frames side by side; TSorbFade decides which frame (or which cross-fade
// level between the normal and the hover frame) the button shows after each mouse event and each
// tick of its fade timer. The widget (controls/ui/SorbButton.h) only forwards events, runs the
// 10 ms timer while timerRunning() is true and paints what shown() says.

// Frame indices inside the picture strip.
enum TSorbFrame : int { SorbNormal = 0, SorbHover = 1, SorbPressed = 2, SorbDisabled = 3 };

// Width of one frame of a picture strip w pixels wide (0 without a picture).
constexpr int SorbFrameWidth(int pictureWidth) { return pictureWidth > 0 ? pictureWidth / 4 : 0; }

// 256 rows (fade levels) of 511 columns (differences -255..255) holding (i * j) >> 8, of which
// only the low byte is used. One table serves every button.
class TBlendTable {
public:
    TBlendTable();
    int32_t At(int level, int diff) const { return cells_[static_cast<size_t>(level) * 511 + static_cast<size_t>(diff + 255)]; }

private:
    std::array<int32_t, 256 * 511> cells_;
};

const TBlendTable& BlendTable();

// One buffer's pixels: `width` pixels of `bytesPerPixel` bytes in each of `height` rows that
// start `stride` bytes apart. Every byte of a pixel is one channel.
struct TPixelView {
    uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
    int bytesPerPixel = 3;
};

// Moves every channel n of `normal` towards the matching channel v of `hover`:
// n := (n + low byte of BlendTable[level][v - n]) mod 256. Level 0 leaves `normal` as it is;
// level 250 comes close to `hover`. Levels outside 0..255 are clamped. The views must have the
// same size and layout of channels; only the overlapping area is touched.
void BlendFrames(TPixelView normal, TPixelView hover, int level);

// What the button shows: a whole frame of the strip, or the normal frame blended towards the
// hover frame at `level`.
struct TSorbShown {
    bool blend = false;
    int frame = SorbNormal;  // when !blend
    int level = 0;           // when blend
    bool operator==(const TSorbShown&) const = default;
};

class TSorbFade {
public:
    // Mouse and state inputs. Each returns nothing; read shown() and timerRunning() afterwards.
    void MouseEnter();
    void MouseLeave();
    void LeftDown();
    void LeftUp();
    // One tick of the fade timer (does nothing when the timer is not running). Returns the level
    // blended and drawn in this tick, if any; on the last tick of a fade the finished frame
    // replaces that drawing at once (shown() tells).
    std::optional<int> FadeStep();

    void SetEnabled(bool enabled);
    bool Enabled() const { return enabled_; }
    void SetAni(bool ani) { ani_ = ani; }
    bool Ani() const { return ani_; }

    int FadeLevel() const { return fadeLevel_; }
    bool FadingIn() const { return fadingIn_; }
    bool FadingOut() const { return fadingOut_; }
    bool timerRunning() const { return timerRunning_; }
    const TSorbShown& shown() const { return shown_; }

    // The frame a plain repaint draws: normal when enabled, disabled otherwise.
    int PaintFrame() const { return enabled_ ? SorbNormal : SorbDisabled; }

private:
    void stopFade();

    bool enabled_ = true;
    bool ani_ = false;
    int fadeLevel_ = 0;
    bool fadingIn_ = false;
    bool fadingOut_ = false;
    bool timerRunning_ = false;
    TSorbShown shown_{};
};
