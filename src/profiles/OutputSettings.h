#pragma once

#include "profiles/Format.h"

#include <cstdint>
#include <string>
#include <vector>

struct TTree;

// The output settings of a task as the quick lists and the profile settings dialog show them,
// and the estimated output size. Windows only mirror what these functions compute.
namespace OutputSettings {

// "Estimated Size": seconds x (audio + video kilobytes per second) / 1000, as "0.00 MB".
std::string EstimateSize(int64_t lengthMicroseconds, const TTree& task);

// Item texts built from a task's values, as the lists look them up.
std::string SizeText(int32_t width, int32_t height);   // "320*240"
std::string VideoBitrateText(int64_t bitsPerSecond);   // "1500 kbps" (whole kilobits)
std::string AudioBitrateText(int64_t bitsPerSecond);   // "12.2 kbps"
std::string FrameRateText(double fps);                 // "29.97 fps"
std::string SampleRateText(int64_t hertz);             // "44100 Hz"
std::string ChannelsText(int32_t channels);            // "2 Channels Stereo"

// The fixed lists of the profile settings dialog.
const std::vector<std::string>& AspectRatioItems();    // "Auto", "4:3", …
const std::vector<std::string>& VolumeItems();         // "Keep original volume", "255", …

// Copies profile `p` (record `f`) into a file or merge row: its output values, ProfileIndex,
// ProfileName, the estimate from the full Duration and State "Ready". AspectRatio and Volume
// stay the task's own. A video profile is not applied to a row without video: returns false
// and leaves the row alone.
bool ApplyProfileToTask(TTree& task, int32_t p, const TFormat& f);

struct List {
    std::vector<std::string> items;
    int selected = -1;  // -1: nothing selected
    const std::string& text() const;  // the selected item, or an empty text
};

// What the lists of the main window (Video_size, video_quality, audio_quality) and of the
// profile settings dialog show for one task.
struct Lists {
    bool hasProfile = false;  // false: every profile list is empty
    List Video_size, video_quality, Video_FrameRate, Video_Encoder;
    List audio_quality, Audio_SampleRate, Channels, Audio_Encoder;
    List AspectRatio, Audio_Volume;  // always filled, selected from the task's own values
};

// Fills the lists from the task and its profile (`formats[task.ProfileIndex]`) and selects the
// task's values. An empty encoder list of the profile becomes "Default" (kept in the table), an
// empty encoder of the task becomes "Default" (kept in the task); nothing else is changed. A
// frame size missing from its list selects the list's last item; any other missing value leaves
// its list without a selection.
Lists FillOutputCombos(TTree& task, std::vector<TFormat>& formats);

// The list that was changed.
enum class Changed { Video_size, video_quality, audio_quality, Other };

// The texts the lists show at the moment of a change.
struct Texts {
    std::string Video_size, video_quality, audio_quality;
    std::string Video_Encoder, Video_FrameRate, AspectRatio, Norm;
    std::string Audio_Encoder, Audio_SampleRate, Channels, Audio_Volume;
};
Texts SelectedTexts(const Lists& lists);

// Writes a change of one list into the task: the changed list's value (frame size, video or
// audio bit rate), then every other setting from its list; texts that are not numbers keep the
// old values. The task becomes "Ready" and its estimate is recomputed from its full Duration.
void ApplyOutputChange(TTree& task, Changed changed, const Texts& texts);

}  // namespace OutputSettings
