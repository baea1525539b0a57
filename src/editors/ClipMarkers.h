#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The clip dialog's selection scale: two markers on a 399-pixel scale (start marker's left
// edge from 22 at time 0 to 421 at the end) and the bar between them. Plain arithmetic,
// reached by tests without a window.
namespace ClipMarkers {

constexpr int kStartLeft = 22;   // marker left at time 0
constexpr int kEndLeft = 421;    // marker left at the end of the file
constexpr int kEndOffset = 28;   // the end marker's offset where a time is placed "+ 28"
constexpr int kPixels = 399;     // kEndLeft - kStartLeft
constexpr int kBarLeft = 28;
constexpr int kBarWidth = 395;
constexpr int kSliderMax = 406;  // the dialog's position slider

// Duration / 399 (a real number); 0 for a file without a known duration.
double UnitsPerPixel(int64_t duration);
// UnitsPerPixel rounded to the nearest integer, halves to even.
int64_t RoundedUnitsPerPixel(int64_t duration);

enum class Marker { Start, End };

// A time's marker position: round(time / UnitsPerPixel) + offset (halves to even), kept on the
// scale (kStartLeft .. kEndLeft). Without a known duration the markers stay at their ends: the
// start marker at kStartLeft, the end marker at kEndLeft.
int TimeToMarker(int64_t time, int64_t duration, int offset, Marker marker);
// A marker position's time: (left - 22) x RoundedUnitsPerPixel, an integer product.
int64_t MarkerToTime(int left, int64_t duration);

struct Bar {
    int left = kBarLeft;
    int width = kBarWidth;
    bool operator==(const Bar&) const = default;
};
// The bar always spans the markers.
Bar BarFor(int startLeft, int endLeft);

// Dragging by `dx` pixels: the new left of the start marker (it stops 7 pixels left of the
// end marker) and of the end marker (7 pixels right of the start marker).
int DragStart(int startLeft, int dx, int endLeft);
int DragEnd(int endLeft, int dx, int startLeft);

// Time texts "hh:mm:ss.mmm" (truncated) and their parser, for the clip dialog and the command
// line alike: seconds ("15", "12.5"), "m:ss[.fff]" or "h:mm:ss[.fff]"; parts split at colons
// (blanks around them allowed) or at blanks, each a non-negative decimal number with "." or ","
// before its fraction. The result is exact to the microsecond, cut below it.
std::string TimeText(int64_t us);
std::optional<int64_t> ParseTime(const std::string& text);

}  // namespace ClipMarkers
