#pragma once

#include "tasks/TaskRecord.h"

// Each ForEach...Field below calls f(name, field...) for every field of one part of the records
// (or profiles) `p` (the same field of each), in declaration order, under the name the task list
// file and User.ini save it by, so that code that must treat every field names each one once.
// A field added to a part is added to its list here.

// The fields of TSourcePart.
template <typename F, typename... P>
void ForEachSourceField(F&& f, P&... p)
{
    f("FilePath", p.FilePath...);
    f("FileName", p.FileName...);
    f("DurationText", p.DurationText...);
    f("SizeText", p.SizeText...);
    f("Duration", p.Duration...);
    f("HasAudio", p.HasAudio...);
    f("HasVideo", p.HasVideo...);
    f("SourceWidth", p.SourceWidth...);
    f("SourceHeight", p.SourceHeight...);
    f("SourceSarNum", p.SourceSarNum...);
    f("SourceSarDen", p.SourceSarDen...);
}

// The fields of TContainerPart.
template <typename F, typename... P>
void ForEachContainerField(F&& f, P&... p)
{
    f("FormatCode", p.FormatCode...);
    f("Extension", p.Extension...);
}

// The fields of TOutputValues.
template <typename F, typename... P>
void ForEachOutputValue(F&& f, P&... p)
{
    f("Width", p.Width...);
    f("Height", p.Height...);
    f("Video_Bitrate", p.Video_Bitrate...);
    f("Frame_Rate", p.Frame_Rate...);
    f("Sample_Rate", p.Sample_Rate...);
    f("Audio_Bitrate", p.Audio_Bitrate...);
    f("Channels", p.Channels...);
    f("Interpolation", p.Interpolation...);
    f("ResizeStyle", p.ResizeStyle...);
    f("Zoom", p.Zoom...);
    f("AudioEncoder", p.AudioEncoder...);
    f("VideoEncoder", p.VideoEncoder...);
    f("Norm", p.Norm...);
    f("Formate", p.Formate...);
}

// The fields of TEffectAreaPart.
template <typename F, typename... P>
void ForEachEffectAreaField(F&& f, P&... p)
{
    f("EffectOn", p.EffectOn...);
    f("EffectWholeFrame", p.EffectWholeFrame...);
    f("EffectScaleX", p.EffectScaleX...);
    f("EffectScaleY", p.EffectScaleY...);
    f("EffectLeft", p.EffectLeft...);
    f("EffectTop", p.EffectTop...);
    f("EffectRight", p.EffectRight...);
    f("EffectBottom", p.EffectBottom...);
    f("EffectBandLeft", p.EffectBandLeft...);
    f("EffectBandTop", p.EffectBandTop...);
    f("EffectBandRight", p.EffectBandRight...);
    f("EffectBandBottom", p.EffectBandBottom...);
}

// The fields of TEffectLevels.
template <typename F, typename... P>
void ForEachEffectLevel(F&& f, P&... p)
{
    f("Brightness", p.Brightness...);
    f("Mosaic", p.Mosaic...);
    f("Contrast", p.Contrast...);
    f("Saturation", p.Saturation...);
    f("Blur", p.Blur...);
    f("Sharpen", p.Sharpen...);
    f("Emboss", p.Emboss...);
    f("Noise", p.Noise...);
    f("OldFilm", p.OldFilm...);
    f("Red", p.Red...);
    f("Green", p.Green...);
    f("Blue", p.Blue...);
}

// The fields of TClipPart.
template <typename F, typename... P>
void ForEachClipField(F&& f, P&... p)
{
    f("ClipOn", p.ClipOn...);
    f("ClipStart", p.ClipStart...);
    f("ClipEnd", p.ClipEnd...);
}

// The fields of TCropPart.
template <typename F, typename... P>
void ForEachCropField(F&& f, P&... p)
{
    f("CropOn", p.CropOn...);
    f("CropPrevLeft", p.CropPrevLeft...);
    f("CropPrevRight", p.CropPrevRight...);
    f("CropPrevTop", p.CropPrevTop...);
    f("CropPrevBottom", p.CropPrevBottom...);
    f("CropBandLeft", p.CropBandLeft...);
    f("CropBandRight", p.CropBandRight...);
    f("CropBandTop", p.CropBandTop...);
    f("CropBandBottom", p.CropBandBottom...);
    f("CropScaleX", p.CropScaleX...);
    f("CropScaleY", p.CropScaleY...);
    f("CropLeft", p.CropLeft...);
    f("CropRight", p.CropRight...);
    f("CropTop", p.CropTop...);
    f("CropBottom", p.CropBottom...);
}

// The fields of TTrackPart.
template <typename F, typename... P>
void ForEachTrackField(F&& f, P&... p)
{
    f("Tracks", p.Tracks...);
    f("ChapterCount", p.ChapterCount...);
    f("MediaTitle", p.MediaTitle...);
}

// Every field of the task records `t`: the record's own, then those of each part.
template <typename F, typename... Record>
void ForEachField(F&& f, Record&... t)
{
    f("ID", t.ID...);
    f("ProfileName", t.ProfileName...);
    f("BuiltInProfileName", t.BuiltInProfileName...);
    f("EstimatedSize", t.EstimatedSize...);
    f("State", t.State...);
    f("OutputName", t.OutputName...);
    f("ProfileIndex", t.ProfileIndex...);
    f("AspectRatio", t.AspectRatio...);
    f("Volume", t.Volume...);
    f("IsMerge", t.IsMerge...);
    f("OutputFile", t.OutputFile...);
    f("OutputFolder", t.OutputFolder...);
    ForEachSourceField(f, t...);
    ForEachContainerField(f, t...);
    ForEachOutputValue(f, t...);
    ForEachEffectAreaField(f, t...);
    ForEachEffectLevel(f, t...);
    ForEachClipField(f, t...);
    ForEachCropField(f, t...);
    ForEachTrackField(f, t...);
}
