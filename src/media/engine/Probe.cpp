/*
 * Opens one media file, picks its best video and audio streams, and answers questions about the
 * container, streams, tracks, chapters and tags straight from the open format context. Pictures
 * are decoded only on demand: the first DecodeNextFrame opens a slice-threaded decoder, then
 * packets are read until a frame at or past any pending seek target comes out and is kept in
 * frame_. CopyFrameTo scales that kept frame to BGR into a bottom-up bitmap and turns it upright
 * by the stream's rotation. Open starts with Close, so one Probe can go through many files; read_
 * records whether the current file was read or sought, which Close hands to CloseInputFile.
 */
#include "media/engine/Probe.h"

#include "media/engine/Common.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

namespace zengine {
namespace {

using namespace std::chrono_literals;

constexpr auto kOpenLimit = 20s;    // opening and probing one file
// Armed on the input's deadline by DecodeNextFrame and Seek, and disarmed before either returns.
constexpr auto kDecodeLimit = 10s;  // producing one picture

// Thresholds are inclusive and powers of 1024: 1024 gives "1024 Byte", 1536 gives "1.50 KB",
// 1048576 gives "1024.00 KB".
std::string SizeText(int64_t bytes)
{
    constexpr double KiB = 1024.0, MiB = KiB * 1024, GiB = MiB * 1024;
    char buf[64];
    if (bytes <= 1024)
        std::snprintf(buf, sizeof buf, "%d Byte", static_cast<int>(bytes));
    else if (bytes <= 1024 * 1024)
        std::snprintf(buf, sizeof buf, "%.2f KB", bytes / KiB);
    else if (bytes <= 1024LL * 1024 * 1024)
        std::snprintf(buf, sizeof buf, "%.2f MB", bytes / MiB);
    else
        std::snprintf(buf, sizeof buf, "%.2f GB", bytes / GiB);
    return buf;
}

// AV_NOPTS_VALUE is passed through unchanged rather than rescaled; 45000 in a 1/90000 time base
// gives 500000 microseconds.
int64_t ToMicroseconds(int64_t ts, AVRational tb)
{
    if (ts == AV_NOPTS_VALUE)
        return AV_NOPTS_VALUE;
    return av_rescale_q(ts, tb, AV_TIME_BASE_Q);
}

class Probe final : public IProbe {
public:
    // The packet and both frames are allocated once and reused across every file this Probe opens.
    Probe() : pkt_(av_packet_alloc()), frame_(av_frame_alloc()), work_(av_frame_alloc()) {}
    ~Probe() override
    {
        // Close runs first, so the decoder and input are released before the packet and frames
        // they may still reference.
        Close();
        av_packet_free(&pkt_);
        av_frame_free(&frame_);
        av_frame_free(&work_);
    }

    // An empty formatName leaves detection to libavformat; an unknown name fails before the file
    // is touched, with the previous file already closed.
    bool Open(const std::string& path, const std::string& formatName) override
    {
        Close();
        error_.clear();
        const AVInputFormat* format = nullptr;
        if (!formatName.empty()) {
            format = av_find_input_format(formatName.c_str());
            if (!format) {
                error_ = "Unknown input format: " + formatName;
                return false;
            }
        }
        // OpenInputFile returns an error text, empty on success; the open and probe are bounded by
        // kOpenLimit.
        error_ = OpenInputFile(input_, path, format, kOpenLimit, nullptr);
        if (!error_.empty())
            return false;
        // Borrowed from input_; it is valid only while input_ stays open and is nulled wherever
        // input_ is closed.
        ic_ = input_->ic;
        // The streams a conversion takes; a cover picture is not the video of a sound file.
        videoIndex_ = BestStream(ic_, AVMEDIA_TYPE_VIDEO);
        audioIndex_ = BestStream(ic_, AVMEDIA_TYPE_AUDIO);
        // Rotation is read only from the chosen video stream; a file without video keeps 0.
        rotation_ = videoIndex_ >= 0 ? StreamRotation(ic_->streams[videoIndex_]) : 0;
        // A file with neither stream is closed at once, so IsOpen stays false and every query
        // returns empty or false.
        if (videoIndex_ < 0 && audioIndex_ < 0) {
            error_ = path + ": no audio or video stream found";
            CloseInputFile(input_, true);
            ic_ = nullptr;
            return false;
        }
        path_ = path;
        struct stat st {};
        // A failed stat leaves the size 0, which InfoText shows as "0 Byte".
        fileSize_ = stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
        return true;
    }

