#pragma once

#include <cstdint>
#include <string>

// The option records of one conversion task. Every field starts "not set" (texts empty,
// numbers -1, times kNoTime); the job builder sets only what a task asks for.
// Each field keeps the meaning of the FFmpeg command-line option named beside it.

constexpr int64_t kNoTime = INT64_MIN;

struct TInputOptions {
    std::string FileName;
    std::string FileFormat;         // forced input container; empty = detect
    int64_t TimeStart = kNoTime;    // ss on the input side, microseconds
    std::string ExtOptions;         // name=value lines for this input (e.g. "vn=1")
};

struct TOutputOptions {
    std::string FileName;
    std::string FileExt;            // informative
    std::string FileFormat;         // f; empty = from the file name's extension
    std::string AudioCodec;         // acodec; empty = container default
    int32_t AudioVolume = -1;       // vol; 256 = unchanged
    int32_t AudioChannels = -1;     // ac
    int32_t AudioSampleRate = -1;   // ar
    int32_t AudioBitrate = -1;      // ab, bits per second
    std::string VideoCodec;         // vcodec; "copy" = stream copy
    std::string VideoPreset;        // vpre
    bool DisableVideo = false;      // vn
    std::string FrameRate;          // r
    std::string FrameSize;          // s, "WxH" without the padding bars
    std::string FrameAspectRatio;   // aspect, "4:3" or a decimal number
    int32_t PadTop = -1, PadBottom = -1, PadLeft = -1, PadRight = -1;
    uint32_t PadColor = 0;          // 0xRRGGBB; always black
    int32_t VideoBitrate = -1;      // b, bits per second
    std::string VideoTag;           // vtag, a FourCC
    bool DisableSubtitle = false;   // sn
    int64_t TimeStart = kNoTime;    // ss on the output side
    int64_t TimeLength = kNoTime;   // t
    int32_t TVStandard = -1;        // 0 auto, 1 PAL, 2 NTSC
    std::string ExtOptions;         // name=value lines (crop values travel here)
    bool CustomHook = false;        // call the frame hook for every decoded video frame
    bool Join = false;              // concatenate all inputs into this output
    // Pieces made to be joined: the sound lasts as long as the pictures (silence where the
    // input's sound stops early or where it has none), so each piece's sound starts with its
    // pictures however many pieces come before it.
    bool FillSound = false;
    int32_t Tag = -1;               // caller's number (the task's ID)
};
