#pragma once

#include <cstdint>
#include <string>

// One row of the task list: a file row, merge row, member row, edit row or parameter row.
// A new record is value-initialised (empty texts, zeros, false); its creator fills the rest.
// Texts are UTF-8. The record is copied whole where a copy of a row is kept.
struct TTree {
    std::string FilePath;
    std::string FileName;
    int32_t ID = 0;
    std::string DurationText;
    std::string SizeText;
    std::string ProfileName;
    std::string BuiltInProfileName;  // BuiltInName of the profile applied (see TFormat)
    std::string EstimatedSize;
    std::string State;
    std::string OutputName;
    int64_t Duration = 0;        // microseconds
    int32_t ProfileIndex = 0;    // -1 = no profile applied yet
    bool HasAudio = false;
    bool HasVideo = false;
    int32_t SourceWidth = 0;
    int32_t SourceHeight = 0;
    int32_t SourceSarNum = 0;    // shape of the source's pixels; 0 (or 0/0) square
    int32_t SourceSarDen = 0;

    // Output settings, copied from the profile (except AspectRatio and Volume).
    std::string FormatCode;
    std::string Extension;
    int32_t Width = 0;
    int32_t Height = 0;
    std::string AspectRatio;     // "", "Auto", "4:3", "16:9", "37:20", "47:20"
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
    int32_t Norm = 0;
    int32_t Volume = 0;          // -1 = keep the original volume
    int32_t Formate = 0;

    // Effects.
    bool EffectOn = false;
    bool EffectWholeFrame = false;
    double EffectScaleX = 0.0;
    double EffectScaleY = 0.0;
    int32_t EffectLeft = 0, EffectTop = 0, EffectRight = 0, EffectBottom = 0;
    int32_t EffectBandLeft = 0, EffectBandTop = 0, EffectBandRight = 0, EffectBandBottom = 0;
    int32_t Brightness = 0, Mosaic = 0, Contrast = 0, Saturation = 0, Blur = 0, Sharpen = 0,
            Emboss = 0, Noise = 0, OldFilm = 0, Red = 0, Green = 0, Blue = 0;

    bool IsMerge = false;

    // Clip.
    bool ClipOn = false;
    int64_t ClipStart = 0;       // microseconds
    int64_t ClipEnd = 0;

    // Crop.
    bool CropOn = false;
    int32_t CropPrevLeft = 0, CropPrevRight = 0, CropPrevTop = 0, CropPrevBottom = 0;
    int32_t CropBandLeft = 0, CropBandRight = 0, CropBandTop = 0, CropBandBottom = 0;
    double CropScaleX = 0.0;
    double CropScaleY = 0.0;
    int32_t CropLeft = 0, CropRight = 0, CropTop = 0, CropBottom = 0;

    // The file the conversion of this task wrote, once it is "Done" (empty before).
    std::string OutputFile;
    // The folder this task's output goes to; empty: the run's output folder.
    std::string OutputFolder;
};