    void Close() override
    {
        dec_.reset();
        // read_ must still hold this file's value here; it is cleared only further down.
        CloseInputFile(input_, !read_);  // a file only looked at may be converted next
        ic_ = nullptr;
        sws_.reset();
        av_frame_unref(frame_);
        av_frame_unref(work_);
        av_packet_unref(pkt_);
        videoIndex_ = audioIndex_ = -1;
        rotation_ = 0;
        // Clearing decoderFailed_ lets the next file try its own decoder again.
        haveFrame_ = atEnd_ = demuxEnd_ = decoderFailed_ = read_ = false;
        seekTarget_ = AV_NOPTS_VALUE;
        path_.clear();
        fileSize_ = 0;
    }

    bool IsOpen() const override { return ic_ != nullptr; }
    std::string LastError() const override { return error_; }

    std::string InfoText() const override
    {
        // With no file open the text is empty, not a header of blanks.
        if (!ic_)
            return {};
        // Lines end in CR LF; the bit rate is divided down to whole kb/s, so 128000 shows as "128
        // kb/s".
        std::string text;
        const auto line = [&text](const std::string& s) { text += s + "\r\n"; };
        line("File Name: " + path_);
        line(std::string("Format Name: ") + ic_->iformat->name);
        line(std::string("Format Long Name: ") +
             (ic_->iformat->long_name ? ic_->iformat->long_name : ic_->iformat->name));
        line("File Size: " + SizeText(fileSize_));
        line("Duration: " + (ic_->duration > 0 ? FormatTime(ic_->duration) : std::string("N/A")));
        line("Bit Rate: " + (ic_->bit_rate > 0 ? std::to_string(ic_->bit_rate / 1000) + " kb/s"
                                               : std::string("N/A")));
        // One codec context, with no codec, is reused to describe every stream; if it cannot be
        // allocated only the file lines are returned.
        const CodecContextPtr ctx(avcodec_alloc_context3(nullptr));
        for (unsigned i = 0; ctx && i < ic_->nb_streams; ++i) {
            const AVStream* st = ic_->streams[i];
            if (avcodec_parameters_to_context(ctx.get(), st->codecpar) < 0)
                continue;
            ctx->codec_tag = 0;  // the codec's name, without the container's FourCC
            char desc[512] = {};
            avcodec_string(desc, sizeof desc, ctx.get(), 0);
            std::string s = "Stream #" + std::to_string(i) + ": " + desc;
            // A picture attached to the file (the cover of a song) is no video stream.
            if (st->disposition & AV_DISPOSITION_ATTACHED_PIC)
                if (const size_t at = s.find("Video: "); at != std::string::npos)
                    s.replace(at, 7, "Cover picture: ");
            if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
                // The cast is needed because av_guess_frame_rate takes a non-const stream; %.4g
                // turns 30000/1001 into "29.97".
                const AVRational fr = av_guess_frame_rate(ic_, const_cast<AVStream*>(st), nullptr);
                if (fr.num > 0 && fr.den > 0) {
                    char fps[32];
                    std::snprintf(fps, sizeof fps, ", %.4g fps", av_q2d(fr));
                    s += fps;
                }
            }
            line(s);
        }
        return text;
    }

    bool FileInfo(TFileStreamInfo& info) const override
    {
        if (!ic_)
            return false;
        info.FileName = path_;
        info.FormatName = ic_->iformat->name;
        info.FormatLongName = ic_->iformat->long_name ? ic_->iformat->long_name : ic_->iformat->name;
        info.FileSize = fileSize_;
        // Unknown values become 0 for duration and start time and -1 for bit rate.
        info.Duration = ic_->duration > 0 ? ic_->duration : 0;
        info.StartTime = ic_->start_time != AV_NOPTS_VALUE ? ic_->start_time : 0;
        info.BitRate = ic_->bit_rate > 0 ? ic_->bit_rate : -1;
        info.StreamCount = static_cast<int32_t>(ic_->nb_streams);
        return true;
    }

