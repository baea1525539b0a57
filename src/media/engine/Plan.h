#pragma once

// How a task's options become the settings of a transcode. Everything that can be checked
// before the conversion runs is checked here, so that SetOutputFile fails early and clearly.
//
// How the output options are applied (each keeps the meaning of the FFmpeg option it stands for):
//   FileFormat (f)      the muxer by name; empty: guessed from the file name's extension.
//   VideoCodec/AudioCodec  encoder names; "copy" copies the stream; empty: the muxer's default.
//                       "libfaac" is served by the native "aac" encoder; where the muxer's default
//                       audio encoder is missing (AMR for 3gp/3g2) "aac" is used.
//   VideoPreset (vpre)  for libx264: "libx264-default" or "default" is x264's "medium"; an x264
//                       preset name (with or without "libx264-") is that preset. Other encoders
//                       take no presets; the field is then ignored.
//   DisableVideo (vn), ExtOptions "vn=1"   no video stream.
//   FrameSize (s)       the scaled picture, without bars; PadTop..PadRight add black bars
//                       around it (total frame = size + bars); crop values (ExtOptions
//                       "croptop=N" ... "cropright=N", pixels taken from each edge of the input)
//                       apply first. Order on each frame: hook, crop, scale, pad.
//   FrameRate (r)       constant output rate (frames are repeated or dropped); empty: the
//                       input's rate. A rate the encoder cannot take snaps to the nearest one it
//                       supports (MPEG-1/2: 29.97 -> 30000/1001).
//   FrameAspectRatio (aspect)  display aspect of the whole frame ("4:3" or a decimal number);
//                       empty: the input's picture shape is kept through scaling.
//   VideoBitrate (b), AudioBitrate (ab)  bits per second; not set: the encoder's defaults (as
//                       the ffmpeg command line: x264 at crf 23, others at their default rate).
//   AudioSampleRate (ar), AudioChannels (ac)  not set: the input's; a value the encoder cannot
//                       take becomes the nearest it supports.
//   AudioVolume (vol)   256 = unchanged, 512 = twice as loud (volume filter).
//   VideoTag (vtag)     FourCC written for the video when the muxer takes it for that codec,
//                       otherwise the codec's standard tag.
//   TimeStart (ss)      output side: the input is decoded from the start and frames before it
//                       dropped. Input options' TimeStart seeks in the input first.
//   TimeLength (t)      length of the output.
//   DisableSubtitle (sn)  subtitles are never written.
//   TVStandard          only meaningful with target presets, which are not offered: ignored.
//   Join                all inputs one after another with continuous time stamps; without it
//                       only the first input is converted.

#include "media/MediaOptions.h"
#include "media/engine/Common.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <memory>
#include <string>
#include <vector>

namespace zengine {

struct ParamsDeleter {
    void operator()(AVCodecParameters* p) const { avcodec_parameters_free(&p); }
};
using ParamsPtr = std::unique_ptr<AVCodecParameters, ParamsDeleter>;

// What a task needs to know of one input (read when the input is added).
struct InputFacts {
    std::string fileName;
    TInputOptions options;
    bool noVideo = false;          // ExtOptions vn=1
    int64_t startTime = 0;         // microseconds, the file's first time stamp
    int64_t duration = 0;          // microseconds; 0 unknown
    ParamsPtr video, audio;        // the streams that would be converted; null: none
    AVRational videoRate{0, 1};    // guessed frame rate
    AVRational videoTimeBase{0, 1}, audioTimeBase{0, 1};
    int rotation = 0;              // clockwise quarter turns the pictures are shown with, degrees
    std::string warnings;          // ignored options
};

// Opens `fileName` and fills `facts`; returns an empty string or the reason it failed.
std::string ReadInputFacts(const std::string& fileName, const TInputOptions& options, InputFacts& facts);

// Parses "name=value" lines (CR LF or LF separated). Known names are stored in `values`
// (integers only); unknown names are listed in `warnings`. Returns an error for a known
// name with a value that is not an integer.
struct ExtValues {
    long long vn = 0, croptop = 0, cropbottom = 0, cropleft = 0, cropright = 0;
};
std::string ParseExtOptions(const std::string& text, bool output, ExtValues& values, std::string& warnings);

struct OutputPlan {
    std::string fileName;
    TOutputOptions options;
    const AVOutputFormat* format = nullptr;

    bool video = false, audio = false;
    bool videoCopy = false, audioCopy = false;
    const AVCodec* videoEncoder = nullptr;
    const AVCodec* audioEncoder = nullptr;
    std::string x264Preset;

    // Video: turn, crop, scaled size, bars, frame.
    int rotation = 0;  // degrees clockwise, the first input's; pictures are turned before the crop
    int cropLeft = 0, cropRight = 0, cropTop = 0, cropBottom = 0;
    bool scale = false;
    int width = 0, height = 0;  // picture without bars
    int padLeft = 0, padRight = 0, padTop = 0, padBottom = 0;
    int frameWidth = 0, frameHeight = 0;
    uint32_t padColor = 0;
    AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;
    AVRational frameRate{0, 1};
    AVRational sampleAspect{0, 1};
    int64_t videoBitrate = 0;
    uint32_t videoTag = 0;

    // Audio.
    AVSampleFormat sampleFormat = AV_SAMPLE_FMT_NONE;
    int sampleRate = 0;
    AVChannelLayout channelLayout{};
    int64_t audioBitrate = 0;
    double volume = 1.0;

    // Time, microseconds.
    int64_t start = 0;
    int64_t length = -1;  // -1: to the end
    bool join = false;

    std::string warnings;

    // The encoders BuildPlan opened to check the settings. A conversion of this plan may take
    // them rather than open the same encoders again; null once taken or dropped.
    CodecContextPtr openedVideo, openedAudio;
    void DropOpenedEncoders()
    {
        openedVideo.reset();
        openedAudio.reset();
    }

    OutputPlan() = default;
    OutputPlan(const OutputPlan&) = delete;
    OutputPlan& operator=(const OutputPlan&) = delete;
    ~OutputPlan() { av_channel_layout_uninit(&channelLayout); }
};

// Checks `options` against the task's inputs and fills `plan`; returns an empty string or the
// reason the output cannot be made. Opens the encoders once to be sure they take the settings
// and leaves them open in the plan.
std::string BuildPlan(const std::vector<const InputFacts*>& inputs, const std::string& fileName,
                      const TOutputOptions& options, OutputPlan& plan);

// Microseconds of output the plan will write from its inputs (after seeking, joining and the
// clip); the plan's length when an input's duration is unknown (0 when that is unknown too).
int64_t ExpectedLength(const std::vector<const InputFacts*>& inputs, const OutputPlan& plan);

// Encoders configured from a plan (not opened). The video one needs the input's pixel format
// only to choose among the encoder's formats (already done in the plan).
CodecContextPtr MakeVideoEncoder(const OutputPlan& plan);
CodecContextPtr MakeAudioEncoder(const OutputPlan& plan);
// Opens an encoder made above with the plan's private options (preset).
int OpenEncoder(AVCodecContext* enc, const OutputPlan& plan);

}  // namespace zengine
