#pragma once

#include "editors/ViewGeometry.h"
#include "effects/Effects.h"
#include "media/FastDIB.h"

#include <QRectF>
#include <array>
#include <optional>
#include <string>

class TaskRow;
struct TTree;

// The arithmetic of the effect dialog, kept out of the window: where the band puts the effect
// region on the frame, the preview picture, the twelve levels and their controls.

// --- The twelve levels, in slider order (slider 1 .. 12 = the record's field order) ---

inline constexpr int EffectLevelCount = 12;

struct TLevelControl {
    const char* TabCaption;  // "Brightness"
    const char* Label;       // "Brightness：" (a full-width colon)
    int32_t Min, Max;        // the slider's range
};
// By slider number - 1.
const TLevelControl& LevelControl(int slider);
// The slider numbers (0-based) in the order of the tabs.
const std::array<int, EffectLevelCount>& TabOrder();

int32_t LevelAt(const TEffectLevels& levels, int slider);
void SetLevelAt(TEffectLevels& levels, int slider, int32_t value);

// Every level edit accepts -255 .. 255.
inline constexpr int32_t EditMin = -255, EditMax = 255;
// What a slider takes from its edit's text: the number rounded to an integer (halves to even)
// and held to the edit's range; nothing for a text that is no number (empty, "-", partial).
std::optional<int32_t> LevelFromEditText(const std::string& text);

// --- The region ---

// The frame's scale against the picture rectangle it is shown in (frame pixels per view pixel).
struct TScale {
    double X = 0.0, Y = 0.0;
};
TScale ScaleOf(int32_t frameW, int32_t frameH, const TIntRect& picture);

// The effect region in frame pixels for a band already rounded to view pixels: clipped at the
// picture's right and bottom edge, moved to the picture's origin (a band starting left of or
// above the picture starts at 0), then scaled and rounded (halves to even). Right and bottom may
// end up at or before left and top when the band lies outside the picture.
TIntRect EffectRegion(const TIntRect& band, const TIntRect& picture, const TScale& scale);

// The region covers the whole frame.
bool CoversFrame(const TIntRect& region, int32_t frameW, int32_t frameH);

// Where the band goes when the dialog opens: over the whole view for a task that has no region
// yet, otherwise where the task last had it.
QRectF InitialBand(const TTree& task, int32_t viewW, int32_t viewH);

// The frame with the effect chain run over `region` (at least one pixel in each direction, and
// only the part inside the frame), exactly as a conversion changes a frame, with the preview's own
// effect state.
TFastDIB PreviewPicture(const TFastDIB& frame, const TIntRect& region, const TEffectLevels& levels,
                        TEffectState& state);

// The source whose pictures the dialog shows for a task: its own file, or for a merge row the
// file of its first member.
std::string EffectSourceFile(const TaskRow* task);

// What OK writes into the task: the levels, the region with its scale, the band and whether the
// region covers the whole frame. EffectOn is set by whoever adds the "Effect" row.
struct TEffectSettings {
    TEffectLevels Levels;
    TIntRect Region;
    TScale Scale;
    TIntRect Band;
    bool WholeFrame = false;
};
void WriteEffectSettings(TTree& task, const TEffectSettings& settings);