    bool VideoInfo(TVideoStreamInfo& info) const override
    {
        if (!ic_ || videoIndex_ < 0)
            return false;
        AVStream* st = ic_->streams[videoIndex_];
        const AVCodecParameters* par = st->codecpar;
        info.StreamIndex = videoIndex_;
        info.CodecName = avcodec_get_name(par->codec_id);
        // As the picture is shown: turned upright.
        const bool sideways = rotation_ == 90 || rotation_ == 270;
        info.Width = sideways ? par->height : par->width;
        info.Height = sideways ? par->width : par->height;
        const AVRational fr = av_guess_frame_rate(ic_, st, nullptr);
        // Both parts are reported as 0 when the guessed rate has no positive denominator.
        info.FrameRateNum = fr.den > 0 ? fr.num : 0;
        info.FrameRateDen = fr.den > 0 ? fr.den : 0;
        const bool average = st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0;
        info.AverageRateNum = average ? st->avg_frame_rate.num : 0;
        info.AverageRateDen = average ? st->avg_frame_rate.den : 0;
        info.SampleAspectNum = sideways ? par->sample_aspect_ratio.den : par->sample_aspect_ratio.num;
        info.SampleAspectDen = sideways ? par->sample_aspect_ratio.num : par->sample_aspect_ratio.den;
        info.BitRate = par->bit_rate > 0 ? par->bit_rate : -1;
        // Stream duration is converted from the stream's time base to microseconds, 0 when
        // unknown.
        info.Duration = st->duration > 0 ? ToMicroseconds(st->duration, st->time_base) : 0;
        const char* pf = av_get_pix_fmt_name(static_cast<AVPixelFormat>(par->format));
        // An unknown pixel format gives an empty name rather than a null.
        info.PixelFormat = pf ? pf : "";
        return true;
    }

    bool AudioInfo(TAudioStreamInfo& info) const override
    {
        if (!ic_ || audioIndex_ < 0)
            return false;
        const AVStream* st = ic_->streams[audioIndex_];
        const AVCodecParameters* par = st->codecpar;
        info.StreamIndex = audioIndex_;
        info.CodecName = avcodec_get_name(par->codec_id);
        // Unknown bit rate, sample rate or channel count is reported as -1.
        info.BitRate = par->bit_rate > 0 ? par->bit_rate : -1;
        info.SampleRate = par->sample_rate > 0 ? par->sample_rate : -1;
        info.Channels = par->ch_layout.nb_channels > 0 ? par->ch_layout.nb_channels : -1;
        info.Duration = st->duration > 0 ? ToMicroseconds(st->duration, st->time_base) : 0;
        const char* sf = av_get_sample_fmt_name(static_cast<AVSampleFormat>(par->format));
        info.SampleFormat = sf ? sf : "";
        return true;
    }

    // Tracks and chapters are appended to info, so anything it already held stays; video and data
    // streams are skipped.
    bool TracksInfo(TTracksInfo& info) const override
    {
        if (!ic_)
            return false;
        const auto tag = [](const AVDictionary* dict, const char* key) {
            const AVDictionaryEntry* e = av_dict_get(dict, key, nullptr, 0);
            return std::string(e && e->value ? e->value : "");
        };
        for (unsigned i = 0; i < ic_->nb_streams; ++i) {
            const AVStream* st = ic_->streams[i];
            TTrackInfo track;
            switch (st->codecpar->codec_type) {
            case AVMEDIA_TYPE_AUDIO: track.Kind = TTrackKind::Audio; break;
            case AVMEDIA_TYPE_SUBTITLE: track.Kind = TTrackKind::Subtitle; break;
            case AVMEDIA_TYPE_ATTACHMENT: track.Kind = TTrackKind::Attachment; break;
            default: continue;
            }
            track.StreamIndex = static_cast<int32_t>(i);
            track.CodecName = avcodec_get_name(st->codecpar->codec_id);
            track.Language = tag(st->metadata, "language");
            track.Title = tag(st->metadata, "title");
            // An attachment without a title is named by its file name tag.
            if (track.Kind == TTrackKind::Attachment && track.Title.empty())
                track.Title = tag(st->metadata, "filename");
            track.Default = (st->disposition & AV_DISPOSITION_DEFAULT) != 0;
            track.Forced = (st->disposition & AV_DISPOSITION_FORCED) != 0;
            info.Tracks.push_back(std::move(track));
        }
        for (unsigned i = 0; i < ic_->nb_chapters; ++i) {
            const AVChapter* ch = ic_->chapters[i];
            // Chapter bounds are rescaled from each chapter's own time base to microseconds.
            info.Chapters.push_back({av_rescale_q(ch->start, ch->time_base, AV_TIME_BASE_Q),
                                     av_rescale_q(ch->end, ch->time_base, AV_TIME_BASE_Q),
                                     tag(ch->metadata, "title")});
        }
        info.Title = tag(ic_->metadata, "title");
        info.Artist = tag(ic_->metadata, "artist");
        info.Date = tag(ic_->metadata, "date");
        info.Comment = tag(ic_->metadata, "comment");
        return true;
    }

