#include "profiles/ProfileSettings.h"

#include "profiles/OutputSettings.h"
#include "profiles/ProfileText.h"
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
    task.State = TRowState::Ready;
    task.OutputFile.clear();  // an earlier output no longer stands for the row
    task.EstimatedSize = OutputSettings::EstimateSize(task.Duration, task);
}

bool CanSaveAs(const TTree& task)
{
    return task.ProfileIndex >= 0;
}

std::string Describe(const TFormat& p)
{
    const auto kbps = [](int64_t bits) { return std::to_string(bits / 1000) + " kbps"; };
    std::string picture;
    if (p.Width > 0 && p.Height > 0)
        picture = std::to_string(p.Width) + " x " + std::to_string(p.Height);
    else if (p.Video_Bitrate > 0)
        picture = "original size";
    if (!picture.empty()) {
        if (p.Frame_Rate > 0)
            picture += ", " + ProfileText::RealToText(p.Frame_Rate) + " fps";
        if (p.Video_Bitrate > 0)
            picture += ", " + (p.VideoEncoder.empty() ? std::string() : p.VideoEncoder + " ") + kbps(p.Video_Bitrate);
    }
    std::string sound = p.AudioEncoder;
    if (p.Audio_Bitrate > 0)
        sound += (sound.empty() ? "" : " ") + kbps(p.Audio_Bitrate);
    if (p.Sample_Rate > 0)
        sound += (sound.empty() ? "" : ", ") + std::to_string(p.Sample_Rate) + " Hz";
    if (p.Channels > 0)
        sound += (sound.empty() ? "" : ", ") + std::to_string(p.Channels) + (p.Channels == 1 ? " channel" : " channels");
    std::string text = p.BuiltInName.empty() ? std::string() : p.BuiltInName + ": ";
    text += picture;
    if (!picture.empty() && !sound.empty())
        text += "; ";
    return text + sound;
}

}  // namespace ProfileSettings
