/*
 * Moves values between a profile, a task and the output-settings combos. ApplyProfileToTask copies
 * a profile's container and output values into a task. FillOutputCombos builds each combo's items
 * from the profile's comma lists and selects the entry matching the task's current value.
 * SelectedTexts reads back the chosen texts, and ApplyOutputChange parses them into the task. Both
 * apply functions mark the task Ready, clear its output file and recompute its estimated size.
 */
#include "profiles/OutputSettings.h"

#include "profiles/ProfileText.h"
#include "tasks/TaskRecord.h"

#include <cmath>

using ProfileText::IndexOfText;
using ProfileText::ParseInt32;
using ProfileText::ParseReal;
using ProfileText::SplitList;

namespace OutputSettings {

namespace {

const std::string kDefaultEncoder = "Default";

// The text up to its first character that is neither a digit nor a point ("25fps" gives
// "25"); a text whose only such character is its last one stays whole.
std::string leadingNumber(const std::string& s)
{
    const auto i = s.find_first_not_of("0123456789.");
    // "44100 Hz" cuts at the blank (index 5), giving "44100"; "48k" stays whole because its 'k' is
    // last.
    if (i != std::string::npos && i + 1 < s.size())
        return s.substr(0, i);
    return s;
}

std::string beforeFirstBlank(const std::string& s)
{
    // Without a blank, find gives npos and the whole text is kept.
    return s.substr(0, s.find(' '));
}

List makeList(const std::string& commaList, const std::string& value)
{
    List l;
    l.items = SplitList(commaList);
    l.selected = IndexOfText(l.items, value);
    return l;
}

// An empty encoder list of the profile and an empty encoder of the task both mean "Default".
List encoderList(std::string& profileList, std::string& taskEncoder)
{
    // Both arguments are changed in place, so afterwards the profile's list and the task's encoder
    // hold "Default" themselves.
    if (profileList.empty())
        profileList = kDefaultEncoder;
    if (taskEncoder.empty())
        taskEncoder = kDefaultEncoder;
    return makeList(profileList, taskEncoder);
}

}  // namespace

std::string EstimateSize(int64_t lengthMicroseconds, const TTree& task)
{
    // 60 s at 128000 audio and 1000000 video bits/s gives 16 + 125 = 141 kB/s, or 8460 kB, shown
    // as "8.46 MB" (thousands, not 1024s).
    const double seconds = static_cast<double>(lengthMicroseconds) / 1000000.0;
    const double kilobytesPerSecond = static_cast<double>(task.Audio_Bitrate) / 1000.0 / 8.0 +
                                      static_cast<double>(task.Video_Bitrate) / 1000.0 / 8.0;
    return ProfileText::FixedTwoDecimals(seconds * kilobytesPerSecond / 1000.0) + " MB";
}

std::string SizeText(int32_t width, int32_t height)
{
    return std::to_string(width) + "*" + std::to_string(height);
}

std::string VideoBitrateText(int64_t bitsPerSecond)
{
    // Integer division drops the remainder: 768500 gives "768 kbps", the form of the profile's
    // list items.
    return std::to_string(bitsPerSecond / 1000) + " kbps";
}

std::string AudioBitrateText(int64_t bitsPerSecond)
{
    // Divided as a real, so a fraction of a kilobit is kept for RealToText to format.
    return ProfileText::RealToText(static_cast<double>(bitsPerSecond) / 1000.0) + " kbps";
}

std::string FrameRateText(double fps)
{
    return ProfileText::RealToText(fps) + " fps";
}

std::string SampleRateText(int64_t hertz)
{
    return std::to_string(hertz) + " Hz";
}

std::string ChannelsText(int32_t channels)
{
    // These texts must equal a profile's channel items for the combo to find them; other counts
    // fall back to the bare number.
    switch (channels) {
    case 1:
        return "1 Channel Mono";
    case 2:
        return "2 Channels Stereo";
    case 6:
        return "6 Channels";
    default:
        return std::to_string(channels);
    }
}

const std::vector<std::string>& AspectRatioItems()
{
    static const std::vector<std::string> items{"Auto", "4:3", "16:9", "37:20", "47:20"};
    return items;
}

const std::vector<std::string>& VolumeItems()
{
    static const std::vector<std::string> items{"Keep original volume", "255", "225", "200", "180",
                                                "150", "100", "50", "0"};
    return items;
}

const std::string& List::text() const
{
    static const std::string none;
    // A negative or out-of-range selection gives an empty text.
    return selected >= 0 && selected < static_cast<int>(items.size()) ? items[selected] : none;
}

bool ApplyProfileToTask(TTree& task, int32_t p, const TFormat& f)
{
    // A profile with a width is a video profile; a task without video refuses it and is left
    // unchanged.
    if (!task.HasVideo && f.Width != 0)
        return false;
    task.ProfileIndex = p;
    task.ProfileName = f.Name;
    task.BuiltInProfileName = f.BuiltInName;
    // Assigning through the base-part references copies only the container and output parts,
    // leaving the task's other fields as they were.
    task.Container() = f.Container();
    task.Output() = f.Output();
    // Comes after the output values because it reads the new bitrates.
    task.EstimatedSize = EstimateSize(task.Duration, task);
    task.State = TRowState::Ready;
    task.OutputFile.clear();  // an earlier output no longer stands for the row
    return true;
}

Lists FillOutputCombos(TTree& task, std::vector<TFormat>& formats)
{
    Lists l;
    // Aspect ratio and volume show this task's own choice, so that a change of another setting
    // never carries the previous task's choice over into this one.
    l.AspectRatio.items = AspectRatioItems();
    l.AspectRatio.selected =
        task.AspectRatio.empty() ? 0 : IndexOfText(l.AspectRatio.items, task.AspectRatio);
    l.Audio_Volume.items = VolumeItems();
    // Volume -1 stands for the first item, "Keep original volume", matching how ApplyOutputChange
    // stores a non-numeric choice.
    l.Audio_Volume.selected =
        task.Volume == -1 ? 0 : IndexOfText(l.Audio_Volume.items, std::to_string(task.Volume));

    const int32_t p = task.ProfileIndex;
    // With no valid profile, only aspect ratio and volume are filled and hasProfile stays false.
    if (p < 0 || p >= static_cast<int32_t>(formats.size()))
        return l;
    TFormat& f = formats[p];
    l.hasProfile = true;

    // Video combos are filled only for profiles with a width; for audio-only profiles they stay
    // empty.
    if (f.Width != 0) {
        l.Video_size = makeList(f.SizeList, SizeText(task.Width, task.Height));
        // A task size missing from the list selects the last item.
        if (l.Video_size.selected < 0 && !l.Video_size.items.empty())
            l.Video_size.selected = static_cast<int>(l.Video_size.items.size()) - 1;
        l.video_quality = makeList(f.VideoBitrateList, VideoBitrateText(task.Video_Bitrate));
        l.Video_FrameRate = makeList(f.FrameRateList, FrameRateText(task.Frame_Rate));
        l.Video_Encoder = encoderList(f.VideoEnclist, task.VideoEncoder);
    }
    l.audio_quality = makeList(f.AudioBitrateList, AudioBitrateText(task.Audio_Bitrate));
    l.Audio_SampleRate = makeList(f.SampleRateList, SampleRateText(task.Sample_Rate));
    l.Channels = makeList(f.ChannelsList, ChannelsText(task.Channels));
    l.Audio_Encoder = encoderList(f.AudioEnclist, task.AudioEncoder);
    return l;
}

Texts SelectedTexts(const Lists& l)
{
    Texts t;
    t.Video_size = l.Video_size.text();
    t.video_quality = l.video_quality.text();
    t.audio_quality = l.audio_quality.text();
    t.Video_Encoder = l.Video_Encoder.text();
    t.Video_FrameRate = l.Video_FrameRate.text();
    t.AspectRatio = l.AspectRatio.text();
    t.Audio_Encoder = l.Audio_Encoder.text();
    t.Audio_SampleRate = l.Audio_SampleRate.text();
    t.Channels = l.Channels.text();
    t.Audio_Volume = l.Audio_Volume.text();
    return t;
}

void ApplyOutputChange(TTree& task, Changed changed, const Texts& texts)
{
    switch (changed) {
    case Changed::Video_size:
        // A "Keep Original" item takes the source size; a "W*H" item is then parsed, keeping the
        // old width or height for a half that does not parse.
        if (texts.Video_size.find("Keep Original") != std::string::npos) {
            task.Width = task.SourceWidth;
            task.Height = task.SourceHeight;
        }
        if (const auto star = texts.Video_size.find('*'); star != std::string::npos) {
            task.Width = ParseInt32(texts.Video_size.substr(0, star)).value_or(task.Width);
            task.Height = ParseInt32(texts.Video_size.substr(star + 1)).value_or(task.Height);
        }
        break;
    case Changed::video_quality:
        // Video items are whole kbps: "1000 kbps" sets 1000000 bits/s.
        if (const auto kbps = ParseInt32(beforeFirstBlank(texts.video_quality)))
            task.Video_Bitrate = static_cast<int64_t>(*kbps) * 1000;
        break;
    case Changed::audio_quality:
        // "96.5 kbps" sets 96500; values of 1e12 or more are ignored, keeping the product within
        // llround's range.
        if (const auto kbps = ParseReal(beforeFirstBlank(texts.audio_quality));
            kbps && std::fabs(*kbps) < 1e12)
            task.Audio_Bitrate = std::llround(*kbps * 1000.0);
        break;
    case Changed::Other:
        break;
    }

    // The remaining settings are re-read from the texts on every change, whichever combo changed.
    task.VideoEncoder = texts.Video_Encoder;
    // An unparsable frame rate keeps the old one.
    task.Frame_Rate = ParseReal(leadingNumber(texts.Video_FrameRate)).value_or(task.Frame_Rate);
    task.AspectRatio = texts.AspectRatio;
    task.Norm = ParseInt32(texts.Norm).value_or(task.Norm);
    task.AudioEncoder = texts.Audio_Encoder;
    if (const auto hz = ParseInt32(leadingNumber(texts.Audio_SampleRate)))
        task.Sample_Rate = *hz;
    // Only the first character is read: "6 Channels" gives 6, "2 Channels Stereo" gives 2.
    if (!texts.Channels.empty())
        task.Channels = ParseInt32(texts.Channels.substr(0, 1)).value_or(task.Channels);
    // A non-numeric volume such as "Keep original volume" stores -1.
    task.Volume = ParseInt32(texts.Audio_Volume).value_or(-1);

    task.State = TRowState::Ready;
    task.OutputFile.clear();  // an earlier output no longer stands for the row
    // Estimated last so that it uses the bitrates just set.
    task.EstimatedSize = EstimateSize(task.Duration, task);
}

}  // namespace OutputSettings
