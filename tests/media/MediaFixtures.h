#pragma once

#include "support/Fixtures.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mtest {

// The build's LibAV folder.
std::string engineFolder();
// Loads the build's engine once (fails the test if it cannot).
bool loadEngine();

// A generated clip, made once and kept in the build's artifacts folder (ztest::sharedClip).
std::string clip(const std::string& name, const ztest::ClipSpec& shape);

// A fresh empty folder for one test, removed when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A PCM WAV (8000 Hz, mono, 8 bit) of exactly `fileSize` bytes; the samples are a sparse hole,
// so even a file of several gigabytes costs no disk.
void writeSilentWav(const std::string& path, int64_t fileSize);

// Runs the ffmpeg command line (an independent reference) and returns its standard output.
std::string runFfmpeg(const std::vector<std::string>& args, bool* ok = nullptr);

using ztest::probeValue;

}  // namespace mtest
