// The Old Film texture the build writes into the program folder, read with the ffmpeg command
// line as an independent decoder.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <cmath>
#include <filesystem>

#include "support/Fixtures.h"

namespace {

std::string TexturePath() { return ztest::programDir() + "/data/oldfilm.dat"; }

QByteArray DecodeGrey(const std::string& path, int& width, int& height)
{
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height",
                            "-of", "csv=p=0", QString::fromStdString(path)});
    probe.waitForFinished(60000);
    const QStringList wh = QString::fromUtf8(probe.readAllStandardOutput()).trimmed().split(',');
    width = wh.value(0).toInt();
    height = wh.value(1).toInt();
    QProcess p;
    p.start("ffmpeg", {"-nostdin", "-v", "error", "-i", QString::fromStdString(path), "-f", "rawvideo", "-pix_fmt",
                       "gray", "-"});
    p.waitForFinished(120000);
    return p.readAllStandardOutput();
}

TEST(OldFilmTextureFile, IsAShortLightGrainyVideo)
{
    ASSERT_TRUE(std::filesystem::exists(TexturePath())) << "the build writes " << TexturePath();
    EXPECT_FALSE(std::filesystem::exists(TexturePath() + ".part")) << "no half-written file is left";
    int w = 0, h = 0;
    const QByteArray grey = DecodeGrey(TexturePath(), w, h);
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 240);
    const qsizetype frameBytes = static_cast<qsizetype>(w) * h;
    ASSERT_EQ(grey.size() % frameBytes, 0);
    const qsizetype frames = grey.size() / frameBytes;
    EXPECT_GE(frames, 50) << "a few seconds";
    EXPECT_LE(frames, 250);

    // Multiplied into the picture, it may only darken a little: near white on average, with
    // grain (not flat) and a few dark specks.
    double sum = 0, sq = 0;
    qsizetype dark = 0, light = 0;
    for (char c : grey) {
        const int v = static_cast<unsigned char>(c);
        sum += v;
        sq += double(v) * v;
        dark += v < 160;
        light += v >= 220;
    }
    const double n = static_cast<double>(grey.size()), mean = sum / n, sd = std::sqrt(sq / n - mean * mean);
    EXPECT_GT(mean, 235.0);
    EXPECT_GT(sd, 2.0) << "grain";
    EXPECT_LT(sd, 15.0);
    EXPECT_GT(dark, 0) << "dust specks";
    EXPECT_GT(static_cast<double>(light) / n, 0.98);

    // Frames differ: the grain moves and the brightness flickers.
    const QByteArray first = grey.left(frameBytes), second = grey.mid(frameBytes, frameBytes);
    EXPECT_NE(first, second);
}

}  // namespace
