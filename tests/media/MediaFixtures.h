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

// Runs the ffmpeg command line (an independent reference) and returns its standard output.
std::string runFfmpeg(const std::vector<std::string>& args, bool* ok = nullptr);

using ztest::probeValue;
using ztest::writeSilentWav;

}  // namespace mtest
