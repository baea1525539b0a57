#pragma once

#include "profiles/Format.h"

#include <cstdint>
#include <string>

struct TTree;

// The profile settings dialog's bookkeeping, without a window: the values it remembers when it
// opens, and putting a task back to them ("Cancel") or to its profile ("Default").
namespace ProfileSettings {

// Puts `values` into the task, with aspect ratio "Auto" and the original volume (-1); the task
// becomes "Ready" and its estimate is recomputed from its full duration.
void Restore(TTree& task, const TOutputValues& values);

// Any task with a profile (built-in or the user's own) can be saved as a user profile.
bool CanSaveAs(const TTree& task);

// What a user profile holds, for its menu item: the profile it was made from, then its picture
// and sound settings ("MP4 Video (H.264): 1280 x 720, 29.97 fps, x264 2000 kbps; aac 128 kbps,
// 44100 Hz, 2 channels").
std::string Describe(const TFormat& profile);

}  // namespace ProfileSettings
