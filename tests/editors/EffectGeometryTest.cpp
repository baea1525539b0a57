// The effect dialog's arithmetic: where the frame sits in a view, how the band becomes the effect
// region, the level edits, the band drag and the preview picture.

#include "editors/EffectEdit.h"
#include "effects/EffectState.h"
#include "editors/ViewGeometry.h"
#include "tasks/TaskModel.h"
#include "tasks/TaskRecord.h"

#include <gtest/gtest.h>

namespace {

// Prints a rectangle as (Left,Top,Right,Bottom) so a failed comparison shows all four edges.
std::string str(const TIntRect& r)
{
    return "(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," +
           std::to_string(r.Right) + "," + std::to_string(r.Bottom) + ")";
}

}  // namespace

// Ties go to the even neighbour for either sign, other values to the nearest integer, and a value
// beyond the int range such as 1e12 comes back as INT32_MAX.
TEST(ViewGeometry, RoundHalfEven)
{
    const std::pair<double, int> cases[] = {{0.5, 0},  {1.5, 2},   {2.5, 2},  {-0.5, 0}, {-1.5, -2},
                                            {2.49, 2}, {2.51, 3},  {-2.51, -3}, {7.0, 7}, {1e12, INT32_MAX}};
    for (const auto& [v, want] : cases)
        EXPECT_EQ(RoundHalfEven(v), want) << v;
}

