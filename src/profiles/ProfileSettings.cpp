#include "profiles/ProfileSettings.h"

#include "profiles/OutputSettings.h"
#include "tasks/TaskRecord.h"

namespace ProfileSettings {

namespace {
template <class From>
Values copyOf(const From& f)
{
    Values v;
    v.Width = f.Width;
    v.Height = f.Height;
    v.Video_Bitrate = f.Video_Bitrate;
    v.Frame_Rate = f.Frame_Rate;
    v.Sample_Rate = f.Sample_Rate;
    v.Audio_Bitrate = f.Audio_Bitrate;
    v.Channels = f.Channels;
    v.Interpolation = f.Interpolation;
    v.ResizeStyle = f.ResizeStyle;
    v.Zoom = f.Zoom;
    v.AudioEncoder = f.AudioEncoder;
    v.VideoEncoder = f.VideoEncoder;
    v.Norm = f.Norm;
    v.Formate = f.Formate;
    return v;
}
}  // namespace

Values FromTask(const TTree& task)
{
    return copyOf(task);
}

Values FromProfile(const TFormat& profile)
{
    return copyOf(profile);
}

void Restore(TTree& task, const Values& v)
{
    task.Width = v.Width;
    task.Height = v.Height;
    task.Video_Bitrate = v.Video_Bitrate;
    task.Frame_Rate = v.Frame_Rate;
    task.Sample_Rate = v.Sample_Rate;
    task.Audio_Bitrate = v.Audio_Bitrate;
    task.Channels = v.Channels;
    task.Interpolation = v.Interpolation;
    task.ResizeStyle = v.ResizeStyle;
    task.Zoom = v.Zoom;
    task.AudioEncoder = v.AudioEncoder;
    task.VideoEncoder = v.VideoEncoder;
    task.Norm = v.Norm;
    task.Formate = v.Formate;
    task.AspectRatio = "Auto";
    task.Volume = -1;
    task.State = "Ready";
    task.OutputFile.clear();  // an earlier output no longer stands for the row
    task.EstimatedSize = OutputSettings::EstimateSize(task.Duration, task);
}

bool CanSaveAs(const TTree& task, int32_t builtInHigh)
{
    return task.ProfileIndex >= 0 && task.ProfileIndex <= builtInHigh;
}

}  // namespace ProfileSettings
