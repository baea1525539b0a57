#include "MediaFixtures.h"

#include "media/MediaLoader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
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
    dir.setAutoRemove(false);
    path_ = dir.path().toStdString();
}

TempDir::~TempDir() { QDir(QString::fromStdString(path_)).removeRecursively(); }

void writeSilentWav(const std::string& path, int64_t fileSize)
{
    const uint32_t dataSize = static_cast<uint32_t>(fileSize - 44);
    auto le32 = [](uint8_t* p, uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i)); };
    auto le16 = [](uint8_t* p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); };
    uint8_t h[44] = {};
    std::memcpy(h, "RIFF", 4);
    le32(h + 4, static_cast<uint32_t>(fileSize - 8));
    std::memcpy(h + 8, "WAVEfmt ", 8);
    le32(h + 16, 16);
    le16(h + 20, 1);       // PCM
    le16(h + 22, 1);       // mono
    le32(h + 24, 8000);    // samples a second
    le32(h + 28, 8000);    // bytes a second
    le16(h + 32, 1);       // block align
    le16(h + 34, 8);       // bits a sample
    std::memcpy(h + 36, "data", 4);
    le32(h + 40, dataSize);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, h, sizeof h), 44);
    ASSERT_EQ(::ftruncate(fd, fileSize), 0);
    ::close(fd);
}

std::string runFfmpeg(const std::vector<std::string>& args, bool* ok)
{
    QStringList list{"-nostdin", "-loglevel", "error"};
    for (const auto& a : args)
        list << QString::fromStdString(a);
    QProcess p;
    p.start("ffmpeg", list);
    const bool done = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit &&
                      p.exitCode() == 0;
    if (ok)
        *ok = done;
    if (!done)
        ADD_FAILURE() << "ffmpeg failed: " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput().toStdString();
}

}  // namespace mtest