    // Attached cover pictures are not counted as streams.
    int AudioStreamCount() const override { return CountStreams(AVMEDIA_TYPE_AUDIO); }
    int VideoStreamCount() const override { return CountStreams(AVMEDIA_TYPE_VIDEO); }

    bool DecodeNextFrame() override
    {
        // Once the end is reached only Seek or a new Open clears atEnd_; a decoder that failed to
        // open keeps failing until Close.
        if (!ic_ || videoIndex_ < 0 || atEnd_ || !OpenDecoder())
            return false;
        read_ = true;
        const AVStream* st = ic_->streams[videoIndex_];
        // One deadline covers the whole call, however many packets are read before a picture comes
        // out.
        input_->deadline.arm(kDecodeLimit);
        for (;;) {
            // The decoder is asked for a frame before any packet is read, so frames it already
            // holds are given out first.
            int ret = avcodec_receive_frame(dec_.get(), work_);
            if (ret == 0) {
                // Frames decoded into work_ but ending before the seek target are dropped; frame_
                // keeps the last kept picture.
                if (BeforeSeekTarget(work_, st)) {
                    av_frame_unref(work_);
                    continue;
                }
                av_frame_unref(frame_);
                av_frame_move_ref(frame_, work_);
                haveFrame_ = true;
                seekTarget_ = AV_NOPTS_VALUE;
                input_->deadline.disarm();
                return true;
            }
            // EAGAIN after the demuxer has ended would loop forever, so it ends the stream like
            // EOF; only other errors leave a message.
            if (ret != AVERROR(EAGAIN) || demuxEnd_) {
                // The end of the stream, or a decoder that cannot go on.
                if (ret != AVERROR_EOF && ret != AVERROR(EAGAIN))
                    error_ = path_ + ": " + ErrorText(ret);
                atEnd_ = true;
                input_->deadline.disarm();
                return false;
            }
            ret = av_read_frame(ic_, pkt_);
            if (ret < 0) {
                if (ret != AVERROR_EOF)
                    error_ = path_ + ": " + (input_->deadline.expired() ? std::string("reading took too long")
                                                                 : ErrorText(ret));
                demuxEnd_ = true;
                avcodec_send_packet(dec_.get(), nullptr);  // drain the pictures still inside
                continue;
            }
            if (pkt_->stream_index == videoIndex_)
                avcodec_send_packet(dec_.get(), pkt_);  // a damaged packet is skipped, as players do
            av_packet_unref(pkt_);
        }
    }

    // True also when no file, no video stream or no decoder is available, so callers can stop
    // asking for frames.
    bool AtEnd() const override { return !ic_ || videoIndex_ < 0 || atEnd_ || decoderFailed_; }

    bool Seek(int64_t positionUs) override
    {
        if (!ic_)
            return false;
        read_ = true;
        if (positionUs < 0)
            positionUs = 0;
        // The position is relative to the file's start: with a start time of 1.4 s, a request for
        // 5 s seeks to 6400000 microseconds.
        int64_t ts = positionUs;
        if (ic_->start_time != AV_NOPTS_VALUE)
            ts += ic_->start_time;
        input_->deadline.arm(kDecodeLimit);
        // Stream -1 takes AV_TIME_BASE units; the backward flag lands on a point at or before the
        // target, and later frames are skipped up to it.
        int ret = av_seek_frame(ic_, -1, ts, AVSEEK_FLAG_BACKWARD);
        if (ret < 0 && positionUs == 0) {
            // Some streams cannot seek; reading them again from the start does the same.
            const std::string path = path_;
            input_->deadline.disarm();
            if (!Open(path, {}))
                return false;
            ret = 0;
        }
        input_->deadline.disarm();
        // A failed seek to a nonzero position leaves the end flags and any previous frame as they
        // were.
        if (ret < 0) {
            error_ = path_ + ": " + ErrorText(ret);
            return false;
        }
        if (dec_.get())
            avcodec_flush_buffers(dec_.get());
        atEnd_ = demuxEnd_ = false;
        if (videoIndex_ >= 0)
            seekTarget_ = av_rescale_q(ts, AV_TIME_BASE_Q, ic_->streams[videoIndex_]->time_base);
        return true;
    }

