#pragma once

#include <cstdint>
#include <string>

// One output profile. Built-in profiles come from format.dat, user profiles from User.ini.
struct TFormat {
    int32_t Id = 0;
    std::string Extension;       // with its leading dot, e.g. ".mp4"
    std::string FormatCode;      // e.g. "mpg1", "MPG2", "PS3 "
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
    int32_t Width = 0;           // 0: audio-only profile
    int32_t Height = 0;
    int64_t Video_Bitrate = 0;   // bits per second
    double Frame_Rate = 0.0;
    int64_t Sample_Rate = 0;
    int64_t Audio_Bitrate = 0;
    int32_t Channels = 0;
    int32_t Interpolation = 0;
    int32_t ResizeStyle = 0;
    int32_t Zoom = 0;
    std::string AudioEncoder;    // empty = "Default"
    std::string VideoEncoder;
    int32_t Norm = 0;            // 0 auto, 1 PAL, 2 NTSC
    int32_t Formate = 0;
};
