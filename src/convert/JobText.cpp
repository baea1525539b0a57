/*
 * Turns input and output option records into the "name=value" lines a job shows, writing a field
 * only when it differs from its not-set value. The private Lines collector applies that rule for
 * each kind of field, and every text value goes through EscapeJobText so it stays on one line.
 */
#include "convert/JobText.h"

#include <cstdio>

std::string EscapeJobText(const std::string& value)
{
    std::string s;
    for (char c : value) {
        if (c == '\r')
            s += "\\r";
        else if (c == '\n')
            s += "\\n";
        else if (c == '\\')
            s += "\\\\";
        else
            s += c;
    }
    return s;
}

namespace {

std::string escaped(const std::string& value) { return EscapeJobText(value); }

// Collects the lines of one record. take moves them out, so each instance serves one record.
class Lines {
public:
    void text(const char* name, const std::string& v)
    {
        if (!v.empty())
            lines_.push_back(std::string(name) + "=" + escaped(v));
    }
    void number(const char* name, int64_t v, int64_t notSet)
    {
        // notSet is given per field: -1 for most numbers, kNoTime for times.
        if (v != notSet)
            lines_.push_back(std::string(name) + "=" + std::to_string(v));
    }
    void flag(const char* name, bool v)
    {
        // A false flag counts as not set, so only true is written.
        if (v)
            lines_.push_back(std::string(name) + "=true");
    }
    // Writes even an empty value, for fields that have no not-set value of their own.
    void raw(const char* name, const std::string& v) { lines_.push_back(std::string(name) + "=" + v); }
    std::vector<std::string> take() { return std::move(lines_); }

private:
    std::vector<std::string> lines_;
};

}  // namespace

std::vector<std::string> SetFieldLines(const TInputOptions& o)
{
    Lines l;
    l.text("FileName", o.FileName);
    l.text("FileFormat", o.FileFormat);
    l.number("TimeStart", o.TimeStart, kNoTime);
    l.text("ExtOptions", o.ExtOptions);
    return l.take();
}

std::vector<std::string> SetFieldLines(const TOutputOptions& o)
{
    Lines l;
    l.text("FileName", o.FileName);
    l.text("FileExt", o.FileExt);
    l.text("FileFormat", o.FileFormat);
    l.text("AudioCodec", o.AudioCodec);
    l.number("AudioVolume", o.AudioVolume, -1);
    l.number("AudioChannels", o.AudioChannels, -1);
    l.number("AudioSampleRate", o.AudioSampleRate, -1);
    l.number("AudioBitrate", o.AudioBitrate, -1);
    l.text("VideoCodec", o.VideoCodec);
    l.text("VideoPreset", o.VideoPreset);
    l.flag("DisableVideo", o.DisableVideo);
    l.text("FrameRate", o.FrameRate);
    l.text("FrameSize", o.FrameSize);
    l.text("FrameAspectRatio", o.FrameAspectRatio);
    l.number("PadTop", o.PadTop, -1);
    l.number("PadBottom", o.PadBottom, -1);
    l.number("PadLeft", o.PadLeft, -1);
    l.number("PadRight", o.PadRight, -1);
    // The colour has no "not set" value of its own; it belongs to the bars.
    if (o.PadTop != -1 || o.PadBottom != -1 || o.PadLeft != -1 || o.PadRight != -1) {
        char colour[16];
        // Only the low 24 bits are kept, written as six upper-case hex digits, e.g. 0x12FF8000
        // becomes FF8000, which always fits the buffer.
        std::snprintf(colour, sizeof colour, "%06X", static_cast<unsigned>(o.PadColor & 0xFFFFFFu));
        l.raw("PadColor", colour);
    }
    l.number("VideoBitrate", o.VideoBitrate, -1);
    l.text("VideoTag", o.VideoTag);
    l.flag("DisableSubtitle", o.DisableSubtitle);
    l.number("TimeStart", o.TimeStart, kNoTime);
    l.number("TimeLength", o.TimeLength, kNoTime);
    l.number("TVStandard", o.TVStandard, -1);
    l.text("ExtOptions", o.ExtOptions);
    l.flag("CustomHook", o.CustomHook);
    l.flag("Join", o.Join);
    l.flag("FillSound", o.FillSound);
    l.number("Tag", o.Tag, -1);
    return l.take();
}
