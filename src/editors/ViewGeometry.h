#pragma once

#include <QPointF>
#include <QRectF>
#include <cstdint>

// Geometry of the edit dialogs' picture views: where a frame sits in a view, and the selection
// band the user drags over it. Plain arithmetic, reached by tests without a window.

// An integer rectangle, right and bottom exclusive.
struct TIntRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
    bool operator==(const TIntRect&) const = default;
};

// To the nearest integer, halves to the even neighbour; clamped into the 32-bit range.
int32_t RoundHalfEven(double v);

// The rectangle a frame of frameW x frameH occupies in a view of viewW x viewH: scaled (up or
// down) to fit while keeping its proportions, and centred. Empty when either is empty.
TIntRect FitPicture(int32_t viewW, int32_t viewH, int32_t frameW, int32_t frameH);

// The band's rectangle rounded to integers, halves to even.
TIntRect RoundRect(const QRectF& r);

// What a press at a point of the band grabs.
enum class TBandGrip { None, Move, Left, Top, Right, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

// Within `tolerance` of an edge (or a corner) grabs that edge; inside otherwise moves the band.
TBandGrip BandGripAt(const QRectF& band, QPointF p, double tolerance = 4.0);

// The band after dragging `grip` by `delta` from where it was at the press (`start`). The band
// stays inside `bounds`; a resized band keeps at least `minSize` in each direction and its
// edges never cross.
QRectF DragBand(const QRectF& start, TBandGrip grip, QPointF delta, const QRectF& bounds,
                double minSize = 1.0);
