/*
 * Builds format.dat test input as lists of text lines, one list entry per line. A Rec holds every
 * field of one profile record as the raw text to be written, and lines() turns it into the
 * record's fixed sequence of tag lines. file() wraps any number of records between the product
 * lines, and text() joins lines with a chosen line ending. Optional fields let a test drop a line
 * or write its empty form, which moves every later line of the record.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

// Writes small format.dat texts for the tests, one record at a time, in the file's grammar.
namespace fdat {

// An optional line: absent (nullopt), the empty form "<Tag/>" (kEmpty) or a tag line.
inline const std::string kEmpty = "\x01empty";
using Opt = std::optional<std::string>;

// Every field is text rather than a number, so a test can write values the parser must reject,
// such as "wide" for Width or an empty Frame_Rate; the defaults form a record the tests expect to
// load without problems.
struct Rec {
    std::string Id = "1", Extension = ".mp4", FormatCode = "MP4 ", IconName = "ICONMP4",
                categoryid = "1";
    std::string Name = "Profile", Description = "A profile";
    std::string SizeList = "320*240,640*480", FrameRateList = "25 fps,29.97 fps",
                VideoBitrateList = "768 kbps,1500 kbps", AudioBitrateList = "128 kbps",
                SampleRateList = "44100 Hz", ChannelsList = "2 Channels Stereo";
    Opt AudioEnclist = std::string("aac"), VideoEnclist = std::string("x264,mpeg4");
    // Frame_Rate is stored as frames per second times a thousand, so the default 25000 reads as 25
    // fps.
    std::string Width = "320", Height = "240", Video_Bitrate = "768000", Frame_Rate = "25000",
                Sample_Rate = "44100", Audio_Bitrate = "128000", Channels = "2",
                Interpolation = "1", ResizeStyle = "0", Zoom = "0";
    Opt AudioEncoder = std::string("aac"), VideoEncoder = std::string("x264"),
        Norm = std::string("0"), Formate = std::string("0");
};

inline void tag(std::vector<std::string>& out, const std::string& name, const std::string& value)
{
    out.push_back("    <" + name + ">" + value + "</" + name + ">");
}

// Writes nothing for nullopt, the self-closing form for kEmpty and a normal tag line otherwise, so
// an optional line can be removed or kept with an empty value.
inline void optional(std::vector<std::string>& out, const std::string& name, const Opt& value)
{
    if (!value)
        return;
    if (*value == kEmpty)
        out.push_back("    <" + name + "/>");
    else
        tag(out, name, *value);
}

// With every optional line present a record is 30 lines long, and the tests' cut points and
// expected line numbers depend on this exact order, including Width sitting between </Lists> and
// <Settings>.
inline std::vector<std::string> lines(const Rec& r)
{
    std::vector<std::string> out;
    out.push_back("  <Profile Id=\"" + r.Id + "\" Extension=\"" + r.Extension + "\" FormatCode=\"" +
                  r.FormatCode + "\" IconName=\"" + r.IconName + "\" categoryid=\"" + r.categoryid +
                  "\">");
    tag(out, "Name", r.Name);
    out.push_back("    <Lists>");
    tag(out, "Description", r.Description);
    tag(out, "SizeList", r.SizeList);
    tag(out, "FrameRateList", r.FrameRateList);
    tag(out, "VideoBitrateList", r.VideoBitrateList);
    tag(out, "AudioBitrateList", r.AudioBitrateList);
    tag(out, "SampleRateList", r.SampleRateList);
    tag(out, "ChannelsList", r.ChannelsList);
    optional(out, "AudioEnclist", r.AudioEnclist);
    optional(out, "VideoEnclist", r.VideoEnclist);
    out.push_back("    </Lists>");
    tag(out, "Width", r.Width);
    out.push_back("    <Settings>");
    tag(out, "Height", r.Height);
    tag(out, "Video_Bitrate", r.Video_Bitrate);
    tag(out, "Frame_Rate", r.Frame_Rate);
    tag(out, "Sample_Rate", r.Sample_Rate);
    tag(out, "Audio_Bitrate", r.Audio_Bitrate);
    tag(out, "Channels", r.Channels);
    tag(out, "Interpolation", r.Interpolation);
    tag(out, "ResizeStyle", r.ResizeStyle);
    tag(out, "Zoom", r.Zoom);
    optional(out, "AudioEncoder", r.AudioEncoder);
    optional(out, "VideoEncoder", r.VideoEncoder);
    optional(out, "Norm", r.Norm);
    optional(out, "Formate", r.Formate);
    out.push_back("    </Settings>");
    out.push_back("  </Profile>");
    return out;
}

// A whole file: the first line, the records, the closing line.
inline std::vector<std::string> file(const std::vector<Rec>& recs, bool closed = true)
{
    // Records follow the first line directly, so with all optional lines present record k (from 0)
    // starts at index 1 + 30k; closed = false leaves out the final closing line.
    std::vector<std::string> out{"<Product>"};
    for (const auto& r : recs) {
        auto l = lines(r);
        out.insert(out.end(), l.begin(), l.end());
    }
    if (closed)
        out.push_back("</Product>");
    return out;
}

inline std::string text(const std::vector<std::string>& ls, const char* eol = "\n")
{
    // The eol text is appended after every line, the last one included, so a caller that wants no
    // final line ending must cut it off.
    std::string s;
    for (const auto& l : ls)
        s += l + eol;
    return s;
}

// Profiles named P0, P1, … with the given stored categories.
inline std::vector<Rec> named(const std::vector<std::string>& categories)
{
    // Ids count from 1 and names from P0, so the record at index i is named P<i> with Id i + 1;
    // category texts are written unchanged and may be non-numeric.
    std::vector<Rec> recs;
    for (size_t i = 0; i < categories.size(); ++i) {
        Rec r;
        r.Id = std::to_string(i + 1);
        r.Name = "P" + std::to_string(i);
        r.categoryid = categories[i];
        recs.push_back(r);
    }
    return recs;
}

}  // namespace fdat
