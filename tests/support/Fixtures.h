#pragma once

#include <cstdint>
#include <string>

namespace ztest {

// The program folder the build produced (Zandoval, LibAV/, format.dat, data/).
std::string programDir();
// Where tests keep what a person may want to look at afterwards (screenshots).
std::string artifactsDir();

struct ClipSpec {
    bool video = true;
    bool audio = true;
    int width = 160;
    int height = 120;
    double seconds = 1.0;
    int fps = 25;
    int sampleRate = 44100;
    int channels = 2;
    std::string videoCodec;  // empty: the container's default
    std::string audioCodec;  // empty: the container's default
    std::string colour;      // empty: the test pattern; otherwise the picture is this colour all over
    std::string sar;         // empty: square pixels; otherwise their shape, "64:45"
    bool variableRate = false;  // keeps 2 of every 5 pictures, each at its own time (needs an MP4 or MKV)
    bool cover = false;         // with no video: a small PNG cover picture attached (MP3, M4A)
};

// Writes a tiny generated clip (test pattern or one colour, and a tone) to `path` with the ffmpeg command line,
// which tests use only as an independent tool. The extension picks the container.
// Returns false (with a gtest failure) if the tool fails.
bool makeClip(const std::string& path, const ClipSpec& shape = {});

// A 2 s MKV film at `path` with two sound tracks (AAC "eng" "English" default; AC3 "fra"
// "French"), two SRT subtitle tracks ("eng"; "fra" forced), two chapters ("Opening" 0-1 s,
// "Ending" 1-2 s), the title "Two Tongues" and the artist "Nobody", made with the ffmpeg command
// line; the text files it needs are written next to it. False (with a gtest failure) if the
// tool fails.
bool makeMultiTrackFilm(const std::string& path);

// A clip made by makeClip once and kept among the test artifacts, in a folder named after its
// settings, under `name` (its extension picks the container; it may hold folders of its own).
// Shared by every test process of the build: it is written under a private name first, so
// none of them sees half a file.
std::string sharedClip(const std::string& name, const ClipSpec& shape = {});

// Sets the display matrix of an MP4's first track to a quarter turn clockwise, as phones write
// it (the command line of this FFmpeg writes none of its own). Fails the test if it has none.
void turnQuarterClockwise(const std::string& path);

// A valid 2 s, 44.1 kHz stereo WAV at `path` whose header then claims `rate` samples a second,
// as a damaged or crafted file does. False (with a gtest failure) if it cannot be made.
bool makeWavClaimingRate(const std::string& path, uint32_t rate);

// A PCM WAV (mono, 8 bit, `sampleRate` samples a second as its header says) of exactly
// `fileSize` bytes; the samples are a sparse hole, so even a file of several gigabytes costs no
// disk.
void writeSilentWav(const std::string& path, int64_t fileSize, uint32_t sampleRate = 8000);

// Writes `bytes` to `path` as they are (junk and truncated files).
void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);

// One value from the ffprobe command line (an independent reference), e.g.
// probeValue(f, "v:0", "stream=codec_tag_string"); several values come one a line.
std::string probeValue(const std::string& path, const std::string& streams, const std::string& entries);
// The same as "name=value" lines, in ffprobe's order (frames, then streams, then the format),
// for reading many values with one run.
std::string probeEntries(const std::string& path, const std::string& streams, const std::string& entries);

}  // namespace ztest
