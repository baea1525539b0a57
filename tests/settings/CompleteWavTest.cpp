/*
 * Checks the Complete.wav that the build places in the program folder. It reads the 44-byte
 * RIFF/WAVE header by hand with the two little-endian readers and checks that the data chunk fills
 * the rest of the file. It then scans the 16-bit samples for loudness, clipping and quiet ends.
 * Finally it asks ffprobe to confirm the codec, rate and channel count read from the header.
 */
#include "support/Fixtures.h"

#include <QProcess>
#include <QStringList>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Assembles four bytes starting at `at`, lowest byte first; each char passes through uint8_t so
// that a byte above 0x7f does not sign-extend into the higher bits.
uint32_t le32(const std::string& s, size_t at)
{
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
           uint32_t(uint8_t(s[at + 3])) << 24;
}
uint16_t le16(const std::string& s, size_t at) { return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8); }

TEST(CompleteWav, TheBuildWritesAShortCleanPcmChime)
{
    const std::string path = ztest::programDir() + "/Complete.wav";
    const std::string wav = ztest::readFile(path);
    ASSERT_GT(wav.size(), 44u) << path;
    EXPECT_LT(wav.size(), 100u * 1024);
    ASSERT_EQ(wav.compare(0, 4, "RIFF"), 0);
    ASSERT_EQ(wav.compare(8, 8, "WAVEfmt "), 0);
    // The RIFF size counts everything after its own eight bytes of tag and length.
    EXPECT_EQ(le32(wav, 4), wav.size() - 8);
    EXPECT_EQ(le16(wav, 20), 1);   // PCM
    const int channels = le16(wav, 22);
    const uint32_t rate = le32(wav, 24);
    EXPECT_EQ(le16(wav, 34), 16);
    ASSERT_EQ(wav.compare(36, 4, "data"), 0);
    const uint32_t bytes = le32(wav, 40);
    ASSERT_EQ(bytes, wav.size() - 44);
    // Each sample takes two bytes and a frame holds one sample per channel; for example, 88200
    // data bytes of stereo at 44100 Hz give 44100 samples, 22050 frames and 0.5 seconds.
    const size_t n = bytes / 2;
    const double seconds = double(n) / channels / rate;
    EXPECT_GT(seconds, 0.3);
    EXPECT_LT(seconds, 2.0);

    std::vector<int16_t> s(n);
    std::memcpy(s.data(), wav.data() + 44, bytes);
    int peak = 0;
    for (int16_t v : s)
        peak = std::max(peak, std::abs(int(v)));
    EXPECT_GT(peak, 12000) << "audible";
    EXPECT_LT(peak, 32000) << "not clipped";
    // Starts and ends quietly: no click at either end.
    EXPECT_LT(std::abs(int(s.front())), 200);
    double tail = 0;
    // rate / 100 samples covers the last ten milliseconds of mono but only five of stereo, because
    // n counts samples over all channels; their root mean square must stay under 100.
    const size_t last = rate / 100;
    for (size_t i = n - last; i < n; ++i)
        tail += double(s[i]) * s[i];
    EXPECT_LT(std::sqrt(tail / last), 100.0);

    // An independent reader agrees.
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-show_entries", "stream=codec_name,sample_rate,channels", "-of",
                            "csv=p=0", QString::fromStdString(path)});
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(),
              QString("pcm_s16le,%1,%2").arg(rate).arg(channels));
}

}  // namespace