// The cases expect the frame to be scaled by the smaller view-to-frame ratio, the scaled side
// rounded half to even, and the picture centred on the other axis with integer division; a zero
// frame or view size yields an empty default rectangle.
TEST(ViewGeometry, PictureIsScaledToFitAndCentred)
{
    struct Case {
        int vw, vh, fw, fh;
        TIntRect want;
    } const cases[] = {
        // 280 / 160 = 1.75 > 209 / 120: full height, 160 * 209 / 120 = 278.67 -> 279 wide.
        {280, 209, 160, 120, {0, 0, 279, 209}},
        // Portrait: 120 * 209 / 160 = 156.75 -> 157 wide, (280 - 157) div 2 = 61 from the left.
        {280, 209, 120, 160, {61, 0, 218, 209}},
        // Wide: full width, 120 * 280 / 320 = 105 high, (209 - 105) div 2 = 52 from the top.
        {280, 209, 320, 120, {0, 52, 280, 157}},
        // Larger frames are scaled down the same way: 720 * 280 / 1280 = 157.5 -> 158 (even),
        // (209 - 158) div 2 = 25.
        {280, 209, 1280, 720, {0, 25, 280, 183}},
        {280, 209, 280, 209, {0, 0, 280, 209}},
        {280, 209, 0, 120, {}},
        {0, 209, 160, 120, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitPicture(c.vw, c.vh, c.fw, c.fh), c.want)
            << c.fw << "x" << c.fh << " in " << c.vw << "x" << c.vh << ": "
            << str(FitPicture(c.vw, c.vh, c.fw, c.fh));
}

TEST(EffectRegion, BandBecomesFramePixels)
{
    // This is the first FitPicture case's result, and the portrait rectangle below is the
    // second's.
    const TIntRect landscape{0, 0, 279, 209};  // 160 x 120 in the 280 x 209 view
    const TScale ls = ScaleOf(160, 120, landscape);
    EXPECT_DOUBLE_EQ(ls.X, 160.0 / 279);
    EXPECT_DOUBLE_EQ(ls.Y, 120.0 / 209);
    const TIntRect portrait{61, 0, 218, 209};  // 120 x 160
    const TScale ps = ScaleOf(120, 160, portrait);
    // 280 x 210 is exactly twice 140 x 105, so both scales are 0.5 and band edges land on exact
    // halves.
    const TIntRect half{0, 0, 280, 210};       // 140 x 105 at exactly half size
    const TScale hs = ScaleOf(140, 105, half);

    struct Case {
        const char* what;
        TIntRect band, picture;
        TScale scale;
        TIntRect want;
    } const cases[] = {
        // The whole view: the right edge is cut at the picture (279), which is the whole frame.
        {"whole view", {0, 0, 280, 209}, landscape, ls, {0, 0, 160, 120}},
        // 100 * 160 / 279 = 57.35, 200 * 160 / 279 = 114.70, 50 * 120 / 209 = 28.71,
        // 150 * 120 / 209 = 86.12.
        {"inside", {100, 50, 200, 150}, landscape, ls, {57, 29, 115, 86}},
        // Top-left corner, narrower than the picture: 140 * 160 / 279 = 80.29.
        {"top-left part", {0, 0, 140, 209}, landscape, ls, {0, 0, 80, 120}},
        // Partly left of the picture: left 40 - 61 < 0 becomes 0; right 100 - 61 = 39,
        // 39 * 120 / 157 = 29.8.
        {"partly outside", {40, 0, 100, 209}, portrait, ps, {0, 0, 30, 160}},
        // Wholly left of the picture: still starts at 0; right 50 - 61 = -11 -> -8.41.
        {"wholly left", {10, 20, 50, 100}, portrait, ps, {0, 15, -8, 77}},
        // Halves go to the even neighbour: 2.5 -> 2, 3.5 -> 4, 25.5 -> 26, 16.5 -> 16.
        {"halves", {5, 7, 51, 33}, half, hs, {2, 4, 26, 16}},
    };
    // The band is shifted by the picture's top-left, left and top are clamped at 0, a right edge
    // past the picture is cut at it, and each edge is scaled and rounded half to even; right and
    // bottom are not clamped, so in the wholly-left case the top 20 * 160 / 209 = 15.31 gives 15,
    // the bottom 100 * 160 / 209 = 76.56 gives 77, and the right falls below the left.
    for (const Case& c : cases) {
        const TIntRect got = EffectRegion(c.band, c.picture, c.scale);
        EXPECT_EQ(got, c.want) << c.what << ": " << str(got);
    }
}

// A region counts as the whole frame only when left and top are at most 0 and right and bottom at
// least the frame size; one pixel short on any side, as left 1 or bottom 119, is not enough.
TEST(EffectRegion, WholeFrameOnlyWhenEveryEdgeIsCovered)
{
    EXPECT_TRUE(CoversFrame({0, 0, 160, 120}, 160, 120));
    EXPECT_TRUE(CoversFrame({-3, 0, 170, 121}, 160, 120));
    EXPECT_FALSE(CoversFrame({0, 0, 80, 120}, 160, 120));
    EXPECT_FALSE(CoversFrame({1, 0, 160, 120}, 160, 120));
    EXPECT_FALSE(CoversFrame({0, 0, 160, 119}, 160, 120));
}

// Each edge rounds on its own with ties to even: 10.5 to 10, 11.5 to 12, 100.5 to 100, while
// 101.49 is no tie and goes down.
TEST(EffectRegion, BandIsRoundedHalvesToEven)
{
    EXPECT_EQ(RoundRect(QRectF(QPointF(10.5, 11.5), QPointF(100.5, 101.49))),
              (TIntRect{10, 12, 100, 101}));
}

TEST(EffectRegion, InitialBandComesFromTheTaskOnlyWhenItHasARegion)
{
    TTree t;
    EXPECT_EQ(InitialBand(t, 280, 209), QRectF(0, 0, 280, 209));
    t.EffectBandLeft = 20, t.EffectBandTop = 30, t.EffectBandRight = 120, t.EffectBandBottom = 90;
    // Left equal to Right makes the stored region zero wide, so the stored band is ignored and the
    // whole view comes back, as for a default record.
    t.EffectLeft = 5, t.EffectRight = 5, t.EffectTop = 0, t.EffectBottom = 50;  // empty width
    EXPECT_EQ(InitialBand(t, 280, 209), QRectF(0, 0, 280, 209));
    t.EffectRight = 60;
    EXPECT_EQ(InitialBand(t, 280, 209), QRectF(QPointF(20, 30), QPointF(120, 90)));
}

// The text is trimmed and may carry a sign or a fraction; fractions round half to even, numbers
// including 1e9 clamp to -255..255, and empty text, a lone sign, letters or inf give no value.
TEST(LevelEdit, TextToSliderValue)
{
    const std::pair<const char*, std::optional<int32_t>> cases[] = {
        {"12", 12},     {" -7 ", -7},   {"+4", 4},      {"300", 255},    {"-999", -255},
        {"2.5", 2},     {"3.5", 4},     {"", std::nullopt}, {"-", std::nullopt},
        {"abc", std::nullopt}, {"inf", std::nullopt}, {"1e9", 255}};
    for (const auto& [text, want] : cases)
        EXPECT_EQ(LevelFromEditText(text), want) << '"' << text << '"';
}

// The band spans 50..150 by 40..120; points a few pixels outside an edge still grab it, a point
// near two edges grabs their corner, and points 10 or 30 pixels away grab nothing.
TEST(Band, GripAtPoint)
{
    const QRectF band(QPointF(50, 40), QPointF(150, 120));
    const std::pair<QPointF, TBandGrip> cases[] = {
        {{100, 80}, TBandGrip::Move},       {{51, 80}, TBandGrip::Left},
        {{148, 80}, TBandGrip::Right},      {{100, 37}, TBandGrip::Top},
        {{100, 123}, TBandGrip::Bottom},    {{52, 42}, TBandGrip::TopLeft},
        {{149, 119}, TBandGrip::BottomRight}, {{150, 40}, TBandGrip::TopRight},
        {{48, 121}, TBandGrip::BottomLeft}, {{20, 80}, TBandGrip::None},
        {{100, 130}, TBandGrip::None},
    };
    for (const auto& [p, want] : cases)
        EXPECT_EQ(BandGripAt(band, p), want) << p.x() << "," << p.y();
}

// A move keeps the band's size and stops at the view; an edge drag stops one pixel short of the
// opposite edge (149 against 150); fractional deltas stay unrounded; a corner is clamped on each
// axis separately.
TEST(Band, DragMovesAndResizesInsideTheView)
{
    const QRectF view(0, 0, 280, 209);
    const QRectF band(QPointF(50, 40), QPointF(150, 120));
    struct Case {
        const char* what;
        TBandGrip grip;
        QPointF delta;
        QRectF want;
    } const cases[] = {
        {"move", TBandGrip::Move, {10, -5}, QRectF(QPointF(60, 35), QPointF(160, 115))},
        {"move stops at the left and top", TBandGrip::Move, {-80, -90}, QRectF(QPointF(0, 0), QPointF(100, 80))},
        {"move stops at the right and bottom", TBandGrip::Move, {500, 500},
         QRectF(QPointF(180, 129), QPointF(280, 209))},
        {"left edge", TBandGrip::Left, {-20, 7}, QRectF(QPointF(30, 40), QPointF(150, 120))},
        {"left edge cannot pass the right one", TBandGrip::Left, {300, 0},
         QRectF(QPointF(149, 40), QPointF(150, 120))},
        {"bottom-right corner", TBandGrip::BottomRight, {25.5, 10},
         QRectF(QPointF(50, 40), QPointF(175.5, 130))},
        {"top-right corner stops at the view", TBandGrip::TopRight, {400, -100},
         QRectF(QPointF(50, 0), QPointF(280, 120))},
        {"nothing grabbed", TBandGrip::None, {10, 10}, band},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DragBand(band, c.grip, c.delta, view), c.want) << c.what;
}

namespace {

TFastDIB Pattern(int w, int h)
{
    TFastDIB p;
    p.SetSize(w, h, 3);
    // Bytes cycle through 40..189 by index, so neighbouring channels differ and no byte is 255,
    // which lets a white pixel show the preview changed it.
    for (size_t i = 0; i < p.Bits.size(); ++i)
        p.Bits[i] = static_cast<uint8_t>(40 + (i * 7) % 150);
    return p;
}

// Pixel (x, y) counted from the top row.
const uint8_t* At(const TFastDIB& p, int x, int y) { return p.Pixel(x, p.Height - 1 - y); }

}  // namespace

TEST(EffectPreview, OnlyTheRegionChanges)
{
    const TFastDIB frame = Pattern(16, 12);
    TEffectLevels white;
    white.Brightness = 255;
    struct Case {
        const char* what;
        TIntRect region;
        TIntRect changed;  // what comes out white
    } const cases[] = {
        {"inside", {4, 3, 10, 8}, {4, 3, 10, 8}},
        {"whole frame", {0, 0, 16, 12}, {0, 0, 16, 12}},
        // Less than one pixel wide and high: the preview works on the one pixel at its corner.
        {"empty", {5, 6, 5, 2}, {5, 6, 6, 7}},
        {"outside", {20, 0, 10, 5}, {}},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh effect state so no case shares it with another.
        TEffectState state;
        const TFastDIB out = PreviewPicture(frame, c.region, white, state);
        ASSERT_EQ(out.Width, 16);
        ASSERT_EQ(out.Height, 12);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x) {
                // Right and bottom are exclusive edges, matching how the regions are written.
                const bool in = x >= c.changed.Left && x < c.changed.Right && y >= c.changed.Top &&
                                y < c.changed.Bottom;
                for (int ch = 0; ch < 3; ++ch) {
                    const int want = in ? 255 : At(frame, x, y)[ch];
                    ASSERT_EQ(At(out, x, y)[ch], want) << c.what << " at " << x << "," << y;
                }
            }
    }
}

// EffectSourceFile gives a file row its own path, a merge row its first child's path, and an empty
// string for a merge row without children or a null row.
TEST(EffectPreview, SourceOfAMergeRowIsItsFirstMember)
{
    TaskModel model;
    TTree file;
    file.FilePath = "/media/a.mp4";
    TaskRow* fileRow = model.AddChild(nullptr, file, true);
    EXPECT_EQ(EffectSourceFile(fileRow), "/media/a.mp4");

    TTree merge;
    merge.IsMerge = true;
    merge.FilePath = merge.FileName = "Merged Item 1";
    TaskRow* mergeRow = model.AddChild(nullptr, merge, true);
    EXPECT_EQ(EffectSourceFile(mergeRow), "");
    TTree m1, m2;
    m1.FilePath = "/media/first.mp4";
    m1.FileName = "first.mp4";
    m2.FilePath = "/media/second.mp4";
    m2.FileName = "second.mp4";
    model.AddChild(mergeRow, m1, false);
    model.AddChild(mergeRow, m2, false);
    EXPECT_EQ(EffectSourceFile(mergeRow), "/media/first.mp4");
    EXPECT_EQ(EffectSourceFile(nullptr), "");
}
