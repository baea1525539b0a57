/*
 * Builds numbered snapshot paths from a folder, the playing file's base name and a counter that
 * probes past names already taken. Also converts between preview slider values, player positions
 * and the played-bar width by integer scaling.
 */
#include "player/Snapshot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Snapshot {
namespace {

constexpr const char* kExtensions[] = {".JPG", ".BMP", ".TGA", ".TIFF", ".GIF", ".PNG"};
constexpr int kCount = 6;

// Any index outside 0..5, such as -1 or 6, falls back to item 0. FormatOf casts the same index, so
// this table's order has to follow TPictureFormat's values.
int clampIndex(int i) { return i >= 0 && i < kCount ? i : 0; }

std::string baseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    // dot > 0 keeps a name that starts with a dot whole: "/v/.clip" stays ".clip", while
    // "/v/a.b.mp4" becomes "a.b".
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

}  // namespace

const char* Extension(int formatIndex) { return kExtensions[clampIndex(formatIndex)]; }
TPictureFormat FormatOf(int formatIndex) { return static_cast<TPictureFormat>(clampIndex(formatIndex)); }

std::string NextPath(const std::string& folder, const std::string& playingFile, int counter, int formatIndex,
                     const std::function<bool(const std::string&)>& exists, int* number)
{
    std::string dir = folder;
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    const std::string stem = dir + baseName(playingFile) + "_";
    // Counted wide: a counter edited up to the largest number goes on instead of wrapping.
    int64_t n = counter < 0 ? 1 : int64_t{counter} + 1;
    std::string path = stem + std::to_string(n) + Extension(formatIndex);
    // A null exists skips probing, so the first number is used as it is.
    while (exists && exists(path)) {
        ++n;
        path = stem + std::to_string(n) + Extension(formatIndex);
    }
    if (number)
        *number = static_cast<int>(std::min<int64_t>(n, std::numeric_limits<int>::max()));
    return path;
}

bool SameFolder(const std::string& a, const std::string& b)
{
    auto trimmed = [](std::string s) {
        while (s.size() > 1 && s.back() == '/')
            s.pop_back();
        return s;
    };
    // Trailing slashes are stripped down to one character, so "/" still matches "//"; an empty
    // first text never matches.
    return !a.empty() && trimmed(a) == trimmed(b);
}

}  // namespace Snapshot

namespace PreviewSlider {

int ValueFor(int64_t pts, int64_t duration, int max)
{
    if (duration <= 0)
        return 0;
    // Example: pts 5000000 of duration 10000000 with max 270 gives 135. The result is not clamped
    // to 0..max.
    return static_cast<int>(pts * max / duration);
}

int64_t PositionFor(int value, int64_t duration, int max)
{
    return max > 0 ? duration * value / max : 0;
}

int PlayedBarWidth(int value, double shrink)
{
    // Example: value 100 with shrink 0.11 gives 89; value 50 gives 44.5, which rounds to 44.
    return static_cast<int>(std::nearbyint(value - value * shrink));
}

}  // namespace PreviewSlider
