#pragma once

#include "editors/EffectEdit.h"
#include "editors/ViewGeometry.h"

#include <QRectF>
#include <cstdint>

struct TTree;

// The arithmetic of the crop dialog, kept out of the window.
namespace CropEdit {

enum class Edge { Left, Right, Top, Bottom };

// A typed edge closer than 10 pixels to (or past) its opposite edge is pushed 20 pixels away
// from it: left becomes right - 20, right becomes left + 20 (top and bottom alike). Returns the
// edge's value to show (not yet clamped into the edit's range).
int32_t FixTypedEdge(Edge edge, int32_t value, int32_t opposite);

// The rectangle after the user typed `edge`'s value into `r`: FixTypedEdge's rule, with every
// edge kept inside the frame (0 .. frameW, 0 .. frameH). Where the frame's edge stops the pushed
// edge short, the opposite edge moves on to leave the 20 pixels (or the whole frame, when it is
// narrower), so the result keeps the rule too.
TIntRect FixTypedRect(Edge edge, TIntRect r, int32_t frameW, int32_t frameH);

// A rectangle the user typed (or the task's crop as the dialog opened) and where that put the
// band.
struct Held {
    TIntRect rect;
    QRectF band;
};

// The rectangle the edits show: the held one while the band still lies where it put it, so a
// typed edge stays as typed although the band holds only whole view pixels; otherwise the
// band's own rectangle (CropRect of the rounded band).
TIntRect ShownRect(const QRectF& band, const Held* held, const TIntRect& picture, const TScale& scale,
                   int32_t frameW, int32_t frameH);

// Where the band goes for a rectangle of frame pixels (view coordinates, real numbers).
QRectF BandForRect(const TIntRect& rect, const TIntRect& picture, const TScale& scale);

// Whether the task already has a crop (its last computed rectangle is not empty).
bool HasCrop(const TTree& task);

// The band at activation and after "Default": the task's band (or the whole view when it has
// no crop yet, or for "Default"), rounded and clipped to the picture rectangle.
QRectF InitialBand(const TTree& task, int32_t viewW, int32_t viewH, const TIntRect& picture, bool whole);

// The crop rectangle of a rounded band, in frame pixels, always inside the frame.
TIntRect CropRect(const TIntRect& band, const TIntRect& picture, const TScale& scale, int32_t frameW,
                  int32_t frameH);

// What OK writes: the scale, the last computed rectangle, the edges of the four edits (kept
// inside the frame) and the rounded band. A rectangle without width or height writes nothing
// (false).
bool WriteCrop(TTree& task, const TScale& scale, const TIntRect& computed, const TIntRect& edits,
               const TIntRect& band, int32_t frameW, int32_t frameH);

}  // namespace CropEdit
