/*
 * Builds media files for tests by running the ffmpeg command line, patches bytes in files it made,
 * and reads values back with ffprobe. makeClip turns a ClipSpec into ffmpeg arguments, and
 * runFfmpegWriting runs them. sharedClip caches such clips under the artifacts folder, keyed by
 * every setting, and makeWavClaimingRate edits a clip that makeClip made. writeFile and readFile
 * move whole files as raw bytes for the patching helpers. probeValue and probeEntries differ only
 * in whether ffprobe prints keys.
 */
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QUuid>
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace ztest {

std::string programDir() { return ZANDOVAL_PROGRAM_DIR; }

std::string artifactsDir()
{
    // Creates the folder on every call, so callers may write into it at once.
    QDir().mkpath(ZANDOVAL_TEST_ARTIFACTS);
    return ZANDOVAL_TEST_ARTIFACTS;
}

namespace {

bool runFfmpegWriting(const QStringList& args, const std::string& path)
{
    QProcess p;
    p.start("ffmpeg", args);
    // A run that takes over 60 s, crashes or exits non-zero counts as failed; ADD_FAILURE marks
    // the test failed but lets the caller go on with false.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "ffmpeg could not write " << path << ": "
                      << p.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

}  // namespace

bool makeClip(const std::string& path, const ClipSpec& shape)
{
    // -nostdin keeps ffmpeg from reading the test's input, and -y overwrites a file already at
    // path.
    QStringList args{"-nostdin", "-loglevel", "error", "-y"};
    const QString dur = QString::number(shape.seconds);
    if (shape.video) {
        const QString picture = QString("size=%1x%2:rate=%3:duration=%4")
                                    .arg(shape.width).arg(shape.height).arg(shape.fps).arg(dur);
        // A colour gives e.g. "color=c=blue:size=160x120:rate=25:duration=1"; otherwise the
        // testsrc pattern takes the same options.
        args << "-f" << "lavfi" << "-i"
             << (shape.colour.empty() ? "testsrc=" + picture
                                      : "color=c=" + QString::fromStdString(shape.colour) + ":" + picture);
    }
    if (shape.audio)
        args << "-f" << "lavfi" << "-i"
             << QString("sine=frequency=440:sample_rate=%1:duration=%2").arg(shape.sampleRate).arg(dur);
    if (shape.video && !shape.videoCodec.empty())
        args << "-c:v" << QString::fromStdString(shape.videoCodec);
    if (shape.video)
        args << "-pix_fmt" << "yuv420p";
    // With no video this red picture follows the tone as an input; the -map pair below selects
    // both.
    if (shape.cover && !shape.video)
        args << "-f" << "lavfi" << "-i" << "color=c=red:size=32x32:duration=1";
    QStringList filters;
    // ':' separates filter options, so "64:45" is passed as setsar=64/45.
    if (shape.video && !shape.sar.empty())
        filters << "setsar=" + QString::fromStdString(shape.sar).replace(':', '/');
    // Keeps pictures whose number modulo 5 is 0 or 1 (0, 1, 5, 6, ...); the commas are escaped
    // because bare commas would split the filter chain.
    if (shape.video && shape.variableRate)
        filters << "select='lt(mod(n\\,5)\\,2)'";
    if (!filters.isEmpty())
        args << "-vf" << filters.join(',');
    // Asks ffmpeg to keep each remaining picture's own time instead of a constant rate.
    if (shape.video && shape.variableRate)
        args << "-fps_mode" << "vfr";
    if (shape.cover && !shape.video)
        args << "-map" << "0" << "-map" << "1" << "-frames:v" << "1" << "-c:v" << "png" << "-disposition:v"
             << "attached_pic";
    if (shape.audio) {
        if (!shape.audioCodec.empty())
            args << "-c:a" << QString::fromStdString(shape.audioCodec);
        args << "-ac" << QString::number(shape.channels);
    }
    args << QString::fromStdString(path);
    return runFfmpegWriting(args, path);
}

bool makeMultiTrackFilm(const std::string& path)
{
    // For "/tmp/film.mkv" the helper files become "/tmp/film.en.srt", "/tmp/film.fr.srt" and
    // "/tmp/film.meta.txt".
    const QString folder = QFileInfo(QString::fromStdString(path)).absolutePath() + "/";
    const std::string base = folder.toStdString() + QFileInfo(QString::fromStdString(path)).completeBaseName().toStdString();
    writeFile(base + ".en.srt", "1\n00:00:00,500 --> 00:00:01,500\nHello\n\n");
    writeFile(base + ".fr.srt", "1\n00:00:00,500 --> 00:00:01,500\nBonjour\n\n");
    // FFMETADATA text: global tags first, then two chapters timed in milliseconds.
    writeFile(base + ".meta.txt", ";FFMETADATA1\ntitle=Two Tongues\nartist=Nobody\n"
                                  "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\ntitle=Opening\n"
                                  "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=2000\ntitle=Ending\n");
    const QString b = QString::fromStdString(base);
    // Inputs are numbered in order: 0 is the video, 1 and 2 are the tones, 3 and 4 are the
    // subtitle files and 5 is the metadata file; the -map options refer to these numbers.
    const QStringList args{
        "-nostdin", "-loglevel", "error", "-y",
        "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=2",
        "-f", "lavfi", "-i", "sine=frequency=440:duration=2",
        "-f", "lavfi", "-i", "sine=frequency=660:duration=2",
        "-i", b + ".en.srt", "-i", b + ".fr.srt", "-i", b + ".meta.txt",
        "-map", "0:v", "-map", "1:a", "-map", "2:a", "-map", "3:s", "-map", "4:s",
        "-map_metadata", "5", "-map_chapters", "5",
        "-c:v", "mpeg4", "-c:a:0", "aac", "-c:a:1", "ac3", "-c:s", "srt",
        "-metadata:s:a:0", "language=eng", "-metadata:s:a:0", "title=English",
        "-metadata:s:a:1", "language=fra", "-metadata:s:a:1", "title=French",
        "-metadata:s:s:0", "language=eng", "-metadata:s:s:1", "language=fra",
        "-disposition:a:0", "default", "-disposition:a:1", "0",
        "-disposition:s:0", "0", "-disposition:s:1", "forced",
        QString::fromStdString(path)};
    return runFfmpegWriting(args, path);
}

std::string sharedClip(const std::string& name, const ClipSpec& shape)
{
    // Clips of other settings never share a name.
    QString key = shape.video ? QString("v%1x%2@%3").arg(shape.width).arg(shape.height).arg(shape.fps) : QString("nv");
    key += shape.audio ? QString("-a%1x%2").arg(shape.sampleRate).arg(shape.channels) : QString("-na");
    key += "-" + QString::number(shape.seconds) + "s";
    if (!shape.videoCodec.empty())
        key += "-" + QString::fromStdString(shape.videoCodec);
    if (!shape.audioCodec.empty())
        key += "-" + QString::fromStdString(shape.audioCodec);
    if (!shape.colour.empty())
        key += "-" + QString::fromStdString(shape.colour);
    if (!shape.sar.empty())
        key += "-sar" + QString::fromStdString(shape.sar).replace(':', 'x');
    if (shape.variableRate)
        key += "-vfr";
    if (shape.cover)
        key += "-cover";
    const QFileInfo target(QString::fromStdString(artifactsDir() + "/clips-v1/") + key + "/" + QString::fromStdString(name));
    const std::string path = target.filePath().toStdString();
    // A clip already there is reused without checking its content.
    if (target.exists())
        return path;
    QDir().mkpath(target.path());
    // The extension stays last: it tells makeClip the container.
    const std::string tmp = (target.path() + "/tmp-" + QUuid::createUuid().toString(QUuid::Id128) + "-" +
                             target.fileName()).toStdString();
    // rename swaps the name in one step, so another process sees either no file or a whole one; if
    // makeClip fails, nothing is renamed and the path is returned as it is.
    if (makeClip(tmp, shape))
        std::rename(tmp.c_str(), path.c_str());
    return path;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps every byte, NUL included, and trunc drops the old content.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    // A missing file yields an empty string.
    s << in.rdbuf();
    return s.str();
}

bool makeWavClaimingRate(const std::string& path, uint32_t rate)
{
    // With no video and a ".wav" path, makeClip is expected to write a RIFF file at the default
    // 44100 Hz, which is then overwritten.
    ClipSpec sound;
    sound.video = false;
    sound.seconds = 2;
    if (!makeClip(path, sound))
        return false;
    std::string bytes = readFile(path);
    // The rate follows the "fmt " chunk's id, size, format tag and channel count.
    const size_t fmt = bytes.find("fmt ");
    // fmt + 16 is the end of the four rate bytes, so the write below stays inside the string.
    if (bytes.compare(0, 4, "RIFF") != 0 || fmt == std::string::npos || fmt + 16 > bytes.size()) {
        ADD_FAILURE() << path << " is not the WAV expected";
        return false;
    }
    // The rate is written little-endian: 96000 (0x17700) becomes the bytes 00 77 01 00.
    for (int i = 0; i < 4; ++i)
        bytes[fmt + 12 + static_cast<size_t>(i)] = static_cast<char>((rate >> (8 * i)) & 0xff);
    writeFile(path, bytes);
    return true;
}

void writeSilentWav(const std::string& path, int64_t fileSize, uint32_t sampleRate)
{
    // For a fileSize of 1044, the data chunk claims 1000 bytes and the RIFF size is 1036, the file
    // minus its first 8 bytes.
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
    le32(h + 24, sampleRate);  // samples a second
    le32(h + 28, sampleRate);  // bytes a second
    le16(h + 32, 1);       // block align
    le16(h + 34, 8);       // bits a sample
    std::memcpy(h + 36, "data", 4);
    le32(h + 40, dataSize);
    // POSIX calls are used so that ftruncate can extend the file to fileSize without writing the
    // samples, which then read as zero bytes.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, h, sizeof h), 44);
    ASSERT_EQ(::ftruncate(fd, fileSize), 0);
    ::close(fd);
}

void turnQuarterClockwise(const std::string& path)
{
    std::string bytes = readFile(path);
    // 0x00010000 is 1.0 in 16.16. The 20 searched bytes are a=1, b=0, u=0, c=0, d=1, the start of
    // an unturned matrix.
    const std::string one("\x00\x01\x00\x00", 4);
    const std::string identity = one + std::string(12, '\0') + one;
    const size_t track = bytes.find("tkhd");
    // The search starts at the first "tkhd", so only the first track's matrix changes; with no
    // tkhd, matrix is npos.
    const size_t matrix = track == std::string::npos ? track : bytes.find(identity, track);
    ASSERT_NE(matrix, std::string::npos) << path << " has no track matrix to turn";
    // a b u / c d v: a = 0, b = 1, c = -1, d = 0 (16.16 fixed point)
    bytes.replace(matrix, 20,
                  std::string("\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\xff\xff\x00\x00\x00\x00\x00\x00", 20));
    writeFile(path, bytes);
}

namespace {

std::string runProbe(const std::string& path, const std::string& streams, const std::string& entries,
                     bool keys)
{
    QStringList args{"-v", "error"};
    if (!streams.empty())
        args << "-select_streams" << QString::fromStdString(streams);
    // nw=1 omits the section wrapper lines; adding nk=1 drops the keys, leaving bare values.
    args << "-show_entries" << QString::fromStdString(entries) << "-of"
         << (keys ? "default=nw=1" : "default=nw=1:nk=1") << QString::fromStdString(path);
    QProcess p;
    p.start("ffprobe", args);
    // The exit status is not checked: a failed or timed-out run gives whatever it had printed.
    p.waitForFinished(60000);
    // trimmed removes the final newline, so a single value compares directly.
    return p.readAllStandardOutput().trimmed().toStdString();
}

}  // namespace

std::string probeValue(const std::string& path, const std::string& streams, const std::string& entries)
{
    return runProbe(path, streams, entries, false);
}

std::string probeEntries(const std::string& path, const std::string& streams, const std::string& entries)
{
    return runProbe(path, streams, entries, true);
}

}  // namespace ztest
