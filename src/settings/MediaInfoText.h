#pragma once

#include "media/MediaInfo.h"

#include <cstdint>
#include <string>

// What the media information dialog shows, without a window: the thirteen boxes from the
// probe's report and its first video and audio records.
namespace MediaInfoText {

// The text after `label` in `report` up to `end`, looked for only within the `window`
// characters that start at the label (the text stops after them when `end` is not there).
// A missing label gives an empty text.
std::string After(const std::string& report, const std::string& label, char end, size_t window);

// "#.##" of numerator / denominator followed by " fps" (25, 29.97, 23.98 fps); empty when the
// denominator or the numerator is not positive.
std::string FrameRate(int32_t numerator, int32_t denominator);

// The creation time of the file as local "yyyy-MM-dd,hh:mm:ss"; the modification time where the
// file system keeps no creation time; empty when the file cannot be read.
std::string FileTime(const std::string& path);

// The frame rate to show: the average with " (variable)" when it is more than 1 % away from
// the nominal rate (the pictures come at varying intervals), otherwise FrameRate.
std::string ShownFrameRate(const TVideoStreamInfo& video);

// "720 X 576 pixels", followed by the shape the picture is shown in, " (16:9)", when its
// pixels are not square.
std::string FrameSize(const TVideoStreamInfo& video);

// One line per audio, subtitle and attachment stream, then the chapters and the title, e.g.
//   Audio 2: ac3, fra, "French", default
//   Subtitle 4: subrip, fra, forced
//   Chapters: 2
//   Title: "Two Tongues"
// (the number is the stream's index in the file; what the file does not give is left out).
std::string TrackLines(const TTracksInfo& tracks);

struct Boxes {
    std::string Edit1;   // file name
    std::string Edit2;   // duration
    std::string Edit3;   // overall bit rate, " kbps"
    std::string edit4;   // folder, ending with '/'
    std::string edit5;   // file size
    std::string edit6;   // creation date and time
    std::string edit7;   // video description (codec)
    std::string edit8;   // frame size, "720 X 576 pixels", the shown shape added for non-square pixels
    std::string edit9;   // frame rate, " fps", the average of a varying rate with " (variable)"
    std::string edit10;  // audio description (codec)
    std::string edit11;  // audio bit rate, " kbps"
    std::string edit12;  // sample rate, " Hz"
    std::string edit13;  // channels
};

// The boxes from a report and the records; edit6 is left to the caller (FileTime of the full
// path, folder plus name). Boxes of a stream the file does not have stay empty.
Boxes FromReport(const std::string& report, const TVideoStreamInfo& video,
                 const TAudioStreamInfo& audio);

}  // namespace MediaInfoText
