#pragma once

// zandoval-cli run from a test: a temporary settings folder (built-in profiles only), an output
// folder and a tiny clip; and reading pictures back with the ffmpeg command line.

#include "support/Fixtures.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

struct Result {
    int status = -1;
    std::string out, err;
    std::vector<std::string> outLines() const
    {
        std::vector<std::string> lines;
        std::istringstream s(out);
        for (std::string l; std::getline(s, l);)
            lines.push_back(l);
        return lines;
    }
};

class Cli : public ::testing::Test {
protected:
    void SetUp() override
    {
        outDir = dir.path().toStdString() + "/out";
        std::filesystem::create_directory(outDir);
        clip = dir.path().toStdString() + "/clip.mp4";
        ztest::ClipSpec shape;
        shape.seconds = 0.6;
        ASSERT_TRUE(ztest::makeClip(clip, shape));
    }

    virtual void start(QProcess& p, QStringList args) const
    {
        args.prepend(dir.path());
        args.prepend("--settings");  // an empty settings folder: built-in profiles only
        p.start(QString::fromStdString(ztest::programDir() + "/zandoval-cli"), args);
    }

    Result run(const QStringList& args) const
    {
        QProcess p;
        start(p, args);
        Result r;
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit) {
            ADD_FAILURE() << "zandoval-cli did not end normally";
            return r;
        }
        r.status = p.exitCode();
        r.out = p.readAllStandardOutput().toStdString();
        r.err = p.readAllStandardError().toStdString();
        return r;
    }

    QString q(const std::string& s) const { return QString::fromStdString(s); }
    // A clip long enough (8 s at 640x480) that a run is still converting it when its first
    // progress line arrives; made once and shared.
    static std::string longClip()
    {
        ztest::ClipSpec shape;
        shape.width = 640;
        shape.height = 480;
        shape.seconds = 8;
        return ztest::sharedClip("long.mp4", shape);
    }
    std::string out(const std::string& name) const { return outDir + "/" + name; }
    bool outputEmpty() const { return std::filesystem::is_empty(outDir); }

    QTemporaryDir dir;
    std::string outDir, clip;
};

// The first picture of a file as 8-bit grey rows, decoded by the ffmpeg command line.
inline std::vector<uint8_t> FirstPictureGrey(const std::string& path, int width, int height)
{
    QProcess p;
    p.start("ffmpeg", {"-nostdin", "-v", "error", "-i", QString::fromStdString(path), "-frames:v", "1", "-f",
                       "rawvideo", "-pix_fmt", "gray", "-"});
    p.waitForFinished(60000);
    const QByteArray bytes = p.readAllStandardOutput();
    EXPECT_EQ(bytes.size(), width * height) << path;
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

inline double MeanOfRows(const std::vector<uint8_t>& grey, int width, int firstRow, int endRow)
{
    double sum = 0;
    for (int y = firstRow; y < endRow; ++y)
        for (int x = 0; x < width; ++x)
            sum += grey[static_cast<size_t>(y * width + x)];
    return sum / (width * (endRow - firstRow));
}

