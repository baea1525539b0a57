/*
 * Converts between the crop band in view pixels and crop rectangles in frame pixels. CropRect maps
 * a rounded band through EffectRegion into the frame, BandForRect maps a rectangle back, and typed
 * edges go through FixTypedEdge and FixTypedRect. ShownRect prefers a held typed rectangle while
 * the band stays where the typing put it, and WriteCrop stores only a non-empty result.
 */
#include "editors/CropEdit.h"

#include "tasks/TaskRecord.h"

#include <algorithm>

namespace CropEdit {

// Example: with the right edge at 100, a typed left of 95 meets 95 >= 90, so 80 is returned, while
// a typed 89 stays. With the left edge at 50, a typed right of 58 becomes 70.
int32_t FixTypedEdge(Edge edge, int32_t value, int32_t opposite)
{
    switch (edge) {
    case Edge::Left:
    case Edge::Top:
        return value >= opposite - 10 ? opposite - 20 : value;
    case Edge::Right:
    case Edge::Bottom:
        return opposite + 10 >= value ? opposite + 20 : value;
    }
    return value;
}

TIntRect FixTypedRect(Edge edge, TIntRect r, int32_t frameW, int32_t frameH)
{
    const bool across = edge == Edge::Left || edge == Edge::Right;
    const bool low = edge == Edge::Left || edge == Edge::Top;
    int32_t& lo = across ? r.Left : r.Top;
    int32_t& hi = across ? r.Right : r.Bottom;
    // Only the typed axis is clamped, and max is floored at 0 so the clamp range stays valid.
    const int32_t max = std::max(0, across ? frameW : frameH);
    lo = std::clamp(lo, 0, max);
    hi = std::clamp(hi, 0, max);
    int32_t& typed = low ? lo : hi;
    const int32_t fixed = std::clamp(FixTypedEdge(edge, typed, low ? hi : lo), 0, max);
    if (fixed == typed)
        return r;
    typed = fixed;
    // Example: frame width 100, left typed as 5 with right at 15. The rule gives -5, which is
    // clamped to 0, and since 15 - 0 < 20 the right edge moves on to 20.
    const int32_t room = std::min(20, max);
    if (hi - lo < room) {
        if (low)
            hi = lo + room;  // the typed edge stopped at 0: room is at most the frame
        else
            lo = hi - room;  // stopped at the frame's edge
    }
    return r;
}

TIntRect ShownRect(const QRectF& band, const Held* held, const TIntRect& picture, const TScale& scale,
                   int32_t frameW, int32_t frameH)
{
    if (held && band == held->band)
        return held->rect;
    return CropRect(RoundRect(band), picture, scale, frameW, frameH);
}

QRectF BandForRect(const TIntRect& r, const TIntRect& picture, const TScale& scale)
{
    // Without a scale there is no inverse mapping, so an empty rectangle comes back. Example: with
    // scale 2 and picture left 10, frame x 40 lands at view x 30.
    if (scale.X <= 0 || scale.Y <= 0)
        return {};
    const double l = r.Left / scale.X + picture.Left, t = r.Top / scale.Y + picture.Top;
    const double rr = r.Right / scale.X + picture.Left, b = r.Bottom / scale.Y + picture.Top;
    return QRectF(QPointF(l, t), QPointF(rr, b));
}

// Tests the stored computed (Prev) edges, not the edited ones, and needs both the width and the
// height to be nonzero.
bool HasCrop(const TTree& t) { return t.CropPrevLeft != t.CropPrevRight && t.CropPrevTop != t.CropPrevBottom; }

QRectF InitialBand(const TTree& t, int32_t viewW, int32_t viewH, const TIntRect& picture, bool whole)
{
    TIntRect b{0, 0, viewW, viewH};
    if (!whole && HasCrop(t))
        b = {t.CropBandLeft, t.CropBandTop, t.CropBandRight, t.CropBandBottom};
    b.Left = std::max(b.Left, picture.Left);
    b.Top = std::max(b.Top, picture.Top);
    b.Right = std::min(b.Right, picture.Right);
    b.Bottom = std::min(b.Bottom, picture.Bottom);
    // A band outside the picture collapses to zero size at its left or top edge instead of going
    // inverted.
    if (b.Right < b.Left)
        b.Right = b.Left;
    if (b.Bottom < b.Top)
        b.Bottom = b.Top;
    return QRectF(QPointF(b.Left, b.Top), QPointF(b.Right, b.Bottom));
}

TIntRect CropRect(const TIntRect& band, const TIntRect& picture, const TScale& scale, int32_t frameW, int32_t frameH)
{
    TIntRect r = EffectRegion(band, picture, scale);
    r.Left = std::clamp(r.Left, 0, frameW);
    r.Right = std::clamp(r.Right, 0, frameW);
    r.Top = std::clamp(r.Top, 0, frameH);
    r.Bottom = std::clamp(r.Bottom, 0, frameH);
    return r;
}

bool WriteCrop(TTree& t, const TScale& scale, const TIntRect& computed, const TIntRect& edits, const TIntRect& band,
               int32_t frameW, int32_t frameH)
{
    TIntRect e = edits;
    e.Left = std::clamp(e.Left, 0, frameW);
    e.Right = std::clamp(e.Right, 0, frameW);
    e.Top = std::clamp(e.Top, 0, frameH);
    e.Bottom = std::clamp(e.Bottom, 0, frameH);
    // The size test comes before any write, so a rejected rectangle leaves the task unchanged.
    if (e.Width() <= 0 || e.Height() <= 0)
        return false;
    t.CropScaleX = scale.X;
    t.CropScaleY = scale.Y;
    t.CropPrevLeft = computed.Left;
    t.CropPrevTop = computed.Top;
    t.CropPrevRight = computed.Right;
    t.CropPrevBottom = computed.Bottom;
    t.CropLeft = e.Left;
    t.CropRight = e.Right;
    t.CropTop = e.Top;
    t.CropBottom = e.Bottom;
    t.CropBandLeft = band.Left;
    t.CropBandTop = band.Top;
    t.CropBandRight = band.Right;
    t.CropBandBottom = band.Bottom;
    return true;
}

}  // namespace CropEdit
