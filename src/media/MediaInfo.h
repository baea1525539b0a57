#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the media probe reports about an open file. Numbers the file does not give are
// negative (bit rates, sample rates, channel counts) or 0 (durations, sizes), as noted.

struct TFileStreamInfo {
    std::string FileName;        // the path as opened
    std::string FormatName;      // container short name(s), e.g. "mov,mp4,m4a,3gp,3g2,mj2"
    std::string FormatLongName;  // e.g. "QuickTime / MOV"
    int64_t FileSize = 0;        // bytes
    int64_t Duration = 0;        // microseconds; 0 when the file does not tell
    int64_t StartTime = 0;       // microseconds; 0 when the file does not tell
    int64_t BitRate = -1;        // overall, bits per second; -1 when unknown
    int32_t StreamCount = 0;     // all streams, of any kind
};

struct TVideoStreamInfo {
    int32_t StreamIndex = -1;    // index in the file; -1 when the file has no video
    std::string CodecName;       // decoder's short name, e.g. "h264"
    int32_t Width = 0;           // pixels
    int32_t Height = 0;
    int32_t FrameRateNum = 0;    // frame rate = FrameRateNum / FrameRateDen; 0/0 when unknown
    int32_t FrameRateDen = 0;
    int32_t AverageRateNum = 0;  // pictures over the stream's time, when it is known; a rate far
    int32_t AverageRateDen = 0;  // from FrameRate means the pictures come at varying intervals
    int32_t SampleAspectNum = 0; // pixel shape; 0/0 (or 1/1) for square pixels
    int32_t SampleAspectDen = 0;
    int64_t BitRate = -1;        // bits per second; -1 when unknown
    int64_t Duration = 0;        // microseconds; 0 when unknown
    std::string PixelFormat;     // e.g. "yuv420p"
};

struct TAudioStreamInfo {
    int32_t StreamIndex = -1;    // index in the file; -1 when the file has no audio
    std::string CodecName;       // decoder's short name, e.g. "aac"
    int64_t BitRate = -1;        // bits per second; negative when unknown
    int32_t SampleRate = -1;     // hertz; negative when unknown
    int32_t Channels = -1;       // negative when unknown
    int64_t Duration = 0;        // microseconds; 0 when unknown
    std::string SampleFormat;    // e.g. "fltp"
};

// The kinds of stream kept besides the first picture: sound, subtitles and attached files
// (the fonts of styled subtitles).
enum class TTrackKind { Audio, Subtitle, Attachment };

// One audio, subtitle or attachment stream as the file declares it.
struct TTrackInfo {
    int32_t StreamIndex = -1;    // index in the file
    TTrackKind Kind = TTrackKind::Audio;
    std::string CodecName;       // e.g. "ac3", "subrip", "ttf"; "none" when unknown
    std::string Language;        // the "language" tag, e.g. "fra"; empty when not given
    std::string Title;           // the "title" tag; empty when not given
    bool Default = false;
    bool Forced = false;

    bool operator==(const TTrackInfo&) const = default;
};

struct TChapterInfo {
    int64_t Start = 0;           // microseconds from the start of the file
    int64_t End = 0;
    std::string Title;

    bool operator==(const TChapterInfo&) const = default;
};

// Every track, the chapters and the global tags of a file, in file order.
struct TTracksInfo {
    std::vector<TTrackInfo> Tracks;
    std::vector<TChapterInfo> Chapters;
    std::string Title, Artist, Date, Comment;  // global tags; empty when not given

    bool operator==(const TTracksInfo&) const = default;
};
