#pragma once

#include "tasks/TaskParts.h"

#include <cstdint>
#include <string>

// One output profile. Built-in profiles come from format.dat, user profiles from User.ini.
// The container and the output values are the parts a task takes from its profile.
struct TFormat : TContainerPart, TOutputValues {
    int32_t Id = 0;
    std::string IconName;        // e.g. "ICONMP4"
    int32_t categoryid = 0;      // 1 Common Video, 2 Common Audio, 3 YouTube Video, 4 User Defined
    std::string Name;
    // The Name of the built-in profile this one is (for a built-in profile its own Name; for a
    // user profile the one it was saved from, empty when that is not in the table). Rules that
    // go by what a profile is read this, never the name a user gave.
    std::string BuiltInName;
    std::string Description;
    std::string SizeList;        // "320*240,640*480"
    std::string FrameRateList;   // "25 fps,29.97 fps"
    std::string VideoBitrateList;  // "768 kbps,1000 kbps"
    std::string AudioBitrateList;
    std::string SampleRateList;  // "44100 Hz"
    std::string ChannelsList;    // "1 Channel Mono,2 Channels Stereo,6 Channels"
    std::string AudioEnclist;
    std::string VideoEnclist;

    TContainerPart& Container() { return *this; }
    const TContainerPart& Container() const { return *this; }
    TOutputValues& Output() { return *this; }
    const TOutputValues& Output() const { return *this; }
};
