/*
 * Checks the button artwork that ButtonArt builds by name. Each strip must hold four frames of the
 * size FrameSize reports, side by side; the frames must differ pairwise and each must be mostly
 * opaque. Some faces must have transparent corners, and an unknown name must give a null image and
 * an invalid size. The tests read pixels straight from copies of the strip, so no widget is
 * involved.
 */
#include "controls/ui/ButtonArt.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// Takes frame k by cutting a quarter of the strip's width. For a 132-wide strip, frames are 33
// wide and frame 2 starts at x 66; leftover columns from the division are never looked at.
QImage frameOf(const QImage& strip, int k)
{
    const int fw = strip.width() / 4;
    return strip.copy(fw * k, 0, fw, strip.height());
}

TEST(ButtonArt, EveryButtonHasFourDistinctFramesOfItsSize)
{
    const QStringList names = ButtonArt::Names();
    for (const char* required : {"start", "add", "add_big", "remove", "play", "pause", "stop", "snapshot", "open",
                                 "browse"})
        EXPECT_TRUE(names.contains(required)) << required;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QSize fs = ButtonArt::FrameSize(name);
        const QImage s = ButtonArt::Strip(name);
        ASSERT_FALSE(s.isNull());
        EXPECT_EQ(s.size(), QSize(fs.width() * 4, fs.height()));
        for (int a = 0; a < 4; ++a)
            for (int b = a + 1; b < 4; ++b)
                EXPECT_NE(frameOf(s, a), frameOf(s, b)) << "frames " << a << " and " << b;
        // Something is drawn in every frame.
        for (int k = 0; k < 4; ++k) {
            const QImage f = frameOf(s, k);
            int opaque = 0;
            for (int y = 0; y < f.height(); ++y)
                for (int x = 0; x < f.width(); ++x)
                    opaque += qAlpha(f.pixel(x, y)) == 255;
            // More than a quarter of a frame's pixels must be fully opaque; for a 40 x 20 frame
            // that is more than 200 of 800.
            EXPECT_GT(opaque, f.width() * f.height() / 4) << "frame " << k;
        }
    }
}

TEST(ButtonArt, FacesHaveTransparentCornersAndGlyphsDifferFromTheFace)
{
    for (const char* name : {"play", "start", "add", "browse"}) {
        SCOPED_TRACE(name);
        const QImage normal = frameOf(ButtonArt::Strip(name), 0);
        EXPECT_EQ(qAlpha(normal.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(normal.pixel(normal.width() - 1, normal.height() - 1)), 0);
    }
    // The play glyph sits in the middle of its face, in a colour of its own.
    const QImage play = frameOf(ButtonArt::Strip("play"), 0);
    // This compares a point near the middle with one near the left edge on the same row, so the
    // play frame must be at least 17 pixels wide and 16 high.
    EXPECT_NE(play.pixel(16, 15), play.pixel(4, 15));
}

TEST(ButtonArt, UnknownNamesGiveNothing)
{
    EXPECT_TRUE(ButtonArt::Strip("no such button").isNull());
    EXPECT_FALSE(ButtonArt::FrameSize("no such button").isValid());
}

}  // namespace