    bool CopyFrameTo(TFastDIB& bitmap) override
    {
        if (!haveFrame_ || frame_->width <= 0 || frame_->height <= 0)
            return false;
        const bool sideways = rotation_ == 90 || rotation_ == 270;
        // A bitmap without a usable size or with another pixel depth is resized to the upright
        // frame at 3 bytes per pixel; otherwise its own size is kept and the frame is scaled to
        // fit it.
        if (bitmap.Width <= 0 || bitmap.Height <= 0 ||
            (bitmap.BytesPerPixel != 3 && bitmap.BytesPerPixel != 4))
            bitmap.SetSize(sideways ? frame_->height : frame_->width, sideways ? frame_->width : frame_->height, 3);
        else if (bitmap.Bits.size() < static_cast<size_t>(bitmap.RowBytes()) * bitmap.Height)
            bitmap.SetSize(bitmap.Width, bitmap.Height, bitmap.BytesPerPixel);
        // A turned picture is scaled as stored, then turned into the bitmap.
        TFastDIB& target = rotation_ ? stored_ : bitmap;
        // stored_ takes the stored orientation: a 1080x1920 bitmap for a 90-degree stream gives a
        // 1920x1080 stored_.
        if (rotation_)
            stored_.SetSize(sideways ? bitmap.Height : bitmap.Width, sideways ? bitmap.Width : bitmap.Height,
                            bitmap.BytesPerPixel);
        const AVPixelFormat dstFormat = target.BytesPerPixel == 4 ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24;
        // The scaler is renewed with the current frame and target sizes and formats on each call,
        // as joined or resized frames may differ.
        RenewScaler(sws_, frame_->width, frame_->height, static_cast<AVPixelFormat>(frame_->format), target.Width,
                    target.Height, dstFormat, SWS_BICUBIC);
        if (!sws_) {
            error_ = path_ + ": the picture cannot be converted";
            return false;
        }
        // Bottom row first: start at the last stored row (the top of the picture) and step back.
        uint8_t* dst[4] = {target.Row(target.Height - 1), nullptr, nullptr, nullptr};
        // The negative stride walks upward from the last stored row, so the scaler's top row lands
        // where a bottom-up bitmap shows its top.
        int dstStride[4] = {-target.RowBytes(), 0, 0, 0};
        sws_scale(sws_.get(), frame_->data, frame_->linesize, 0, frame_->height, dst, dstStride);
        if (rotation_)
            Turn(stored_, bitmap, rotation_);
        return true;
    }

    int64_t FramePosition() const override
    {
        if (!haveFrame_ || !ic_ || videoIndex_ < 0)
            return -1;
        // A frame at 576000 in 1/90000 is 6400000 microseconds, less a 1400000 start time gives
        // 5000000; earlier times clamp to 0 and no timestamp gives -1.
        const int64_t pts = frame_->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE)
            return -1;
        int64_t us = ToMicroseconds(pts, ic_->streams[videoIndex_]->time_base);
        if (ic_->start_time != AV_NOPTS_VALUE)
            us -= ic_->start_time;
        return us < 0 ? 0 : us;
    }

private:
    int CountStreams(AVMediaType type) const
    {
        int n = 0;
        // Counts streams of the type, leaving out attached cover pictures.
        for (unsigned i = 0; ic_ && i < ic_->nb_streams; ++i)
            n += ic_->streams[i]->codecpar->codec_type == type &&
                 !(ic_->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC);
        return n;
    }

