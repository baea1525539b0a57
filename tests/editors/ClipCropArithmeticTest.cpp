// The clip dialog's marker scale and time texts, and the crop dialog's edge rules, as the
// dialogs compute them.
#include "editors/ClipMarkers.h"
#include "editors/CropEdit.h"
#include "tasks/TaskRecord.h"

#include <gtest/gtest.h>

namespace {

using namespace ClipMarkers;

TEST(ClipMarkers, ScaleOfATenSecondFile)
{
    // The duration is in microseconds, the unit ParseTime and TimeText use, so 10,000,000 is ten
    // seconds.
    const int64_t d = 10'000'000;
    // 10,000,000 / 399 = 25,062.66, so the scale spans 399 pixels; MarkerToTime multiplies by the
    // rounded figure, 25,063.
    EXPECT_NEAR(UnitsPerPixel(d), 25062.66, 0.01);
    EXPECT_EQ(RoundedUnitsPerPixel(d), 25063);
    // The untouched selection: 0 .. 399 x 25063, whose length still reads 10 s.
    EXPECT_EQ(MarkerToTime(kStartLeft, d), 0);
    // kEndLeft is 399 pixels right of kStartLeft (421 and 22 in the cases below), so 399 × 25,063
    // = 10,000,137, slightly past the duration.
    EXPECT_EQ(MarkerToTime(kEndLeft, d), 10'000'137);
    // TimeText shows milliseconds, so the 137 microseconds past the duration do not show.
    EXPECT_EQ(TimeText(MarkerToTime(kEndLeft, d) - MarkerToTime(kStartLeft, d)), "00:00:10.000");

    // Each case expects both markers at the same left edge: the time divided by the unrounded
    // 25,062.66, rounded, plus the offset. 5,000,000 gives exactly 199.5 only with the unrounded
    // figure; 25,063 would give 199.499. A time past the duration stays at 421.
    const struct {
        int64_t time;
        int offset;
        int left;
    } cases[] = {
        {0, kStartLeft, 22},
        {10'000'000, kStartLeft, 421},
        {5'000'000, kStartLeft, 22 + 200},  // 199.5 rounds to 200 (halves to even)
        {25'062, kStartLeft, 23},
        {5'000'000, kEndOffset, 28 + 200},
        {1'000'000'000, kStartLeft, 421},  // past the end: kept on the scale
    };
    for (const auto& c : cases)
        for (Marker m : {Marker::Start, Marker::End})
            EXPECT_EQ(TimeToMarker(c.time, d, c.offset, m), c.left) << c.time << " +" << c.offset;
    // The bar starts 6 pixels right of the start marker, and its second value is the gap between
    // the markers less 5: 421 − 22 − 5 = 394 and 200 − 100 − 5 = 95.
    EXPECT_EQ(BarFor(22, 421), (Bar{28, 394}));
    EXPECT_EQ(BarFor(100, 200), (Bar{106, 95}));
}

TEST(ClipMarkers, HalvesRoundToEven)
{
    // 998 / 399 and 997 / 399 fall just either side of 2.5, so the rounded units per pixel follow
    // the quotient.
    EXPECT_EQ(RoundedUnitsPerPixel(998), 3);  // 2.5013
    EXPECT_EQ(RoundedUnitsPerPixel(997), 2);  // 2.4987
    // 1596 / 399 = 4 units per pixel.
    EXPECT_EQ(TimeToMarker(5, 1596, kStartLeft, Marker::Start), 22 + 1);   // 1.25 -> 1
    EXPECT_EQ(TimeToMarker(10, 1596, kStartLeft, Marker::Start), 22 + 2);  // 2.5 -> 2
    EXPECT_EQ(TimeToMarker(14, 1596, kStartLeft, Marker::Start), 22 + 4);  // 3.5 -> 4
}

TEST(ClipMarkers, NoDurationKeepsTheMarkersAtTheirEnds)
{
    // A duration of zero or below gives no scale: every time puts the start marker at kStartLeft
    // and the end marker at kEndLeft, whatever offset is passed, and the end marker reads time 0.
    for (int64_t d : {int64_t{0}, int64_t{-5}}) {
        EXPECT_EQ(UnitsPerPixel(d), 0.0);
        EXPECT_EQ(TimeToMarker(0, d, kStartLeft, Marker::Start), kStartLeft);
        EXPECT_EQ(TimeToMarker(5'000'000, d, kStartLeft, Marker::Start), kStartLeft);
        EXPECT_EQ(TimeToMarker(0, d, kStartLeft, Marker::End), kEndLeft);
        EXPECT_EQ(TimeToMarker(5'000'000, d, kEndOffset, Marker::End), kEndLeft);
        EXPECT_EQ(MarkerToTime(kEndLeft, d), 0);
    }
}

TEST(ClipMarkers, DraggingStopsSevenPixelsFromTheOtherMarker)
{
    // A marker pushed toward the other stops 7 pixels short of it: 22 + 500 would pass 421, so it
    // stops at 414, and DragEnd stops at 22 + 7 = 29 the same way.
    EXPECT_EQ(DragStart(22, 500, 421), 414);
    EXPECT_EQ(DragStart(100, -200, 421), 100) << "not left of the scale";
    // Reaching the scale's left edge exactly (100 − 78 = 22) is allowed, while a move 200 to the
    // left leaves the marker where it was instead of clamping it.
    EXPECT_EQ(DragStart(100, -78, 421), 22);
    EXPECT_EQ(DragStart(100, 10, 300), 110);
    EXPECT_EQ(DragEnd(421, -500, 22), 29);
    EXPECT_EQ(DragEnd(300, 200, 22), 300) << "not right of the scale";
    // 300 + 121 lands exactly on 421 and is kept, while 300 + 200 is refused whole.
    EXPECT_EQ(DragEnd(300, 121, 22), 421);
    EXPECT_EQ(DragEnd(300, -10, 22), 290);
}

// What the clip dialog's time boxes and the command line's --clip take.
TEST(ClipMarkers, TypedTimes)
{
    // Three fields split by colons or spaces read as hours, minutes and seconds, two as minutes
    // and seconds, one as seconds. The hours and seconds fields take a fraction with a point or a
    // comma, so 0.5 hours is 1,800,000,000. Signs, exponents, empty fields, a bare point at either
    // end, trailing text and a value too large all fail.
    const struct {
        const char* text;
        int64_t us;  // -1: invalid
    } cases[] = {
        {"1:30:15.5", 5'415'500'000},
        {"00:00:10.000", 10'000'000},
        {"01:02:03.250", 3'723'250'000},
        {"0:0:1,25", 1'250'000},
        {" 0 : 1 : 2 ", 62'000'000},
        {"0 1 2", 62'000'000},
        {"0.5:0:0", 1'800'000'000},
        {"15", 15'000'000},
        {"12.5", 12'500'000},
        {"12,5", 12'500'000},
        {"90", 90'000'000},
        {"0.0000019", 1},  // cut, not rounded
        {"1:05", 65'000'000},
        {"1:05.250", 65'250'000},
        {"1:2", 62'000'000},
        {"1:2:3:4", -1},
        {"a:b:c", -1},
        {"1::2", -1},
        {"1:", -1},
        {"-1:0:0", -1},
        {"-1", -1},
        {"1e3", -1},
        {"1.", -1},
        {".5", -1},
        {"1:2:3x", -1},
        {"99999999999999999999", -1},
        {"", -1},
    };
    for (const auto& c : cases) {
        const auto got = ParseTime(c.text);
        if (c.us < 0)
            EXPECT_FALSE(got.has_value()) << c.text;
        else
            EXPECT_EQ(got.value_or(-1), c.us) << c.text;
    }
    // 5,415,500,000 is 1 h 30 min 15.5 s, and the text always carries three millisecond digits.
    EXPECT_EQ(TimeText(5'415'500'000), "01:30:15.500");
    // The hours are not limited to two digits: 360,000,000,000 microseconds is 100 hours.
    EXPECT_EQ(TimeText(360'000'000'000), "100:00:00.000");
}

TEST(CropEdit, TypedEdgesKeepTwentyPixelsApart)
{
    using CropEdit::Edge;
    // An edge typed 10 pixels or fewer from the opposite one, or past it, is put 20 pixels from
    // it: 630 or 700 against 640 becomes 620, and 30 against 20 becomes 40. One typed 11 pixels
    // away (629, 11, 31) is kept as typed.
    const struct {
        Edge edge;
        int value, opposite, shown;
    } cases[] = {
        {Edge::Left, 630, 640, 620}, {Edge::Left, 629, 640, 629}, {Edge::Left, 700, 640, 620},
        {Edge::Right, 5, 0, 20},     {Edge::Right, 11, 0, 11},    {Edge::Top, 470, 480, 460},
        {Edge::Bottom, 30, 20, 40},  {Edge::Bottom, 31, 20, 31},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CropEdit::FixTypedEdge(c.edge, c.value, c.opposite), c.shown) << c.value;
}

// A correction never leaves the edges closer than the rule allows: where the frame's edge stops
// the pushed edge, the opposite one moves on (a 640 x 480 frame).
TEST(CropEdit, TypedRectanglesKeepEveryRule)
{
    using CropEdit::Edge;
    // The typed edge is moved away from the other. A right edge typed at 638 against a left at 635
    // would need 655, so it stops at 640 and the left goes to 620. A top 19 pixels from the bottom
    // (401 against 420) is kept.
    const struct {
        Edge edge;
        TIntRect typed, shown;
    } cases[] = {
        {Edge::Left, {100, 0, 640, 480}, {100, 0, 640, 480}},
        {Edge::Left, {630, 0, 640, 480}, {620, 0, 640, 480}},
        {Edge::Left, {5, 0, 10, 480}, {0, 0, 20, 480}},
        {Edge::Right, {635, 0, 638, 480}, {620, 0, 640, 480}},
        {Edge::Right, {0, 0, 5, 480}, {0, 0, 20, 480}},
        {Edge::Right, {0, 0, 900, 480}, {0, 0, 640, 480}},
        {Edge::Top, {0, 401, 640, 420}, {0, 401, 640, 420}},
        {Edge::Top, {0, 415, 640, 420}, {0, 400, 640, 420}},
        {Edge::Bottom, {0, 470, 640, 475}, {0, 460, 640, 480}},
        {Edge::Bottom, {0, 0, 640, 3}, {0, 0, 640, 20}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CropEdit::FixTypedRect(c.edge, c.typed, 640, 480), c.shown)
            << c.typed.Left << " " << c.typed.Top << " " << c.typed.Right << " " << c.typed.Bottom;
    // A frame narrower than the 20 pixels: the whole of it.
    EXPECT_EQ(CropEdit::FixTypedRect(Edge::Left, {8, 0, 12, 10}, 12, 10), (TIntRect{0, 0, 12, 10}));
}

TEST(CropEdit, RectangleStaysInsideTheFrameAndEmptyOnesWriteNothing)
{
    // A 640 x 480 frame shown at 280 x 210 from (0, 0).
    const TIntRect picture{0, 0, 280, 210};
    // Frame size over view size gives frame pixels per view pixel, about 2.2857 on each axis.
    const TScale scale{640.0 / 280, 480.0 / 210};
    // CropRect scales the view rectangle up and keeps it inside the frame, so one reaching past
    // the view gives the whole frame.
    EXPECT_EQ(CropEdit::CropRect({0, 0, 280, 210}, picture, scale, 640, 480), (TIntRect{0, 0, 640, 480}));
    EXPECT_EQ(CropEdit::CropRect({-10, -10, 400, 400}, picture, scale, 640, 480), (TIntRect{0, 0, 640, 480}));
    // One view pixel is more than one frame pixel.
    EXPECT_EQ(CropEdit::CropRect({1, 1, 279, 209}, picture, scale, 640, 480), (TIntRect{2, 2, 638, 478}));
    // BandForRect maps the other way, dividing frame coordinates by the scale.
    const QRectF band = CropEdit::BandForRect({10, 20, 630, 460}, picture, scale);
    EXPECT_NEAR(band.left(), 10 / scale.X, 1e-9);
    EXPECT_NEAR(band.bottom(), 460 / scale.Y, 1e-9);

    TTree t;
    EXPECT_FALSE(CropEdit::HasCrop(t));
    // Equal left and right edges (5 and 5) leave no width: WriteCrop returns false and the record
    // stays as it was.
    EXPECT_FALSE(CropEdit::WriteCrop(t, scale, {5, 5, 5, 100}, {5, 5, 5, 100}, {2, 2, 2, 40}, 640, 480));
    EXPECT_EQ(t.CropScaleX, 0.0) << "nothing written";
    EXPECT_EQ(t.CropRight, 0);
    // The second rectangle's right edge, 700, lies past the 640-pixel frame and is written as 640,
    // while the band values are stored as given.
    ASSERT_TRUE(CropEdit::WriteCrop(t, scale, {10, 20, 630, 460}, {10, 20, 700, 460}, {4, 9, 276, 201}, 640, 480));
    EXPECT_EQ(t.CropLeft, 10);
    EXPECT_EQ(t.CropRight, 640) << "kept inside the frame";
    EXPECT_EQ(t.CropBottom, 460);
    EXPECT_EQ(t.CropBandRight, 276);
    EXPECT_TRUE(CropEdit::HasCrop(t));
    // The band comes back where it was, clipped to the picture.
    const QRectF back = CropEdit::InitialBand(t, 280, 209, {0, 5, 280, 204}, false);
    // With false, the stored band {4, 9, 276, 201} lies inside the picture {0, 5, 280, 204} and
    // comes back unchanged.
    EXPECT_EQ(back, QRectF(QPointF(4, 9), QPointF(276, 201)));
    // With true, InitialBand returns the picture rectangle itself instead of the stored band.
    EXPECT_EQ(CropEdit::InitialBand(t, 280, 209, {0, 5, 280, 204}, true), QRectF(QPointF(0, 5), QPointF(280, 204)));
}

}  // namespace
