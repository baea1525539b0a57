/*
 * Turns the user's options, and the facts read from the first input, into an output plan. The plan
 * covers the container, which streams are kept, video geometry (rotation, crop, scale, bars),
 * pixel format, frame rate and aspect, and audio sample format, rate and channel layout.
 * ReadInputFacts probes an input and must run before BuildPlan, which fills an OutputPlan through
 * PlanVideo and PlanAudio and then opens the encoders to prove they take the settings. When the
 * video encoder refuses the size, EvenFrame trims the frame to whole chroma blocks and one more
 * open is tried. Failures come back as non-empty messages.
 */
#include "media/engine/Plan.h"

#include "media/engine/Common.h"

extern "C" {
#include <libavutil/avstring.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/parseutils.h>
#include <libavutil/pixdesc.h>
}

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace zengine {
namespace {

std::string Lower(std::string s)
{
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool ParseInteger(const std::string& text, long long& value)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    // The whole text must be used after an optional sign; strtoll also skips leading spaces. e.g.
    // "12x" fails at x, and a 20-digit number fails with ERANGE.
    return errno == 0 && end && *end == '\0';
}

std::string Trim(const std::string& s)
{
    // Only space, tab, CR and LF are trimmed; an all-blank text gives an empty string.
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return {};
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Checked in PlanVideo after a "libx264-" prefix is dropped and "default" is mapped to medium.
const char* const kX264Presets[] = {"ultrafast", "superfast", "veryfast", "faster", "fast",
                                    "medium",    "slow",      "slower",   "veryslow", "placebo"};

// Audio-only containers whose "default video codec" is a cover picture format.
bool CoverPictureOnly(const AVOutputFormat* format)
{
    // AV_CODEC_ID_NONE counts too; BuildPlan then keeps video for such formats only when a video
    // codec is named.
    return format->video_codec == AV_CODEC_ID_PNG || format->video_codec == AV_CODEC_ID_MJPEG ||
           format->video_codec == AV_CODEC_ID_NONE;
}

std::string CodecLabel(AVCodecID id) { return avcodec_get_name(id); }

}  // namespace

std::string ParseExtOptions(const std::string& text, bool output, ExtValues& values, std::string& warnings)
{
    size_t start = 0;
    // One option per line: e.g. "croptop = 8" sets croptop to 8, and a bare "vn" means vn=1.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = Trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty())
            continue;
        const size_t eq = line.find('=');
        // Without '=', substr(0, npos) takes the whole line as the name.
        const std::string name = Lower(Trim(line.substr(0, eq)));
        const std::string value = eq == std::string::npos ? std::string("1") : Trim(line.substr(eq + 1));
        long long* slot = nullptr;
        // vn is known for inputs and outputs, the crop names only when output is true, so on an
        // input they end up as warnings.
        if (name == "vn")
            slot = &values.vn;
        else if (output && name == "croptop")
            slot = &values.croptop;
        else if (output && name == "cropbottom")
            slot = &values.cropbottom;
        else if (output && name == "cropleft")
            slot = &values.cropleft;
        else if (output && name == "cropright")
            slot = &values.cropright;
        if (!slot) {
            // Unknown names never fail the parse; they are collected, joined by "; ".
            warnings += (warnings.empty() ? "" : "; ") + std::string("Unknown option ignored: ") + line;
            continue;
        }
        long long v = 0;
        // Values must be integers from 0 to INT_MAX, so the later int casts of the crops keep
        // their value. A bad value stops the parse at once, with earlier slots already set.
        if (!ParseInteger(value, v) || v < 0 || v > INT_MAX)
            return "Invalid value for option " + name + ": " + value;
        *slot = v;
    }
    return {};
}

std::string ReadInputFacts(const std::string& fileName, const TInputOptions& options, InputFacts& facts)
{
    // Reset first, so no field from an earlier file survives an early return.
    facts = InputFacts();
    facts.fileName = fileName;
    facts.options = options;
    ExtValues ext;
    if (std::string e = ParseExtOptions(options.ExtOptions, false, ext, facts.warnings); !e.empty())
        return e;
    facts.noVideo = ext.vn != 0;
    const AVInputFormat* format = nullptr;
    // A named format that FFmpeg does not know is an error; an empty one lets FFmpeg guess.
    if (!options.FileFormat.empty() && !(format = av_find_input_format(options.FileFormat.c_str())))
        return "Unknown input format: " + options.FileFormat;
    InputPtr input;
    if (std::string e = OpenInputFile(input, fileName, format, std::chrono::seconds(20), nullptr); !e.empty())
        return e;
    AVFormatContext* ic = input->ic;
    // An unknown start becomes 0, and an unknown or non-positive duration becomes 0, which
    // ExpectedLength treats as unknown.
    facts.startTime = ic->start_time != AV_NOPTS_VALUE ? ic->start_time : 0;
    facts.duration = ic->duration > 0 ? ic->duration : 0;
    // With vn, no video stream is chosen at all, so no video parameters are kept.
    const int v = facts.noVideo ? -1 : BestStream(ic, AVMEDIA_TYPE_VIDEO);
    const int a = BestStream(ic, AVMEDIA_TYPE_AUDIO);
    if (v >= 0) {
        facts.video.reset(avcodec_parameters_alloc());
        // Copies are kept because the input is closed below and the facts outlive it.
        avcodec_parameters_copy(facts.video.get(), ic->streams[v]->codecpar);
        facts.videoRate = av_guess_frame_rate(ic, ic->streams[v], nullptr);
        facts.videoTimeBase = ic->streams[v]->time_base;
        // The stream's aspect fills in when the codec parameters carry none.
        if (facts.video->sample_aspect_ratio.num == 0)
            facts.video->sample_aspect_ratio = ic->streams[v]->sample_aspect_ratio;
        facts.rotation = StreamRotation(ic->streams[v]);
    }
    if (a >= 0) {
        facts.audio.reset(avcodec_parameters_alloc());
        avcodec_parameters_copy(facts.audio.get(), ic->streams[a]->codecpar);
        facts.audioTimeBase = ic->streams[a]->time_base;
    }
    CloseInputFile(input, true);  // the conversion usually opens it next
    if (!facts.video && !facts.audio)
        return fileName + ": no audio or video stream found";
    return {};
}

CodecContextPtr MakeVideoEncoder(const OutputPlan& plan)
{
    CodecContextPtr enc(avcodec_alloc_context3(plan.videoEncoder));
    if (!enc)
        return nullptr;
    enc->width = plan.frameWidth;
    enc->height = plan.frameHeight;
    enc->pix_fmt = plan.pixelFormat;
    enc->sample_aspect_ratio = plan.sampleAspect;
    enc->framerate = plan.frameRate;
    // The time base is the inverse of the frame rate, e.g. 30000/1001 fps gives 1001/30000.
    enc->time_base = av_inv_q(plan.frameRate);
    if (plan.videoEncoder->id == AV_CODEC_ID_MPEG4)  // MPEG-4 part 2 allows at most 65535 here
        av_reduce(&enc->time_base.num, &enc->time_base.den, enc->time_base.num, enc->time_base.den, 65535);
    if (plan.videoBitrate > 0)
        enc->bit_rate = plan.videoBitrate;
    enc->thread_count = 0;  // as many as the machine has cores, as the command line does
    // Containers that want codec headers up front get them in extradata rather than in the stream.
    if (plan.format->flags & AVFMT_GLOBALHEADER)
        enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    return enc;
}

CodecContextPtr MakeAudioEncoder(const OutputPlan& plan)
{
    CodecContextPtr enc(avcodec_alloc_context3(plan.audioEncoder));
    if (!enc)
        return nullptr;
    enc->sample_fmt = plan.sampleFormat;
    enc->sample_rate = plan.sampleRate;
    av_channel_layout_copy(&enc->ch_layout, &plan.channelLayout);
    // One tick per sample: e.g. 48000 Hz gives 1/48000.
    enc->time_base = AVRational{1, plan.sampleRate};
    if (plan.audioBitrate > 0)
        enc->bit_rate = plan.audioBitrate;
    enc->thread_count = 0;
    if (plan.format->flags & AVFMT_GLOBALHEADER)
        enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    return enc;
}

int OpenEncoder(AVCodecContext* enc, const OutputPlan& plan)
{
    AVDictionary* opts = nullptr;
    // The preset goes only to video encoders, and PlanVideo sets x264Preset only for libx264.
    if (enc->codec_type == AVMEDIA_TYPE_VIDEO && !plan.x264Preset.empty())
        av_dict_set(&opts, "preset", plan.x264Preset.c_str(), 0);
    // The dictionary may still hold options the encoder did not use; it is freed either way.
    const int ret = avcodec_open2(enc, enc->codec, &opts);
    av_dict_free(&opts);
    return ret;
}

namespace {

// The encoder for a name given in the options, with the names the program uses that this
// FFmpeg serves under another name.
const AVCodec* FindEncoder(const std::string& name, AVMediaType type, std::string& error)
{
    std::string actual = Lower(name);
    // A libfaac request is served by the aac encoder.
    if (actual == "libfaac")
        actual = "aac";
    const AVCodec* codec = avcodec_find_encoder_by_name(actual.c_str());
    // An encoder of the wrong kind, e.g. an audio encoder asked for as video, is refused like an
    // unknown name.
    if (!codec || codec->type != type) {
        error = "Unknown " + std::string(type == AVMEDIA_TYPE_VIDEO ? "video" : "audio") +
                " encoder '" + name + "'";
        return nullptr;
    }
    return codec;
}

std::string CheckContainerTakes(const AVOutputFormat* format, AVCodecID id, const char* kind)
{
    // Only a definite 0 refuses; a negative answer, meaning the format cannot tell, lets the codec
    // through.
    if (avformat_query_codec(format, id, FF_COMPLIANCE_NORMAL) == 0)
        return std::string("The ") + format->name + " format cannot hold " + CodecLabel(id) + " " + kind;
    return {};
}

bool ListHasPixelFormat(const AVPixelFormat* list, AVPixelFormat f)
{
    // A null list counts as not holding the format.
    for (; list && *list != AV_PIX_FMT_NONE; ++list)
        if (*list == f)
            return true;
    return false;
}

std::string PlanVideo(const InputFacts& in, const TOutputOptions& o, const ExtValues& ext, OutputPlan& plan)
{
    const AVCodecParameters* par = in.video.get();
    std::string error;
    // copy skips encoder, geometry and rate planning; only whether the container can hold the
    // input's codec is checked.
    if (Lower(o.VideoCodec) == "copy") {
        plan.videoCopy = true;
        return CheckContainerTakes(plan.format, par->codec_id, "video");
    }
    if (!o.VideoCodec.empty()) {
        if (!(plan.videoEncoder = FindEncoder(o.VideoCodec, AVMEDIA_TYPE_VIDEO, error)))
            return error;
    } else {
        // With no codec named, the container's default for this file name is used.
        const AVCodecID id = av_guess_codec(plan.format, nullptr, plan.fileName.c_str(), nullptr, AVMEDIA_TYPE_VIDEO);
        if (!(plan.videoEncoder = avcodec_find_encoder(id)))
            return "No encoder for " + CodecLabel(id) + " video, the default of the " + plan.format->name + " format";
    }
    if (std::string e = CheckContainerTakes(plan.format, plan.videoEncoder->id, "video"); !e.empty())
        return e;

    // A preset given for any other encoder is ignored.
    if (!o.VideoPreset.empty() && std::strcmp(plan.videoEncoder->name, "libx264") == 0) {
        std::string preset = Lower(o.VideoPreset);
        // e.g. "libx264-Slow" becomes "slow".
        if (preset.rfind("libx264-", 0) == 0)
            preset = preset.substr(8);
        if (preset == "default")
            preset = "medium";
        bool known = false;
        for (const char* p : kX264Presets)
            known = known || preset == p;
        if (!known)
            return "Preset " + o.VideoPreset + " not found";
        plan.x264Preset = preset;
    }

    // Picture: turn upright, crop, scale, bars. The crop's edges are those of the upright picture.
    plan.rotation = in.rotation;
    const bool sideways = in.rotation == 90 || in.rotation == 270;
    // At 90 or 270 degrees width and height swap before the crop, e.g. a 1920x1080 stream turned
    // 90 becomes 1080x1920.
    const int sourceWidth = sideways ? par->height : par->width;
    const int sourceHeight = sideways ? par->width : par->height;
    AVRational sourceSar = par->sample_aspect_ratio;
    // The sample aspect inverts with the turn: 4:3 becomes 3:4.
    if (sideways && sourceSar.num > 0 && sourceSar.den > 0)
        sourceSar = av_inv_q(sourceSar);
    plan.cropTop = static_cast<int>(ext.croptop);
    plan.cropBottom = static_cast<int>(ext.cropbottom);
    plan.cropLeft = static_cast<int>(ext.cropleft);
    plan.cropRight = static_cast<int>(ext.cropright);
    // e.g. 1080 wide with cropleft 100 and cropright 20 leaves 960.
    const int cw = sourceWidth - plan.cropLeft - plan.cropRight;
    const int ch = sourceHeight - plan.cropTop - plan.cropBottom;
    // An unknown size is reported before any crop error.
    if (sourceWidth <= 0 || sourceHeight <= 0)
        return in.fileName + ": the picture size is unknown";
    if (cw <= 0 || ch <= 0)
        return "The crop leaves no picture of the " + std::to_string(sourceWidth) + "x" +
               std::to_string(sourceHeight) + " input";
    plan.width = cw;
    plan.height = ch;
    if (!o.FrameSize.empty()) {
        int w = 0, h = 0;
        // av_parse_video_size takes WxH or FFmpeg's size abbreviations such as hd720.
        if (av_parse_video_size(&w, &h, o.FrameSize.c_str()) < 0 || w <= 0 || h <= 0)
            return "Invalid frame size: " + o.FrameSize;
        plan.scale = true;
        plan.width = w;
        plan.height = h;
    }
    // Negative bars count as none.
    plan.padTop = std::max(0, o.PadTop);
    plan.padBottom = std::max(0, o.PadBottom);
    plan.padLeft = std::max(0, o.PadLeft);
    plan.padRight = std::max(0, o.PadRight);
    plan.padColor = o.PadColor;
    // Sums are taken in long long so oversized bars cannot wrap; e.g. 1280 with 40 on each side
    // gives a 1360-pixel frame width.
    const long long fw = 0LL + plan.width + plan.padLeft + plan.padRight;
    const long long fh = 0LL + plan.height + plan.padTop + plan.padBottom;
    // av_image_check_size also refuses sizes FFmpeg cannot allocate.
    if (fw > INT_MAX || fh > INT_MAX || av_image_check_size(static_cast<unsigned>(fw), static_cast<unsigned>(fh), 0, nullptr) < 0)
        return "Invalid frame size: " + std::to_string(fw) + "x" + std::to_string(fh);
    plan.frameWidth = static_cast<int>(fw);
    plan.frameHeight = static_cast<int>(fh);

    // Pixel format: the input's when the encoder takes it, otherwise the closest it takes.
    const AVPixelFormat inFormat = static_cast<AVPixelFormat>(par->format);
    const AVPixelFormat* formats = plan.videoEncoder->pix_fmts;
    // An encoder listing no formats takes the input's, or YUV 4:2:0 when the input names none. A
    // listed input format is kept; otherwise FFmpeg picks the listed format that loses least from
    // the input's.
    if (!formats)
        plan.pixelFormat = inFormat != AV_PIX_FMT_NONE ? inFormat : AV_PIX_FMT_YUV420P;
    else if (inFormat != AV_PIX_FMT_NONE && ListHasPixelFormat(formats, inFormat))
        plan.pixelFormat = inFormat;
    else
        plan.pixelFormat = avcodec_find_best_pix_fmt_of_list(formats, inFormat == AV_PIX_FMT_NONE ? AV_PIX_FMT_YUV420P : inFormat, 0, nullptr);

    // Frame rate.
    AVRational rate = in.videoRate;
    if (!o.FrameRate.empty()) {
        if (av_parse_video_rate(&rate, o.FrameRate.c_str()) < 0 || rate.num <= 0 || rate.den <= 0)
            return "Invalid frame rate: " + o.FrameRate;
    }
    // Neither the options nor the probe gave a rate, so 25 fps is used.
    if (rate.num <= 0 || rate.den <= 0)
        rate = AVRational{25, 1};
    // An encoder with a fixed list of rates gets the nearest one from that list.
    if (plan.videoEncoder->supported_framerates)
        rate = plan.videoEncoder->supported_framerates[av_find_nearest_q_idx(rate, plan.videoEncoder->supported_framerates)];
    plan.frameRate = rate;

    // Aspect.
    if (!o.FrameAspectRatio.empty()) {
        AVRational dar{0, 1};
        if (av_parse_ratio(&dar, o.FrameAspectRatio.c_str(), 255, 0, nullptr) < 0 || dar.num <= 0 || dar.den <= 0)
            return "Invalid aspect ratio: " + o.FrameAspectRatio;
        // Display aspect to sample aspect: SAR = DAR * H / W; e.g. 16:9 at 1440x1080 gives
        // 16*1080/(9*1440) = 4/3. Without a given ratio the source SAR is scaled by the crop/scale
        // change, bars excluded: e.g. 1:1 with a 1920x1080 crop scaled to 1280x1080 gives
        // (1920*1080)/(1080*1280) = 3/2.
        plan.sampleAspect = av_mul_q(dar, AVRational{plan.frameHeight, plan.frameWidth});
    } else if (sourceSar.num > 0 && sourceSar.den > 0) {
        // Scaling keeps the picture's shape, as the scale filter does.
        plan.sampleAspect = av_mul_q(sourceSar, AVRational{cw * plan.height, ch * plan.width});
    }

    plan.videoBitrate = o.VideoBitrate > 0 ? o.VideoBitrate : 0;

    if (!o.VideoTag.empty()) {
        // The tag must be exactly four characters, packed by MKTAG with the first character in the
        // lowest byte.
        if (o.VideoTag.size() != 4)
            return "Invalid video tag: " + o.VideoTag;
        const uint32_t tag = MKTAG(o.VideoTag[0], o.VideoTag[1], o.VideoTag[2], o.VideoTag[3]);
        unsigned standard = 0;
        const AVCodecTag* const* tags = plan.format->codec_tag;
        // Kept where the muxer takes this tag for this codec (or lists no tags at all).
        if (!tags || av_codec_get_id(tags, tag) == plan.videoEncoder->id ||
            !av_codec_get_tag2(tags, plan.videoEncoder->id, &standard))
            plan.videoTag = tag;
    }
    return {};
}

std::string PlanAudio(const InputFacts& in, const TOutputOptions& o, OutputPlan& plan)
{
    ParamsPtr none;
    if (!in.audio) {  // silence: the options' rate and channels, or 44.1 kHz stereo
        none.reset(avcodec_parameters_alloc());
        if (!none)
            return "Out of memory";
    }
    // With no input audio, the newly allocated parameters name no format, rate or layout, so the
    // defaults below apply.
    const AVCodecParameters* par = in.audio ? in.audio.get() : none.get();
    std::string error;
    // copy checks only that the container can hold the input codec; nothing else is planned.
    if (Lower(o.AudioCodec) == "copy") {
        plan.audioCopy = true;
        return CheckContainerTakes(plan.format, par->codec_id, "audio");
    }
    if (!o.AudioCodec.empty()) {
        if (!(plan.audioEncoder = FindEncoder(o.AudioCodec, AVMEDIA_TYPE_AUDIO, error)))
            return error;
    } else {
        const AVCodecID id = av_guess_codec(plan.format, nullptr, plan.fileName.c_str(), nullptr, AVMEDIA_TYPE_AUDIO);
        plan.audioEncoder = avcodec_find_encoder(id);
        // 3gp/3g2 default to AMR, which this FFmpeg cannot encode: AAC takes its place.
        if (!plan.audioEncoder && (id == AV_CODEC_ID_AMR_NB || id == AV_CODEC_ID_AMR_WB))
            plan.audioEncoder = avcodec_find_encoder_by_name("aac");
        if (!plan.audioEncoder)
            return "No encoder for " + CodecLabel(id) + " audio, the default of the " + plan.format->name + " format";
    }
    if (std::string e = CheckContainerTakes(plan.format, plan.audioEncoder->id, "audio"); !e.empty())
        return e;
    const AVCodec* enc = plan.audioEncoder;

    const AVSampleFormat inFormat = static_cast<AVSampleFormat>(par->format);
    // The input's sample format is kept when the encoder lists it or lists none; otherwise the
    // encoder's first listed format is used.
    plan.sampleFormat = inFormat != AV_SAMPLE_FMT_NONE ? inFormat : AV_SAMPLE_FMT_FLTP;
    if (enc->sample_fmts) {
        bool found = false;
        for (const AVSampleFormat* f = enc->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
            found = found || *f == inFormat;
        if (!found)
            plan.sampleFormat = enc->sample_fmts[0];
    }

    // A rate or channel count the encoder cannot take is changed: the options kept with the plan
    // and its warnings say what is used instead.
    const auto note = [&plan, enc](const std::string& wanted, const std::string& used) {
        // Messages are joined by "; ", e.g. "The X encoder takes no 22050 Hz: 24000 Hz used
        // instead".
        plan.warnings += (plan.warnings.empty() ? "" : "; ") + std::string("The ") + enc->name +
                         " encoder takes no " + wanted + ": " + used + " used instead";
    };
    int rate = o.AudioSampleRate > 0 ? o.AudioSampleRate : par->sample_rate;
    if (rate <= 0)
        rate = 44100;
    if (enc->supported_samplerates) {
        // The nearest listed rate wins, the earlier entry on a tie; e.g. 22050 against 16000,
        // 24000, 48000 picks 24000, which is 1950 off.
        int best = enc->supported_samplerates[0];
        for (const int* r = enc->supported_samplerates; *r; ++r)
            if (std::abs(*r - rate) < std::abs(best - rate))
                best = *r;
        if (best != rate) {
            note(std::to_string(rate) + " Hz", std::to_string(best) + " Hz");
            // Only a rate the user asked for is rewritten in the kept options; a rate taken from
            // the input leaves them unchanged.
            if (o.AudioSampleRate > 0)
                plan.options.AudioSampleRate = best;
        }
        rate = best;
    }
    plan.sampleRate = rate;

    int channels = o.AudioChannels > 0 ? o.AudioChannels : par->ch_layout.nb_channels;
    if (channels <= 0)
        channels = 2;
    av_channel_layout_uninit(&plan.channelLayout);
    // The input's own layout is kept when no channel count is asked for and its order is native;
    // otherwise the default layout for the count is used, e.g. 2 channels gives stereo.
    if (o.AudioChannels <= 0 && par->ch_layout.order == AV_CHANNEL_ORDER_NATIVE)
        av_channel_layout_copy(&plan.channelLayout, &par->ch_layout);
    else
        av_channel_layout_default(&plan.channelLayout, channels);
    if (enc->ch_layouts) {
        const AVChannelLayout* best = nullptr;
        // The list ends at an entry with no channels. An exact match ends the search; otherwise
        // the layout nearest in channel count wins, the earlier one on a tie.
        for (const AVChannelLayout* l = enc->ch_layouts; l->nb_channels; ++l) {
            if (!av_channel_layout_compare(l, &plan.channelLayout)) {
                best = l;
                break;
            }
            if (!best || std::abs(l->nb_channels - channels) < std::abs(best->nb_channels - channels))
                best = l;
        }
        if (best && av_channel_layout_compare(best, &plan.channelLayout)) {
            // A layout that differs only in arrangement is swapped in without a note; a changed
            // count is noted.
            if (best->nb_channels != plan.channelLayout.nb_channels) {
                const auto channelsText = [](int n) { return std::to_string(n) + (n == 1 ? " channel" : " channels"); };
                note(channelsText(plan.channelLayout.nb_channels), channelsText(best->nb_channels));
                if (o.AudioChannels > 0)
                    plan.options.AudioChannels = best->nb_channels;
            }
            av_channel_layout_uninit(&plan.channelLayout);
            av_channel_layout_copy(&plan.channelLayout, best);
        }
    }

    plan.audioBitrate = o.AudioBitrate > 0 ? o.AudioBitrate : 0;
    // Volume is counted in 256ths: 128 gives 0.5 and 512 gives 2.0; 256 and negative values leave
    // plan.volume as it was.
    if (o.AudioVolume >= 0 && o.AudioVolume != 256)
        plan.volume = o.AudioVolume / 256.0;
    return {};
}

// Fits the frame to the whole chroma blocks of the pixel format (H.264 and others take no odd
// sizes in 4:2:0): bars give up the odd pixel where there are bars, otherwise the picture is
// scaled one pixel smaller (or larger, when it is only one block). False: nothing to change.
bool EvenFrame(OutputPlan& plan)
{
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(plan.pixelFormat);
    if (!desc)
        return false;
    // e.g. YUV 4:2:0 has log2 chroma 1 in both directions, so 2x2 blocks, and a 1281x721 frame
    // leaves a rest of 1 in each.
    const int blockW = 1 << desc->log2_chroma_w, blockH = 1 << desc->log2_chroma_h;
    const int restW = plan.frameWidth % blockW, restH = plan.frameHeight % blockH;
    if (restW == 0 && restH == 0)
        return false;
    const auto fit = [&plan](int rest, int block, int& barA, int& barB, int& picture) {
        if (rest == 0)
            return;
        // The right or bottom bar gives up the rest first, then the left or top; a bar loses it
        // only if it is at least rest wide.
        if (barB >= rest) {
            barB -= rest;
        } else if (barA >= rest) {
            barA -= rest;
        } else {
            const int smaller = picture - rest;
            // e.g. width 1281 with block 2 becomes 1280, while a 1-pixel picture becomes 2, as it
            // cannot shrink below one block.
            picture = smaller >= block ? smaller : picture + block - rest;
            plan.scale = true;
        }
    };
    const int oldWidth = plan.width, oldHeight = plan.height;
    fit(restW, blockW, plan.padLeft, plan.padRight, plan.width);
    fit(restH, blockH, plan.padTop, plan.padBottom, plan.height);
    // Frame sizes are rebuilt from the changed parts. The sample aspect is then scaled by the
    // old/new picture ratio; e.g. 1281x720 made 1280x720 gives 1281*720/(720*1280) = 1281/1280.
    plan.frameWidth = plan.width + plan.padLeft + plan.padRight;
    plan.frameHeight = plan.height + plan.padTop + plan.padBottom;
    // The picture keeps its shape on screen.
    if (plan.sampleAspect.num > 0 && plan.sampleAspect.den > 0)
        plan.sampleAspect = av_mul_q(plan.sampleAspect,
                                     AVRational{oldWidth * plan.height, oldHeight * plan.width});
    return true;
}

}  // namespace

int64_t ExpectedLength(const std::vector<const InputFacts*>& inputs, const OutputPlan& plan)
{
    int64_t total = 0;
    // Only a joined output adds up every input; otherwise the first input counts alone.
    const size_t count = plan.join ? inputs.size() : std::min<size_t>(inputs.size(), 1);
    for (size_t i = 0; i < count; ++i) {
        const InputFacts& in = *inputs[i];
        // One unknown duration makes the whole total unknown: the requested length is returned, or
        // 0 if none was given.
        if (in.duration <= 0)
            return plan.length >= 0 ? plan.length : 0;
        // Each input's own start shortens it; e.g. a duration of 60000000 with a start of 10000000
        // gives 50000000.
        const int64_t ss = in.options.TimeStart != kNoTime && in.options.TimeStart > 0 ? in.options.TimeStart : 0;
        total += std::max<int64_t>(0, in.duration - ss);
    }
    // The output's start and length then cut the sum, which never goes below 0.
    total = std::max<int64_t>(0, total - plan.start);
    if (plan.length >= 0)
        total = std::min(total, plan.length);
    return total;
}

std::string BuildPlan(const std::vector<const InputFacts*>& inputs, const std::string& fileName,
                      const TOutputOptions& options, OutputPlan& plan)
{
    if (inputs.empty())
        return "The task has no input";
    plan.fileName = fileName;
    plan.options = options;
    // The kept options carry the actual file name; PlanAudio may later rewrite the rate and
    // channels in them.
    plan.options.FileName = fileName;
    if (fileName.empty())
        return "No output file name given";

    if (!options.FileFormat.empty()) {
        plan.format = av_guess_format(options.FileFormat.c_str(), nullptr, nullptr);
        if (!plan.format)
            return "Unknown output format: " + options.FileFormat;
    } else {
        // With no format named, it is guessed from the file name's extension.
        plan.format = av_guess_format(nullptr, fileName.c_str(), nullptr);
        if (!plan.format)
            return fileName + ": the output format cannot be told from the file name";
    }
    // Formats that write no file of their own, or need a number pattern in the name, cannot
    // produce a single file.
    if (plan.format->flags & (AVFMT_NOFILE | AVFMT_NEEDNUMBER))
        return std::string("The ") + plan.format->name + " format cannot be written into one file";

    ExtValues ext;
    if (std::string e = ParseExtOptions(options.ExtOptions, true, ext, plan.warnings); !e.empty())
        return e;

    // Streams and settings come from the first input alone; within BuildPlan the other inputs only
    // add their warnings.
    const InputFacts& first = *inputs.front();
    plan.join = options.Join;

    const bool videoCodecGiven = !options.VideoCodec.empty();
    const bool audioCodecGiven = !options.AudioCodec.empty();
    // Video is dropped by the disable option or vn, and for cover-picture-only containers unless a
    // video codec is named.
    plan.video = first.video && !options.DisableVideo && ext.vn == 0 &&
                 (videoCodecGiven || !CoverPictureOnly(plan.format));
    // A piece to be joined gets silence where its input has no sound (there is nothing to copy).
    const bool silent = !first.audio && options.FillSound && Lower(options.AudioCodec) != "copy";
    // Audio also needs either a container with an audio default or a named codec.
    plan.audio = (first.audio || silent) && (audioCodecGiven || plan.format->audio_codec != AV_CODEC_ID_NONE);
    if (!plan.video && !plan.audio)
        return "The output " + fileName + " would have neither video nor audio";

    if (plan.video)
        if (std::string e = PlanVideo(first, options, ext, plan); !e.empty())
            return e;
    if (plan.audio)
        if (std::string e = PlanAudio(first, options, plan); !e.empty())
            return e;

    // An unset or negative start counts as 0.
    plan.start = options.TimeStart != kNoTime && options.TimeStart > 0 ? options.TimeStart : 0;
    if (options.TimeLength != kNoTime) {
        // A given length must be positive; otherwise plan.length stays as it was.
        if (options.TimeLength <= 0)
            return "Invalid length: " + std::to_string(options.TimeLength) + " microseconds";
        plan.length = options.TimeLength;
    }

    // The encoders must accept the settings (sizes they cannot code, rates, channels).
    const auto tryOpen = [&plan](CodecContextPtr enc, CodecContextPtr& opened) -> std::string {
        // A failed allocation in MakeVideoEncoder or MakeAudioEncoder arrives here as null.
        if (!enc)
            return "Out of memory";
        const char* name = enc->codec->name;  // a failed open forgets its codec
        const int ret = OpenEncoder(enc.get(), plan);
        if (ret < 0)
            return std::string("The ") + name + " encoder does not take these settings (" + ErrorText(ret) + ")";
        // The context came in by value: after a failure it is destroyed with the lambda's
        // argument, after success it moves into the plan's slot.
        opened = std::move(enc);
        return {};
    };
    if (plan.video && !plan.videoCopy) {
        std::string e = tryOpen(MakeVideoEncoder(plan), plan.openedVideo);
        // The size before EvenFrame, kept for the warning.
        const int oldWidth = plan.frameWidth, oldHeight = plan.frameHeight;
        // One retry only, and only when EvenFrame changed the frame; if that retry fails too, its
        // error is the one returned.
        if (!e.empty() && EvenFrame(plan)) {
            e = tryOpen(MakeVideoEncoder(plan), plan.openedVideo);
            if (e.empty())
                plan.warnings += (plan.warnings.empty() ? "" : "; ") + std::string("The frame size ") +
                                 std::to_string(oldWidth) + "x" + std::to_string(oldHeight) + " became " +
                                 std::to_string(plan.frameWidth) + "x" + std::to_string(plan.frameHeight) +
                                 ", which the " + plan.videoEncoder->name + " encoder takes";
        }
        if (!e.empty())
            return e;
    }
    if (plan.audio && !plan.audioCopy)
        if (std::string e = tryOpen(MakeAudioEncoder(plan), plan.openedAudio); !e.empty())
            return e;

    // Input warnings follow the plan's own, each group joined by "; ".
    for (const InputFacts* in : inputs)
        if (!in->warnings.empty())
            plan.warnings += (plan.warnings.empty() ? "" : "; ") + in->warnings;
    return {};
}

}  // namespace zengine
