/*
 * Builds the media information dialog's texts from a probe report and the first video and audio
 * stream records, with no window involved. FromReport cuts labelled fields out of the report with
 * After and fills the rest from the records through FrameSize, ShownFrameRate and two local
 * helpers. TrackLines and FileTime are called on their own by the caller. The caller also fills
 * edit6 with FileTime.
 */
#include "settings/MediaInfoText.h"

#include <QDateTime>
#include <QFileInfo>
#include <QString>

#include <cmath>
#include <cstdio>
#include <numeric>

namespace MediaInfoText {

// The window counts from the start of the label, so the label's own length is part of it.
// "Duration: " is 10 characters, so a window of 51 leaves at most 41 characters of value.
std::string After(const std::string& report, const std::string& label, char end, size_t window)
{
    const size_t at = report.find(label);
    if (at == std::string::npos)
        return {};
    // The search for `end` begins after the label, so an `end` character inside the label itself
    // is never taken as the stop.
    const std::string part = report.substr(at, window);
    size_t stop = part.find(end, label.size());
    if (stop == std::string::npos)
        stop = part.size();
    return part.substr(label.size(), stop - label.size());
}

std::string FrameRate(int32_t numerator, int32_t denominator)
{
    if (denominator <= 0 || numerator <= 0)
        return {};
    char text[64];
    // The number is rounded to two places, and then trailing zeros and a bare point are cut. 25/1
    // gives "25.00", then "25 fps", and 30000/1001 gives "29.97 fps".
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(numerator) / denominator);
    std::string s = text;
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return s + " fps";
}

std::string ShownFrameRate(const TVideoStreamInfo& video)
{
    const std::string nominal = FrameRate(video.FrameRateNum, video.FrameRateDen);
    // Without a usable average rate the nominal rate is shown as it is.
    if (nominal.empty() || video.AverageRateNum <= 0 || video.AverageRateDen <= 0)
        return nominal;
    const double rate = static_cast<double>(video.FrameRateNum) / video.FrameRateDen;
    const double average = static_cast<double>(video.AverageRateNum) / video.AverageRateDen;
    // The tolerance is 1 % of the nominal rate. For a nominal 25, an average of 24.8 is 0.2 away,
    // within 0.25, so "25 fps" is shown. An average of 20 gives "20 fps (variable)".
    if (std::fabs(average - rate) <= rate / 100)
        return nominal;
    return FrameRate(video.AverageRateNum, video.AverageRateDen) + " (variable)";
}

std::string FrameSize(const TVideoStreamInfo& video)
{
    std::string text = std::to_string(video.Width) + " X " + std::to_string(video.Height) + " pixels";
    // The aspect factors are widened to 64 bits so that width times factor cannot overflow. Equal
    // factors mean square pixels and add no shape.
    const int64_t num = video.SampleAspectNum, den = video.SampleAspectDen;
    if (num <= 0 || den <= 0 || num == den || video.Width <= 0 || video.Height <= 0)
        return text;
    // The shown shape is the frame scaled by the sample aspect, reduced by the greatest common
    // divisor. For 720 X 576 with 64:45, 46080:25920 divided by 2880 gives 16:9.
    int64_t w = video.Width * num, h = video.Height * den;
    const int64_t g = std::gcd(w, h);
    w /= g;
    h /= g;
    char shape[64];
    // A shape of small numbers as such (16:9, 4:3); any other as a ratio to 1 (2.35:1).
    if (w <= 64 && h <= 64)
        std::snprintf(shape, sizeof shape, " (%lld:%lld)", static_cast<long long>(w), static_cast<long long>(h));
    else
        std::snprintf(shape, sizeof shape, " (%.2f:1)", static_cast<double>(w) / static_cast<double>(h));
    return text + shape;
}

std::string TrackLines(const TTracksInfo& tracks)
{
    static constexpr const char* kKinds[] = {"Audio", "Subtitle", "Attachment"};
    std::string text;
    for (const TTrackInfo& t : tracks.Tracks) {
        // The kind's numeric value indexes kKinds, so its values 0, 1 and 2 read Audio, Subtitle
        // and Attachment.
        text += std::string(kKinds[static_cast<int>(t.Kind)]) + " " + std::to_string(t.StreamIndex) +
                ": " + t.CodecName;
        if (!t.Language.empty())
            text += ", " + t.Language;
        if (!t.Title.empty())
            text += ", \"" + t.Title + "\"";
        if (t.Default)
            text += ", default";
        if (t.Forced)
            text += ", forced";
        text += "\n";
    }
    if (!tracks.Chapters.empty())
        text += "Chapters: " + std::to_string(tracks.Chapters.size()) + "\n";
    if (!tracks.Title.empty())
        text += "Title: \"" + tracks.Title + "\"\n";
    if (!text.empty())
        text.pop_back();  // lines are separated, not ended
    return text;
}

std::string FileTime(const std::string& path)
{
    const QFileInfo info(QString::fromStdString(path));
    if (!info.exists())
        return {};
    // The creation time is invalid where the file system keeps none, so the modification time is
    // used instead.
    QDateTime t = info.birthTime();
    if (!t.isValid())
        t = info.lastModified();
    if (!t.isValid())
        return {};
    return t.toLocalTime().toString("yyyy-MM-dd,hh:mm:ss").toStdString();
}

namespace {

// A value the file does not give is negative: its box stays empty.
std::string given(const std::string& text)
{
    // Any '-' in the text empties it, so "-1 Hz" from an unknown sample rate shows nothing.
    return text.find('-') == std::string::npos ? text : std::string();
}

std::string shortestDecimal(double v)
{
    char text[64];
    // Fifteen significant digits with no trailing zeros, so 128000 / 1000 gives "128" and 1411200
    // / 1000 gives "1411.2".
    std::snprintf(text, sizeof text, "%.15g", v);
    return text;
}

}  // namespace

Boxes FromReport(const std::string& report, const TVideoStreamInfo& video,
                 const TAudioStreamInfo& audio)
{
    Boxes b;
    const std::string path = After(report, "File Name: ", '\r', 256);
    // The path is split after its last '/'. "/media/a.mkv" gives name "a.mkv" and folder
    // "/media/". A path without '/' has an empty folder.
    const size_t slash = path.rfind('/');
    b.Edit1 = slash == std::string::npos ? path : path.substr(slash + 1);
    b.edit4 = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    b.Edit2 = After(report, "Duration: ", '\r', 51);
    std::string rate = After(report, "Bit Rate: ", '\r', 51);
    // "1500 kb/s" becomes "1500", then "1500 kbps". A rate without that unit keeps its text and
    // gets " kbps" added.
    if (const size_t unit = rate.find(" kb/s"); unit != std::string::npos)
        rate.erase(unit, 5);
    b.Edit3 = rate.empty() ? std::string() : rate + " kbps";
    b.edit5 = After(report, "File Size: ", '\r', 51);
    // These fields end at the first comma, so only the codec part of each stream line is kept.
    b.edit7 = After(report, "Video: ", ',', 51);
    b.edit10 = After(report, "Audio: ", ',', 51);

    // A negative stream index means the file has no such stream, and its boxes stay empty.
    if (video.StreamIndex >= 0) {
        b.edit8 = FrameSize(video);
        b.edit9 = ShownFrameRate(video);
    }
    if (audio.StreamIndex >= 0) {
        b.edit11 = given(shortestDecimal(static_cast<double>(audio.BitRate) / 1000.0) + " kbps");
        b.edit12 = given(std::to_string(audio.SampleRate) + " Hz");
        b.edit13 = given(std::to_string(audio.Channels));
    }
    return b;
}

}  // namespace MediaInfoText
