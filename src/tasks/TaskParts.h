#pragma once

#include "media/MediaInfo.h"

#include <cstdint>
#include <string>
#include <vector>

// The parts a task record is made of. Each is a plain value, copied and compared whole, so a
// profile, a dialog or a join task hands a part over in one assignment.

// The source file as probed when the row came in (for a merge row, the sum of its members).
struct TSourcePart {
    std::string FilePath;
    std::string FileName;        // also the caption of merge, edit and parameter rows
    std::string DurationText;
    std::string SizeText;
    int64_t Duration = 0;        // microseconds
    bool HasAudio = false;
    bool HasVideo = false;
    int32_t SourceWidth = 0;
    int32_t SourceHeight = 0;
    int32_t SourceSarNum = 0;    // shape of the source's pixels; 0 (or 0/0) square
    int32_t SourceSarDen = 0;

    bool operator==(const TSourcePart&) const = default;
};

// The container a profile writes: set with the profile, never edited on its own.
struct TContainerPart {
    std::string FormatCode;      // e.g. "mpg1", "MPG2", "PS3 "
    std::string Extension;       // with its leading dot, e.g. ".mp4"

    bool operator==(const TContainerPart&) const = default;
};

// The fourteen output values a profile gives a task, which the settings dialog edits and a
// user profile keeps (aspect ratio and volume are the task's own).
struct TOutputValues {
    int32_t Width = 0;           // 0: audio only
    int32_t Height = 0;
    int64_t Video_Bitrate = 0;   // bits per second
    double Frame_Rate = 0.0;
    int64_t Sample_Rate = 0;     // Hz
    int64_t Audio_Bitrate = 0;   // bits per second
    int32_t Channels = 0;
    int32_t Interpolation = 0;
    int32_t ResizeStyle = 0;
    int32_t Zoom = 0;
    std::string AudioEncoder;    // "" or "Default" = the container's default
    std::string VideoEncoder;
    int32_t Norm = 0;            // 0 auto, 1 PAL, 2 NTSC
    int32_t Formate = 0;

    bool operator==(const TOutputValues&) const = default;
};

// Where the picture effects apply: switched on, the whole frame or a region of it, and the band
// drawn in the effect dialog's preview with that preview's scale.
struct TEffectAreaPart {
    bool EffectOn = false;
    bool EffectWholeFrame = false;
    double EffectScaleX = 0.0;
    double EffectScaleY = 0.0;
    int32_t EffectLeft = 0, EffectTop = 0, EffectRight = 0, EffectBottom = 0;
    int32_t EffectBandLeft = 0, EffectBandTop = 0, EffectBandRight = 0, EffectBandBottom = 0;

    bool operator==(const TEffectAreaPart&) const = default;
};

// The twelve effect levels in the order the effect dialog and the task record list them.
struct TEffectLevels {
    int32_t Brightness = 0, Mosaic = 0, Contrast = 0, Saturation = 0, Blur = 0, Sharpen = 0,
            Emboss = 0, Noise = 0, OldFilm = 0, Red = 0, Green = 0, Blue = 0;

    bool operator==(const TEffectLevels&) const = default;
};

// The stretch of the source converted.
struct TClipPart {
    bool ClipOn = false;
    int64_t ClipStart = 0;       // microseconds
    int64_t ClipEnd = 0;

    bool operator==(const TClipPart&) const = default;
};

// The crop: the edges in source pixels, the edges first computed from the band, and the band
// drawn in the crop dialog's preview with that preview's scale.
struct TCropPart {
    bool CropOn = false;
    int32_t CropPrevLeft = 0, CropPrevRight = 0, CropPrevTop = 0, CropPrevBottom = 0;
    int32_t CropBandLeft = 0, CropBandRight = 0, CropBandTop = 0, CropBandBottom = 0;
    double CropScaleX = 0.0;
    double CropScaleY = 0.0;
    int32_t CropLeft = 0, CropRight = 0, CropTop = 0, CropBottom = 0;

    bool operator==(const TCropPart&) const = default;
};

// The source's sound, subtitle and attachment tracks, its chapters and its title, as probed.
struct TTrackPart {
    std::vector<TTrackInfo> Tracks;
    int32_t ChapterCount = 0;
    std::string MediaTitle;

    bool operator==(const TTrackPart&) const = default;
};