    // `to` = `from` turned clockwise by `degrees` (90, 180, 270); sizes already fit.
    static void Turn(const TFastDIB& from, TFastDIB& to, int degrees)
    {
        const int bpp = to.BytesPerPixel;
        // The loop walks destination pixels in top-down coordinates and looks up which source
        // pixel lands there.
        const int w = to.Width, h = to.Height;  // upright
        for (int y = 0; y < h; ++y) {
            uint8_t* row = to.Row(h - 1 - y);  // y counts from the top
            for (int x = 0; x < w; ++x) {
                int sx, sy;  // in `from`, from its top
                if (degrees == 90) {
                    // Clockwise quarter turn: the destination's top-left, x 0 and y 0, takes the
                    // source's bottom-left, sx 0 and sy from.Height - 1.
                    sx = y;
                    sy = from.Height - 1 - x;
                } else if (degrees == 270) {
                    sx = from.Width - 1 - y;
                    sy = x;
                } else {
                    // Any value other than 90 or 270 is handled as a half turn.
                    sx = from.Width - 1 - x;
                    sy = from.Height - 1 - y;
                }
                // Source rows are stored bottom-up too, so the top-down sy is flipped back into a
                // stored row index.
                std::copy_n(from.Pixel(sx, from.Height - 1 - sy), bpp, row + static_cast<size_t>(x) * bpp);
            }
        }
    }

    bool OpenDecoder()
    {
        // The decoder is opened once per file and kept until Close or a reopen.
        if (dec_.get())
            return true;
        if (decoderFailed_)
            return false;
        const AVCodecParameters* par = ic_->streams[videoIndex_]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        dec_.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
        // A stream without a decoder falls through to the same failure path with
        // AVERROR_DECODER_NOT_FOUND.
        int ret = dec_ ? avcodec_parameters_to_context(dec_.get(), par) : AVERROR_DECODER_NOT_FOUND;
        if (ret >= 0) {
            // Slice threads only: a picture comes out for every packet, without frame delay.
            dec_->thread_count = 0;
            dec_->thread_type = FF_THREAD_SLICE;
            // The packet time base lets the decoder give best-effort timestamps in the stream's
            // own time base.
            dec_->pkt_timebase = ic_->streams[videoIndex_]->time_base;
            ret = avcodec_open2(dec_.get(), codec, nullptr);
        }
        if (ret < 0) {
            error_ = path_ + ": the video cannot be decoded (" + ErrorText(ret) + ")";
            dec_.reset();
            // The failure is remembered so later calls return false without trying again.
            decoderFailed_ = true;
            return false;
        }
        return true;
    }

    // After a seek, pictures that end before the target are skipped.
    bool BeforeSeekTarget(const AVFrame* f, const AVStream* st) const
    {
        // Frames without a pending target or without a timestamp are always kept.
        if (seekTarget_ == AV_NOPTS_VALUE || f->best_effort_timestamp == AV_NOPTS_VALUE)
            return false;
        int64_t duration = f->pkt_duration;
        if (duration <= 0) {
            // Without a packet duration one frame's length comes from the stream rate: at 25 fps
            // and 1/90000 that is 3600, so with a target of 576000 a frame at 572400 is skipped
            // and one at 576000 is kept; without any rate the length is 0.
            const AVRational fr = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
            duration = fr.num > 0 ? av_rescale_q(1, av_inv_q(fr), st->time_base) : 0;
        }
        return f->best_effort_timestamp + duration <= seekTarget_;
    }

    InputPtr input_;
    AVFormatContext* ic_ = nullptr;  // input_'s, while it is open
    // Null until the first decode opens it.
    CodecContextPtr dec_;
    ScalerPtr sws_;
    AVPacket* pkt_;
    AVFrame* frame_;  // the last decoded picture
    // Receives each decoded frame; only a kept frame is moved into frame_, so a skipped frame
    // never replaces the last picture.
    AVFrame* work_;
    std::string path_, error_;
    int64_t fileSize_ = 0;
    int videoIndex_ = -1, audioIndex_ = -1;
    int rotation_ = 0;  // clockwise, of the video's pictures
    // Reused across calls; resized on every rotated copy.
    TFastDIB stored_;   // a turned picture before its turn
    // demuxEnd_ means the decoder has been sent the drain packet; haveFrame_ means frame_ holds a
    // picture that CopyFrameTo and FramePosition may use.
    bool haveFrame_ = false, atEnd_ = false, demuxEnd_ = false, decoderFailed_ = false;
    // A pending seek target in the video stream's time base, cleared by the first frame kept after
    // it.
    int64_t seekTarget_ = AV_NOPTS_VALUE;
    bool read_ = false;  // packets were read or the file sought since it was opened
};

}  // namespace

// Each call makes an independent Probe with nothing open.
std::unique_ptr<IProbe> MakeProbe() { return std::make_unique<Probe>(); }

}  // namespace zengine
