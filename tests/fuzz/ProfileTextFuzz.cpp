// The small texts of profiles and the quick settings: comma lists, numbers, and a change of the
// quick lists written into a task.
#include "profiles/OutputSettings.h"
#include "profiles/ProfileText.h"
#include "tasks/TaskRecord.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> texts;
    for (size_t start = 0; start <= bytes.size();) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        texts.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    for (const std::string& t : texts) {
        const auto items = ProfileText::SplitList(t);
        ProfileText::IndexOfText(items, t);
        ProfileText::ParseInt32(t);
        if (const auto v = ProfileText::ParseReal(t); v && std::isfinite(*v)) {
            // A number written as profiles write it reads back as (almost) the same number.
            const std::string text = ProfileText::RealToText(*v);
            const auto back = ProfileText::ParseReal(text);
            if (!back || std::fabs(*back - *v) > std::fabs(*v) * 1e-14)
                std::abort();
            ProfileText::FixedTwoDecimals(*v);
        }
    }
    // The quick lists' texts written into a task, whatever they hold.
    TTree task;
    if (size >= 16) {
        int64_t numbers[2];
        std::memcpy(numbers, data, sizeof numbers);
        task.Duration = numbers[0];
        task.Video_Bitrate = numbers[1];
    }
    OutputSettings::Texts q;
    std::string* fields[] = {&q.Video_size,       &q.video_quality, &q.audio_quality, &q.Video_Encoder,
                             &q.Video_FrameRate,  &q.AspectRatio,   &q.Norm,          &q.Audio_Encoder,
                             &q.Audio_SampleRate, &q.Channels,      &q.Audio_Volume};
    for (size_t i = 0; i < std::size(fields) && i < texts.size(); ++i)
        *fields[i] = texts[i];
    const auto changed = static_cast<OutputSettings::Changed>(size % 4);
    OutputSettings::ApplyOutputChange(task, changed, q);
    OutputSettings::FrameRateText(task.Frame_Rate);
    OutputSettings::AudioBitrateText(task.Audio_Bitrate);
    OutputSettings::VideoBitrateText(task.Video_Bitrate);
    OutputSettings::SampleRateText(task.Sample_Rate);
    return 0;
}
