#pragma once

#include "tasks/TaskRecord.h"

// Calls f(name, field...) for every field of the task records `t` (the same field of each), in
// declaration order, so that code that must treat every field (the saved task list) names each
// one once. A field added to TTree is added here too.
template <typename F, typename... Record>
void ForEachField(F&& f, Record&... t)
{
    f("FilePath", t.FilePath...);
    f("FileName", t.FileName...);
    f("ID", t.ID...);
    f("DurationText", t.DurationText...);
    f("SizeText", t.SizeText...);
    f("ProfileName", t.ProfileName...);
    f("BuiltInProfileName", t.BuiltInProfileName...);
    f("EstimatedSize", t.EstimatedSize...);
    f("State", t.State...);
    f("OutputName", t.OutputName...);
    f("Duration", t.Duration...);
    f("ProfileIndex", t.ProfileIndex...);
    f("HasAudio", t.HasAudio...);
    f("HasVideo", t.HasVideo...);
    f("SourceWidth", t.SourceWidth...);
    f("SourceHeight", t.SourceHeight...);
    f("SourceSarNum", t.SourceSarNum...);
    f("SourceSarDen", t.SourceSarDen...);
    f("FormatCode", t.FormatCode...);
    f("Extension", t.Extension...);
    f("Width", t.Width...);
    f("Height", t.Height...);
    f("AspectRatio", t.AspectRatio...);
    f("Video_Bitrate", t.Video_Bitrate...);
    f("Frame_Rate", t.Frame_Rate...);
    f("Sample_Rate", t.Sample_Rate...);
    f("Audio_Bitrate", t.Audio_Bitrate...);
    f("Channels", t.Channels...);
    f("Interpolation", t.Interpolation...);
    f("ResizeStyle", t.ResizeStyle...);
    f("Zoom", t.Zoom...);
    f("AudioEncoder", t.AudioEncoder...);
    f("VideoEncoder", t.VideoEncoder...);
    f("Norm", t.Norm...);
    f("Volume", t.Volume...);
    f("Formate", t.Formate...);
    f("EffectOn", t.EffectOn...);
    f("EffectWholeFrame", t.EffectWholeFrame...);
    f("EffectScaleX", t.EffectScaleX...);
    f("EffectScaleY", t.EffectScaleY...);
    f("EffectLeft", t.EffectLeft...);
    f("EffectTop", t.EffectTop...);
    f("EffectRight", t.EffectRight...);
    f("EffectBottom", t.EffectBottom...);
    f("EffectBandLeft", t.EffectBandLeft...);
    f("EffectBandTop", t.EffectBandTop...);
    f("EffectBandRight", t.EffectBandRight...);
    f("EffectBandBottom", t.EffectBandBottom...);
    f("Brightness", t.Brightness...);
    f("Mosaic", t.Mosaic...);
    f("Contrast", t.Contrast...);
    f("Saturation", t.Saturation...);
    f("Blur", t.Blur...);
    f("Sharpen", t.Sharpen...);
    f("Emboss", t.Emboss...);
    f("Noise", t.Noise...);
    f("OldFilm", t.OldFilm...);
    f("Red", t.Red...);
    f("Green", t.Green...);
    f("Blue", t.Blue...);
    f("IsMerge", t.IsMerge...);
    f("ClipOn", t.ClipOn...);
    f("ClipStart", t.ClipStart...);
    f("ClipEnd", t.ClipEnd...);
    f("CropOn", t.CropOn...);
    f("CropPrevLeft", t.CropPrevLeft...);
    f("CropPrevRight", t.CropPrevRight...);
    f("CropPrevTop", t.CropPrevTop...);
    f("CropPrevBottom", t.CropPrevBottom...);
    f("CropBandLeft", t.CropBandLeft...);
    f("CropBandRight", t.CropBandRight...);
    f("CropBandTop", t.CropBandTop...);
    f("CropBandBottom", t.CropBandBottom...);
    f("CropScaleX", t.CropScaleX...);
    f("CropScaleY", t.CropScaleY...);
    f("CropLeft", t.CropLeft...);
    f("CropRight", t.CropRight...);
    f("CropTop", t.CropTop...);
    f("CropBottom", t.CropBottom...);
    f("OutputFile", t.OutputFile...);
    f("OutputFolder", t.OutputFolder...);
}
