/*
 * Maps slider numbers onto the twelve effect levels through two parallel tables, and turns edit
 * text into levels. For the region, ScaleOf gives frame pixels per view pixel, EffectRegion uses
 * it to turn a rounded band into frame pixels, and PreviewPicture runs the conversion's effect
 * chain over that region. WriteEffectSettings stores the dialog's result in the task record.
 */
#include "editors/EffectEdit.h"

#include "tasks/TaskModel.h"
#include "tasks/TaskRecord.h"

#include <QLocale>
#include <QString>
#include <algorithm>
#include <cmath>

namespace {

// Index i here and in kFields is the same level, so one slider index reaches both its control and
// its record field.
constexpr std::array<TLevelControl, EffectLevelCount> kControls{{
    {"Brightness", "Brightness\uFF1A", -255, 255},
    {"Mosaic", "Mosaic\uFF1A", 0, 30},
    {"Contrast", "Contrast\uFF1A", -255, 255},
    {"Saturation", "Saturation\uFF1A", -255, 255},
    {"Blur", "Blur\uFF1A", 0, 10},
    {"Sharpen", "Sharpen\uFF1A", 0, 10},
    {"Emboss", "Emboss\uFF1A", 0, 10},
    {"Noise", "Noise\uFF1A", 0, 255},
    {"Old Film", "Old Film\uFF1A", 0, 30},
    {"Red", "Red\uFF1A", -255, 255},
    {"Green", "Green\uFF1A", -255, 255},
    {"Blue", "Blue\uFF1A", -255, 255},
}};

// Brightness, Contrast, Saturation, Mosaic, Blur, ... Blue.
constexpr std::array<int, EffectLevelCount> kTabOrder{0, 2, 3, 1, 4, 5, 6, 7, 8, 9, 10, 11};

int32_t TEffectLevels::*const kFields[EffectLevelCount] = {
    &TEffectLevels::Brightness, &TEffectLevels::Mosaic,  &TEffectLevels::Contrast,
    &TEffectLevels::Saturation, &TEffectLevels::Blur,    &TEffectLevels::Sharpen,
    &TEffectLevels::Emboss,     &TEffectLevels::Noise,   &TEffectLevels::OldFilm,
    &TEffectLevels::Red,        &TEffectLevels::Green,   &TEffectLevels::Blue,
};

}  // namespace

// at() throws std::out_of_range for an index outside 0..11, whereas LevelAt and SetLevelAt clamp
// instead: for them, slider 15 reads Blue.
const TLevelControl& LevelControl(int slider)
{
    return kControls.at(static_cast<size_t>(slider));
}

const std::array<int, EffectLevelCount>& TabOrder()
{
    return kTabOrder;
}

int32_t LevelAt(const TEffectLevels& levels, int slider)
{
    return levels.*kFields[std::clamp(slider, 0, EffectLevelCount - 1)];
}

void SetLevelAt(TEffectLevels& levels, int slider, int32_t value)
{
    levels.*kFields[std::clamp(slider, 0, EffectLevelCount - 1)] = value;
}

// The C locale makes "." the decimal point whatever the system's locale, and isfinite rejects
// infinities and NaN. Examples: " 12.5 " gives 12, "13.5" gives 14 and "300" gives 255.
std::optional<int32_t> LevelFromEditText(const std::string& text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(QString::fromStdString(text).trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return std::clamp(RoundHalfEven(v), EditMin, EditMax);
}

// A picture without width or height leaves that factor at 0. Example: a 1920-wide frame in a
// 480-wide picture gives X = 4.
TScale ScaleOf(int32_t frameW, int32_t frameH, const TIntRect& picture)
{
    TScale s;
    if (picture.Width() > 0)
        s.X = static_cast<double>(frameW) / picture.Width();
    if (picture.Height() > 0)
        s.Y = static_cast<double>(frameH) / picture.Height();
    return s;
}

TIntRect EffectRegion(const TIntRect& band, const TIntRect& picture, const TScale& scale)
{
    // Example: picture {10,10,490,280}, band {0,20,300,400} and scale 4 give right 290, bottom
    // 270, left 0 and top 10, so the result is {0,40,1160,1080}.
    const int32_t r = std::min(band.Right, picture.Right) - picture.Left;
    const int32_t b = std::min(band.Bottom, picture.Bottom) - picture.Top;
    const int32_t l = std::max(band.Left - picture.Left, 0);
    const int32_t t = std::max(band.Top - picture.Top, 0);
    return {RoundHalfEven(l * scale.X), RoundHalfEven(t * scale.Y), RoundHalfEven(r * scale.X),
            RoundHalfEven(b * scale.Y)};
}

bool CoversFrame(const TIntRect& region, int32_t frameW, int32_t frameH)
{
    return region.Left <= 0 && region.Top <= 0 && region.Right >= frameW && region.Bottom >= frameH;
}

QRectF InitialBand(const TTree& task, int32_t viewW, int32_t viewH)
{
    // A stored region of zero width or height counts as none, and a stored band is returned as it
    // is, without clipping.
    if (task.EffectLeft == task.EffectRight || task.EffectTop == task.EffectBottom)
        return QRectF(0, 0, viewW, viewH);
    return QRectF(QPointF(task.EffectBandLeft, task.EffectBandTop),
                  QPointF(task.EffectBandRight, task.EffectBandBottom));
}

TFastDIB PreviewPicture(const TFastDIB& frame, const TIntRect& region, const TEffectLevels& levels,
                        TEffectState& state)
{
    TFastDIB out = frame;
    // The same path a conversion takes, on a region of at least one pixel.
    TTree work;
    work.EffectLeft = region.Left;
    work.EffectTop = region.Top;
    work.EffectRight = std::max(region.Right, region.Left + 1);
    work.EffectBottom = std::max(region.Bottom, region.Top + 1);
    work.Levels() = levels;
    // state is the caller's, so whatever ApplyEffects keeps in it outlives this call.
    ApplyEffects(out, work, state);
    return out;
}

std::string EffectSourceFile(const TaskRow* task)
{
    if (!task)
        return {};
    if (!task->data.IsMerge)
        return task->data.FilePath;
    // The first Member child is used; a merge row without one gives an empty path, as a null task
    // does.
    for (int i = 0; i < task->ChildCount(); ++i)
        if (task->Child(i)->Kind() == RowKind::Member)
            return task->Child(i)->data.FilePath;
    return {};
}

void WriteEffectSettings(TTree& t, const TEffectSettings& s)
{
    t.Levels() = s.Levels;
    t.EffectScaleX = s.Scale.X;
    t.EffectScaleY = s.Scale.Y;
    t.EffectLeft = s.Region.Left;
    t.EffectTop = s.Region.Top;
    t.EffectRight = s.Region.Right;
    t.EffectBottom = s.Region.Bottom;
    t.EffectBandLeft = s.Band.Left;
    t.EffectBandTop = s.Band.Top;
    t.EffectBandRight = s.Band.Right;
    t.EffectBandBottom = s.Band.Bottom;
    t.EffectWholeFrame = s.WholeFrame;
}
