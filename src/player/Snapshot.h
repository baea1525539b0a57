#pragma once

#include "media/PlayerInfo.h"

#include <cstdint>
#include <functional>
#include <string>

// Snapshot file names and the preview's slider and time arithmetic, reached by tests without a
// window.
namespace Snapshot {

// The extension of the preferences' snapshot format item (0 ".JPG" ... 5 ".PNG"); item 0 for
// an index out of range.
const char* Extension(int formatIndex);
TPictureFormat FormatOf(int formatIndex);

// The next snapshot's path: the folder (a "/" added if missing), the playing file's name
// without its extension, "_", a number and the extension. The number starts at counter + 1 and
// advances while `exists` says a file of that name is there, so no file is ever replaced.
// `number` receives the number used.
std::string NextPath(const std::string& folder, const std::string& playingFile, int counter, int formatIndex,
                     const std::function<bool(const std::string&)>& exists, int* number = nullptr);

// Whether two folder texts name the same folder, a trailing "/" aside.
bool SameFolder(const std::string& a, const std::string& b);

}  // namespace Snapshot

namespace PreviewSlider {

constexpr int kMax = 270;  // the position slider's range is 0 .. kMax

// The slider value for a position: pts * 270 / duration (integer division); 0 for no duration.
int ValueFor(int64_t pts, int64_t duration, int max = kMax);
// The position the slider value stands for: duration * v / 270 (integer division).
int64_t PositionFor(int value, int64_t duration, int max = kMax);
// Width of the played part: v - v * shrink, to the nearest integer, halves to even
// (the main window shrinks by 0.11, the clip dialog by 0.075).
int PlayedBarWidth(int value, double shrink);

}  // namespace PreviewSlider
