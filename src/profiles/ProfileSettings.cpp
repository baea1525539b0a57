/*
 * Puts a task back to remembered output values, tells whether a task may be saved as a user
 * profile, and writes a profile's one-line description, built only from values above zero and
 * non-empty texts.
 */
#include "profiles/ProfileSettings.h"

#include "profiles/OutputSettings.h"
#include "profiles/ProfileText.h"
#include "tasks/TaskRecord.h"

namespace ProfileSettings {

void Restore(TTree& task, const TOutputValues& v)
{
    task.Output() = v;
    task.AspectRatio = "Auto";
    task.Volume = -1;
    task.State = TRowState::Ready;
    task.OutputFile.clear();  // an earlier output no longer stands for the row
    // Comes last, because the estimate reads the values just set in the task.
    task.EstimatedSize = OutputSettings::EstimateSize(task.Duration, task);
}

bool CanSaveAs(const TTree& task)
{
    return task.ProfileIndex >= 0;
}

std::string Describe(const TFormat& p)
{
    // Truncated to whole kilobits: 128000 gives "128 kbps" and 999 gives "0 kbps".
    const auto kbps = [](int64_t bits) { return std::to_string(bits / 1000) + " kbps"; };
    std::string picture;
    if (p.Width > 0 && p.Height > 0)
        picture = std::to_string(p.Width) + " x " + std::to_string(p.Height);
    else if (p.Video_Bitrate > 0)
        picture = "original size";
    // Frame rate and video bit rate are only shown with a picture part, so an audio-only profile
    // shows neither.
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
    // A profile with no values at all gives only its built-in name followed by ": ".
    if (!picture.empty() && !sound.empty())
        text += "; ";
    return text + sound;
}

}  // namespace ProfileSettings
