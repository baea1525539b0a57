/*
 * Rounding and view-geometry helpers for the edit dialogs. RoundHalfEven underlies RoundRect and
 * FitPicture, and FitPicture centres a frame in a view while keeping its aspect. BandGripAt
 * classifies a mouse point against a selection band, and DragBand moves or resizes the band from
 * its drag-start rectangle.
 */
#include "editors/ViewGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

int32_t RoundHalfEven(double v)
{
    if (std::isnan(v))
        return 0;
    // Example: 2.5 stays 2 and 3.5 goes to 4, while -2.5 floors to -3, which is odd, so it gives
    // -2. Infinities saturate to the int32 limits.
    double f = std::floor(v);
    const double d = v - f;
    if (d > 0.5 || (d == 0.5 && std::fmod(f, 2.0) != 0.0))
        f += 1.0;
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(f, lo, hi));
}

TIntRect FitPicture(int32_t viewW, int32_t viewH, int32_t frameW, int32_t frameH)
{
    if (viewW <= 0 || viewH <= 0 || frameW <= 0 || frameH <= 0)
        return {};
    const double rx = static_cast<double>(viewW) / frameW;
    const double ry = static_cast<double>(viewH) / frameH;
    int32_t w = viewW, h = viewH;
    // The smaller ratio fits the frame, and the other side is scaled from it and centred. Example:
    // a 640x480 view and a 1920x1080 frame give rx < ry, so the height is 360 and the result is
    // {0,60,640,420}.
    if (rx >= ry)
        w = std::clamp(RoundHalfEven(frameW * ry), 1, viewW);
    else
        h = std::clamp(RoundHalfEven(frameH * rx), 1, viewH);
    const int32_t left = (viewW - w) / 2, top = (viewH - h) / 2;
    return {left, top, left + w, top + h};
}

TIntRect RoundRect(const QRectF& r)
{
    // Each edge is rounded on its own, so the width can differ by one from the rounded width.
    return {RoundHalfEven(r.left()), RoundHalfEven(r.top()), RoundHalfEven(r.right()),
            RoundHalfEven(r.bottom())};
}

TBandGrip BandGripAt(const QRectF& band, QPointF p, double tolerance)
{
    const QRectF outer = band.adjusted(-tolerance, -tolerance, tolerance, tolerance);
    if (!outer.contains(p))
        return TBandGrip::None;
    // Left is tested before right and top before bottom, so in a band narrower than twice the
    // tolerance the left and top edges win. Corners are checked before single edges.
    const bool left = std::abs(p.x() - band.left()) <= tolerance;
    const bool right = !left && std::abs(p.x() - band.right()) <= tolerance;
    const bool top = std::abs(p.y() - band.top()) <= tolerance;
    const bool bottom = !top && std::abs(p.y() - band.bottom()) <= tolerance;
    if (top && left)
        return TBandGrip::TopLeft;
    if (top && right)
        return TBandGrip::TopRight;
    if (bottom && left)
        return TBandGrip::BottomLeft;
    if (bottom && right)
        return TBandGrip::BottomRight;
    if (left)
        return TBandGrip::Left;
    if (right)
        return TBandGrip::Right;
    if (top)
        return TBandGrip::Top;
    if (bottom)
        return TBandGrip::Bottom;
    return band.contains(p) ? TBandGrip::Move : TBandGrip::None;
}

QRectF DragBand(const QRectF& start, TBandGrip grip, QPointF delta, const QRectF& bounds,
                double minSize)
{
    // The result depends only on start and delta, so repeated calls with the same start don't
    // accumulate.
    double l = start.left(), t = start.top(), r = start.right(), b = start.bottom();
    if (grip == TBandGrip::Move) {
        // The whole band moves, stopping at the bounds (a band larger than them stays put there).
        const double dx = std::clamp(delta.x(), std::min(0.0, bounds.left() - l),
                                     std::max(0.0, bounds.right() - r));
        const double dy = std::clamp(delta.y(), std::min(0.0, bounds.top() - t),
                                     std::max(0.0, bounds.bottom() - b));
        return QRectF(QPointF(l + dx, t + dy), QPointF(r + dx, b + dy));
    }
    const bool moveLeft = grip == TBandGrip::Left || grip == TBandGrip::TopLeft || grip == TBandGrip::BottomLeft;
    const bool moveRight = grip == TBandGrip::Right || grip == TBandGrip::TopRight || grip == TBandGrip::BottomRight;
    const bool moveTop = grip == TBandGrip::Top || grip == TBandGrip::TopLeft || grip == TBandGrip::TopRight;
    const bool moveBottom = grip == TBandGrip::Bottom || grip == TBandGrip::BottomLeft || grip == TBandGrip::BottomRight;
    if (moveLeft)
        l = std::clamp(l + delta.x(), bounds.left(), std::max(bounds.left(), r - minSize));
    if (moveRight)
        r = std::clamp(r + delta.x(), std::min(bounds.right(), l + minSize), bounds.right());
    if (moveTop)
        t = std::clamp(t + delta.y(), bounds.top(), std::max(bounds.top(), b - minSize));
    if (moveBottom)
        b = std::clamp(b + delta.y(), std::min(bounds.bottom(), t + minSize), bounds.bottom());
    return QRectF(QPointF(l, t), QPointF(r, b));
}
