/*
 * Test helpers for the media tests. They give the engine folder beside the test program, load it
 * and fail with the loader's reason if it cannot, and share generated clips. They also provide a
 * temporary folder that removes itself and run the ffmpeg command line as an outside reference.
 */
#include "MediaFixtures.h"

#include "media/MediaLoader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <vector>

namespace mtest {

std::string engineFolder() { return ztest::programDir() + "/LibAV"; }

bool loadEngine()
{
    const bool ok = MediaLoader::LoadLibraries(engineFolder());
    EXPECT_TRUE(ok) << MediaLoader::LastError();
    return ok;
}

std::string clip(const std::string& name, const ztest::ClipSpec& shape)
{
    return ztest::sharedClip(name, shape);
}

TempDir::TempDir()
{
    QTemporaryDir dir(QDir::tempPath() + "/zmedia-XXXXXX");
    // The QTemporaryDir would delete the folder when it leaves scope here, so the destructor below
    // removes it instead.
    dir.setAutoRemove(false);
    path_ = dir.path().toStdString();
}

TempDir::~TempDir() { QDir(QString::fromStdString(path_)).removeRecursively(); }

std::string runFfmpeg(const std::vector<std::string>& args, bool* ok)
{
    // The leading flags keep ffmpeg off standard input and limit its standard error to errors,
    // which the failure message below reports.
    QStringList list{"-nostdin", "-loglevel", "error"};
    for (const auto& a : args)
        list << QString::fromStdString(a);
    QProcess p;
    p.start("ffmpeg", list);
    // Success needs all three: finished within 120 s, not crashed, and exit code 0.
    const bool done = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit &&
                      p.exitCode() == 0;
    if (ok)
        *ok = done;
    if (!done)
        ADD_FAILURE() << "ffmpeg failed: " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput().toStdString();
}

}  // namespace mtest
