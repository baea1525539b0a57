#include "media/engine/Transcode.h"

#include "media/engine/Common.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libavutil/samplefmt.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace zengine {
namespace {

constexpr AVRational kMicro{1, AV_TIME_BASE};
constexpr int64_t kReportInterval = 500000;  // microseconds between progress events
// A time stamp further than this from where its stream was (damaged files, cut and pasted
// broadcasts, sparse recordings) is a discontinuity: the stream goes on where it was, rather
// than filling the gap with copies of one picture or with silence.
constexpr int64_t kJumpLimit = 10 * int64_t{AV_TIME_BASE};
// Frames the filters still give after a stop, at most.
constexpr int kFramesAfterStop = 25;

// A failure that ends the task.
struct TaskError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void Check(int ret, const std::string& what)
{
    if (ret < 0)
        throw TaskError(what + ": " + ErrorText(ret));
}

struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
PacketPtr NewPacket()
{
    PacketPtr p(av_packet_alloc());
    if (!p)
        throw TaskError("Out of memory");
    return p;
}
FramePtr NewFrame()
{
    FramePtr f(av_frame_alloc());
    if (!f)
        throw TaskError("Out of memory");
    return f;
}

std::string Seconds(int64_t us)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", us / 1e6);
    return buf;
}

// One filter graph: a source, a chain given as text, a sink.
struct Graph {
    FilterGraphPtr graph;
    AVFilterContext* src = nullptr;
    AVFilterContext* sink = nullptr;
    // What the source was configured for; a frame that differs needs a new graph.
    int width = 0, height = 0, format = -1, rotation = 0;
    AVRational sar{0, 1};
    int sampleRate = 0;
    AVChannelLayout layout{};
    bool eof = false;  // the sink said the stream is over (trim reached its end)
    int64_t endPts = AV_NOPTS_VALUE;  // end of the last frame given, in the source's time base

    ~Graph() { reset(); }
    void reset()
    {
        graph.reset();
        src = sink = nullptr;
        av_channel_layout_uninit(&layout);
        format = -1;
        eof = false;
        endPts = AV_NOPTS_VALUE;
    }
    bool active() const { return graph != nullptr; }

    void build(const char* srcName, const std::string& srcArgs, const char* sinkName,
               const std::string& chain, const std::function<void(AVFilterContext*)>& configureSink)
    {
        graph.reset(avfilter_graph_alloc());
        if (!graph)
            throw TaskError("Out of memory");
        // The command line scales with bicubic filtering; so do we, for the same pictures.
        graph->scale_sws_opts = av_strdup("flags=bicubic");
        Check(avfilter_graph_create_filter(&src, avfilter_get_by_name(srcName), "in", srcArgs.c_str(), nullptr, graph.get()),
              "Filter source");
        sink = avfilter_graph_alloc_filter(graph.get(), avfilter_get_by_name(sinkName), "out");
        if (!sink)
            throw TaskError("Out of memory");
        configureSink(sink);
        Check(avfilter_init_str(sink, nullptr), "Filter sink");
        AVFilterInOut* outputs = avfilter_inout_alloc();
        AVFilterInOut* inputs = avfilter_inout_alloc();
        outputs->name = av_strdup("in");
        outputs->filter_ctx = src;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = sink;
        int ret = avfilter_graph_parse_ptr(graph.get(), chain.c_str(), &inputs, &outputs, nullptr);
        avfilter_inout_free(&inputs);
        avfilter_inout_free(&outputs);
        Check(ret, "Filters " + chain);
        Check(avfilter_graph_config(graph.get(), nullptr), "Filters " + chain);
    }
};

// One stream of the output.
struct OutStream {
    AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
    bool copy = false;
    AVStream* st = nullptr;
    CodecContextPtr enc;
    Graph graph;
    std::atomic<int64_t> written{0};  // end of what was written, microseconds of output time
    std::atomic<int64_t> frames{0};   // frames (video) or samples (audio) given to the encoder
    int64_t lastDts = AV_NOPTS_VALUE;  // of the last packet written, to keep them rising
    int64_t soundEnd = AV_NOPTS_VALUE;  // copied sound of joined inputs: where the next packet goes
    std::atomic<bool> done{false};    // the output's length is reached
    int64_t picturesEnd = 0;          // where the pictures of the last filter graph ended, microseconds
    int64_t soundGiven = 0;           // end of the sound given to the filters, microseconds
};

// The current input.
struct InStream {
    int index = -1;
    AVStream* st = nullptr;
    CodecContextPtr dec;
    OutStream* out = nullptr;
    int64_t nextTs = AV_NOPTS_VALUE;  // guess for frames without time stamps (stream time base)
    bool started = false;             // stream copy: the first key frame has passed
    int64_t shift = 0;                // microseconds added after discontinuities
    int64_t expected = AV_NOPTS_VALUE;  // output time the next frame should start at
    int64_t decoded = 0, damaged = 0;   // frames decoded, packets and frames the decoder refused
};

// What the reading half of a task hands to the writing half: a decoded frame with its time on
// the output's time line (pts, pkt_duration in microseconds for pictures, samples for sound),
// or a packet to copy.
struct Item {
    OutStream* out = nullptr;
    FramePtr frame;
    PacketPtr packet;
    AVRational rate{0, 1};  // pictures: the decoder's frame rate, for the filters
    int rotation = 0;       // pictures: clockwise turn that shows them upright
};

// A task runs on two threads: the conversion thread reads, decodes and runs the frame hook;
// a second one filters, encodes and writes, fed through a short queue in the same order. Both
// halves then work at once (the hook's pictures are painted while earlier ones are encoded),
// where the command line does one after the other. The queue holds few pictures, so memory
// stays close to that of one thread. Without pictures to encode everything stays on one thread.
constexpr size_t kQueueItems = 8;
constexpr int kQueuePictures = 2;

class Transcoder {
public:
    Transcoder(const std::vector<const InputFacts*>& inputs, const OutputPlan& plan, RunControl& control)
        : inputs_(inputs), plan_(plan), ctl_(control)
    {
    }

    ~Transcoder()
    {
        abortStage();
        closeInput();
        video_.reset();
        audio_.reset();
        if (oc_) {
            if (!(oc_->oformat->flags & AVFMT_NOFILE))
                avio_closep(&oc_->pb);
            avformat_free_context(oc_);
        }
        if (!partName_.empty())
            unlink(partName_.c_str());  // never completed: nothing of it is kept
    }

    RunResult run()
    {
        RunResult result;
        try {
            openOutput();
            // Sound alone or copied pictures are light work: handing them over would cost more
            // than it saves.
            if (video_ && !video_->copy)
                stage_ = std::thread([this] { stageLoop(); });
            const size_t count = plan_.join ? inputs_.size() : 1;
            for (size_t i = 0; i < count && !stopRequested() && !allDone() && !stageFailed_; ++i) {
                fileIndex_ = static_cast<int>(i);
                convertInput(*inputs_[i]);
            }
            finishStage();
            finishOutput();
            result.stopped = stopRequested() && !allDone() && !readToEnd_;
            result.finished = !result.stopped;
            if (result.finished && (video_ ? video_->frames.load() : 0) + (audio_ ? audio_->frames.load() : 0) == 0 &&
                !(video_ && video_->copy) && !(audio_ && audio_->copy))
                throw TaskError("Nothing could be decoded from " + inputs_.front()->fileName);
            // Only a task that succeeded shows its output under the output's name; a stopped or
            // failed one's part goes with the task (see the destructor).
            if (result.finished)
                publishOutput();
            report(true);
        } catch (const TaskError& e) {
            abortStage();
            result = RunResult();
            result.error = e.what();
        } catch (const std::exception& e) {
            abortStage();
            result = RunResult();
            result.error = std::string("Conversion failed: ") + e.what();
        }
        return result;
    }

private:
    // ---- the writing half ------------------------------------------------------------------

    // Waits for room in the queue and appends the item; after a failure of the writing half
    // items are dropped (the reading half stops at its next check).
    void send(Item item)
    {
        if (!stage_.joinable()) {
            consume(item);
            return;
        }
        const bool picture = item.frame && item.out->type == AVMEDIA_TYPE_VIDEO;
        {
            std::unique_lock lock(stageMutex_);
            stageCv_.wait(lock, [&] {
                return stageFailed_ || (stageQueue_.size() < kQueueItems && (!picture || stagePictures_ < kQueuePictures));
            });
            if (stageFailed_)
                return;
            stagePictures_ += picture;
            stageQueue_.push_back(std::move(item));
        }
        stageCv_.notify_all();
    }

    void stageLoop()
    {
        for (;;) {
            Item item;
            {
                std::unique_lock lock(stageMutex_);
                stageCv_.wait(lock, [&] { return !stageQueue_.empty() || stageEnd_; });
                if (stageQueue_.empty())
                    return;
                item = std::move(stageQueue_.front());
                stageQueue_.pop_front();
                stagePictures_ -= item.frame && item.out->type == AVMEDIA_TYPE_VIDEO;
            }
            stageCv_.notify_all();
            if (stageFailed_)
                continue;  // what is still queued after a failure is dropped
            std::string error;
            try {
                consume(item);
            } catch (const TaskError& e) {
                error = e.what();
            } catch (const std::exception& e) {
                error = std::string("Conversion failed: ") + e.what();
            }
            if (!error.empty()) {
                {
                    std::lock_guard lock(stageMutex_);
                    stageError_ = error;
                    stageFailed_ = true;
                }
                stageCv_.notify_all();
            }
        }
    }

    // Lets the writing half finish what is queued and end; its failure becomes the task's.
    void finishStage()
    {
        {
            std::lock_guard lock(stageMutex_);
            stageEnd_ = true;
        }
        stageCv_.notify_all();
        if (stage_.joinable())
            stage_.join();
        if (stageFailed_)
            throw TaskError(stageError_);
    }

    // Ends the writing half at once, dropping what is queued.
    void abortStage()
    {
        {
            std::lock_guard lock(stageMutex_);
            stageEnd_ = true;
            stageFailed_ = true;
        }
        stageCv_.notify_all();
        if (stage_.joinable())
            stage_.join();
        stageQueue_.clear();
    }

    void consume(Item& item)
    {
        OutStream& out = *item.out;
        if (item.packet) {
            mux(out, item.packet.get());
            return;
        }
        AVFrame* f = item.frame.get();
        if (out.type == AVMEDIA_TYPE_AUDIO) {
            consumeSound(out, f);
            return;
        }
        Graph& g = out.graph;
        // A picture said to last longer than kJumpLimit (a damaged header may make each picture
        // last minutes) is written once, not repeated for all that time: up to the next picture
        // the time stays a gap in the time stamps, where players hold the picture, and new
        // filters start at the next picture. (Jumps beyond what a picture says it lasts were
        // taken out when it was read.)
        const bool gap = g.active() && g.endPts != AV_NOPTS_VALUE && f->pts - g.endPts > kJumpLimit;
        if (g.active() && (gap || g.width != f->width || g.height != f->height || g.format != f->format ||
                           g.rotation != item.rotation || av_cmp_q(g.sar, f->sample_aspect_ratio) != 0))
            drainGraph(out, true);  // a gap, or a picture of another shape (joined inputs, a size change): new filters
        if (gap)
            out.picturesEnd = f->pts;
        if (!g.active())
            buildVideoGraph(out, f, item.rate, item.rotation);
        if (g.eof)
            return;
        const int64_t oneFrame = plan_.frameRate.num > 0 ? av_rescale_q(1, av_inv_q(plan_.frameRate), kMicro) : 1;
        g.endPts = f->pts + (f->pkt_duration > kJumpLimit ? oneFrame : f->pkt_duration);
        Check(av_buffersrc_add_frame_flags(g.src, f, 0), "Filters");  // the filters take the frame
        drainGraph(out, false);
    }

    // Sound goes to the filters in pieces that come out at most a second long each: a source
    // that claims a tiny rate (a damaged header may say 1 Hz) would otherwise have each of its
    // frames resampled into hours of sound held at once. Progress, pauses and stops are taken
    // between the pieces.
    void consumeSound(OutStream& out, AVFrame* f)
    {
        Graph& g = out.graph;
        if (g.active() && (g.sampleRate != f->sample_rate || g.format != f->format ||
                           av_channel_layout_compare(&g.layout, &f->ch_layout) != 0))
            drainGraph(out, true);
        if (!g.active())
            buildAudioGraph(out, f);
        const int slice = ResampleSlice(f->sample_rate, plan_.sampleRate, plan_.sampleRate, f->nb_samples);
        if (slice >= f->nb_samples) {
            feedSound(out, f);
            return;
        }
        const auto format = static_cast<AVSampleFormat>(f->format);
        const int channels = f->ch_layout.nb_channels;
        FramePtr piece = NewFrame();
        for (int done = 0; done < f->nb_samples && !g.eof && !stopRequested() && !stageFailed_; done += slice) {
            piece->format = f->format;
            piece->sample_rate = f->sample_rate;
            piece->nb_samples = std::min(slice, f->nb_samples - done);
            piece->pts = f->pts + done;
            Check(av_channel_layout_copy(&piece->ch_layout, &f->ch_layout), "Filters");
            Check(av_frame_get_buffer(piece.get(), 0), "Filters");
            av_samples_copy(piece->extended_data, f->extended_data, 0, done, piece->nb_samples, channels, format);
            feedSound(out, piece.get());
            av_frame_unref(piece.get());
            // The reading half waits meanwhile, unless this is its thread.
            if (std::this_thread::get_id() == reader_) {
                report(false);
                if (ctl_.waitWhilePaused)
                    ctl_.waitWhilePaused();
            }
        }
    }

    void feedSound(OutStream& out, AVFrame* f)
    {
        Graph& g = out.graph;
        if (g.eof)
            return;
        g.endPts = f->pts + f->nb_samples;
        out.soundGiven = std::max(out.soundGiven, av_rescale(g.endPts, AV_TIME_BASE, f->sample_rate));
        Check(av_buffersrc_add_frame_flags(g.src, f, 0), "Filters");  // the filters take the frame
        drainGraph(out, false);
    }

    bool stopRequested() const { return ctl_.stop && ctl_.stop->load(); }
    bool allDone() const { return (!video_ || video_->done) && (!audio_ || audio_->done); }

    // ---- output ------------------------------------------------------------------------

    void openOutput()
    {
        Check(avformat_alloc_output_context2(&oc_, plan_.format, nullptr, plan_.fileName.c_str()),
              plan_.fileName);
        const InputFacts& first = *inputs_.front();
        if (plan_.video) {
            video_ = std::make_unique<OutStream>();
            video_->type = AVMEDIA_TYPE_VIDEO;
            video_->copy = plan_.videoCopy;
            addStream(*video_, first.video.get(), first.videoTimeBase, first.videoRate);
        }
        if (plan_.audio) {
            audio_ = std::make_unique<OutStream>();
            audio_->type = AVMEDIA_TYPE_AUDIO;
            audio_->copy = plan_.audioCopy;
            addStream(*audio_, first.audio.get(), first.audioTimeBase, AVRational{0, 1});
        }
        // Written under a hidden name beside the output; it takes the output's name (reserved by
        // an empty file until then) once the trailer is written.
        partName_ = PartialOutputName(plan_.fileName);
        const int fd = open(partName_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            const int err = errno;
            partName_.clear();
            throw TaskError(plan_.fileName + ": " + std::strerror(err));
        }
        close(fd);
        const std::string url = "file:" + partName_;
        Check(avio_open2(&oc_->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, nullptr), plan_.fileName);
    }

    void addStream(OutStream& out, const AVCodecParameters* in, AVRational inTimeBase, AVRational rate)
    {
        out.st = avformat_new_stream(oc_, nullptr);
        if (!out.st)
            throw TaskError("Out of memory");
        if (out.copy) {
            Check(avcodec_parameters_copy(out.st->codecpar, in), "Stream copy");
            // The input's tag only where this muxer takes it for this codec.
            out.st->codecpar->codec_tag = 0;
            unsigned tag = 0;
            const AVCodecTag* const* tags = oc_->oformat->codec_tag;
            if (!tags || av_codec_get_id(tags, in->codec_tag) == in->codec_id ||
                !av_codec_get_tag2(tags, in->codec_id, &tag))
                out.st->codecpar->codec_tag = in->codec_tag;
            out.st->time_base = inTimeBase;
            if (out.type == AVMEDIA_TYPE_VIDEO) {
                out.st->avg_frame_rate = rate;
                out.st->r_frame_rate = rate;
                out.st->sample_aspect_ratio = in->sample_aspect_ratio;
            }
            return;
        }
        CodecContextPtr& opened = out.type == AVMEDIA_TYPE_VIDEO ? ctl_.videoEncoder : ctl_.audioEncoder;
        if (opened) {
            out.enc = std::move(opened);
        } else {
            out.enc = out.type == AVMEDIA_TYPE_VIDEO ? MakeVideoEncoder(plan_) : MakeAudioEncoder(plan_);
            if (!out.enc)
                throw TaskError("Out of memory");
            Check(OpenEncoder(out.enc.get(), plan_), std::string("Encoder ") + out.enc->codec->name);
        }
        Check(avcodec_parameters_from_context(out.st->codecpar, out.enc.get()), "Encoder parameters");
        out.st->time_base = out.enc->time_base;
        if (out.type == AVMEDIA_TYPE_VIDEO) {
            out.st->avg_frame_rate = plan_.frameRate;
            out.st->r_frame_rate = plan_.frameRate;
            out.st->sample_aspect_ratio = plan_.sampleAspect;
            if (plan_.videoTag)
                out.st->codecpar->codec_tag = plan_.videoTag;
        }
    }

    void writeHeader(AVFormatContext* ic)
    {
        if (headerWritten_)
            return;
        av_dict_copy(&oc_->metadata, ic->metadata, AV_DICT_DONT_OVERWRITE);
        Check(avformat_write_header(oc_, nullptr), "Writing the start of " + plan_.fileName);
        headerWritten_ = true;
    }

    void finishOutput()
    {
        if (!headerWritten_)
            throw TaskError(inputs_.front()->fileName + ": nothing to convert");
        for (OutStream* out : {video_.get(), audio_.get()}) {
            if (!out || out->copy)
                continue;
            if (out == audio_.get() && plan_.options.FillSound && !stopRequested())
                fillSound(*out, wholeFrames(*out, picturesEnd()));
            drainGraph(*out, true);
            encode(*out, nullptr);
        }
        Check(av_write_trailer(oc_), "Writing the end of " + plan_.fileName);
        bytesWritten_ = avio_tell(oc_->pb);
        Check(avio_closep(&oc_->pb), plan_.fileName);
    }

    // The complete part takes the output's name. A file that appeared there meanwhile (another
    // program's) is never replaced: the task fails instead.
    void publishOutput()
    {
        if (renameat2(AT_FDCWD, partName_.c_str(), AT_FDCWD, plan_.fileName.c_str(), RENAME_NOREPLACE) != 0) {
            int err = errno;
            if (err == EINVAL || err == ENOSYS) {
                // A file system without the exclusive rename: a hard link fails the same way on
                // an existing name.
                err = link(partName_.c_str(), plan_.fileName.c_str()) == 0 ? 0 : errno;
                if (err == 0)
                    unlink(partName_.c_str());
            }
            if (err != 0)
                throw TaskError(plan_.fileName + ": " + std::strerror(err));
        }
        partName_.clear();
    }

    // Where the written pictures end on the output's time line (microseconds), 0 without any.
    int64_t picturesEnd() const
    {
        if (!video_)
            return 0;
        int64_t end = video_->copy ? (videoEnd_ != AV_NOPTS_VALUE ? videoEnd_ - plan_.start : 0) : video_->picturesEnd;
        if (plan_.length >= 0)
            end = std::min(end, plan_.length);
        return std::max<int64_t>(end, 0);
    }

    // `us` rounded up to the end of an encoder frame of sound (counted from the output's start):
    // the last packet is then as long as it plays, and a join can lay the next piece after it.
    int64_t wholeFrames(const OutStream& out, int64_t us) const
    {
        const int size = out.enc ? out.enc->frame_size : 0;
        if (size <= 0 || plan_.sampleRate <= 0)
            return us;
        const int64_t samples = av_rescale_rnd(us, plan_.sampleRate, AV_TIME_BASE, AV_ROUND_UP);
        const int64_t whole = (samples + size - 1) / size * size;
        return av_rescale_rnd(whole, AV_TIME_BASE, plan_.sampleRate, AV_ROUND_UP);
    }

    // Silence from the end of the sound given so far to `until` (microseconds), in the shape of
    // the sound before it, or the output's without any. Runs after the writing half has ended.
    void fillSound(OutStream& out, int64_t until)
    {
        Graph& g = out.graph;
        if (g.eof)
            return;
        const bool active = g.active();
        const int rate = active ? g.sampleRate : plan_.sampleRate;
        const auto format = static_cast<AVSampleFormat>(active ? g.format : plan_.sampleFormat);
        AVChannelLayout layout{};
        Check(av_channel_layout_copy(&layout, active ? &g.layout : &plan_.channelLayout), "Silence");
        int64_t pos = active && g.endPts != AV_NOPTS_VALUE ? g.endPts : av_rescale(out.soundGiven, rate, AV_TIME_BASE);
        const int64_t end = av_rescale_rnd(until, rate, AV_TIME_BASE, AV_ROUND_UP);
        constexpr int64_t kChunk = 1024;
        while (pos < end && !g.eof) {
            Item item;
            item.out = &out;
            item.frame = NewFrame();
            AVFrame* f = item.frame.get();
            f->format = format;
            f->sample_rate = rate;
            f->nb_samples = static_cast<int>(std::min(end - pos, kChunk));
            f->pts = pos;
            int ret = av_channel_layout_copy(&f->ch_layout, &layout);
            if (ret >= 0)
                ret = av_frame_get_buffer(f, 0);
            if (ret < 0) {
                av_channel_layout_uninit(&layout);
                Check(ret, "Silence");
            }
            av_samples_set_silence(f->extended_data, 0, f->nb_samples, layout.nb_channels, format);
            pos += f->nb_samples;
            consume(item);
        }
        av_channel_layout_uninit(&layout);
    }

    void mux(OutStream& out, AVPacket* pkt)
    {
        pkt->stream_index = out.st->index;
        // Time stamps must keep rising: joined pieces may overlap by a reordering delay, and the
        // sound of damaged or pasted sources by a few samples. As the command line, a stamp that
        // would go back is moved on.
        if (pkt->dts != AV_NOPTS_VALUE && out.lastDts != AV_NOPTS_VALUE && pkt->dts <= out.lastDts) {
            pkt->dts = out.lastDts + 1;
            if (pkt->pts != AV_NOPTS_VALUE && pkt->pts < pkt->dts)
                pkt->pts = pkt->dts;
        }
        if (pkt->dts != AV_NOPTS_VALUE)
            out.lastDts = pkt->dts;
        const int64_t end = pkt->pts != AV_NOPTS_VALUE ? pkt->pts + std::max<int64_t>(pkt->duration, 0) : AV_NOPTS_VALUE;
        if (end != AV_NOPTS_VALUE)
            out.written = std::max(out.written.load(), av_rescale_q(end, out.st->time_base, kMicro));
        Check(av_interleaved_write_frame(oc_, pkt), "Writing " + plan_.fileName);
        bytesWritten_ = avio_tell(oc_->pb);
        // The pictures' encoder is the one that keeps many frames before it writes one.
        if (ctl_.settled && (&out == video_.get() || !video_) && !settledTold_.exchange(true))
            ctl_.settled();
    }

    // Gives a frame (null: the end) to the encoder and muxes what comes out.
    void encode(OutStream& out, AVFrame* frame)
    {
        int ret = avcodec_send_frame(out.enc.get(), frame);
        if (ret == AVERROR_EOF)
            return;
        Check(ret, std::string("Encoder ") + out.enc->codec->name);
        AVPacket* pkt = encPacket_.get();
        for (;;) {
            ret = avcodec_receive_packet(out.enc.get(), pkt);
            if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
                break;
            Check(ret, std::string("Encoder ") + out.enc->codec->name);
            av_packet_rescale_ts(pkt, out.enc->time_base, out.st->time_base);
            mux(out, pkt);
            av_packet_unref(pkt);
        }
    }

    // Pulls the frames the graph has ready (all of them after `flush`) into the encoder.
    void drainGraph(OutStream& out, bool flush)
    {
        Graph& g = out.graph;
        if (!g.active())
            return;
        if (flush && !g.eof)  // the end lies after the last frame's duration, so none is lost
            Check(av_buffersrc_close(g.src, g.endPts, AV_BUFFERSRC_FLAG_PUSH), "Filters");
        AVFrame* filtered = filtFrame_.get();
        int afterStop = 0;
        for (;;) {
            // A stop is taken at once; only the last flush still hands on a few frames the filters
            // hold, so that a file stopped at its start has a picture and plays.
            if (stopRequested() && (!flush || ++afterStop > kFramesAfterStop))
                break;
            const int ret = av_buffersink_get_frame(g.sink, filtered);
            if (ret == AVERROR(EAGAIN))
                break;
            if (ret == AVERROR_EOF) {
                g.eof = true;
                if (plan_.length >= 0)
                    out.done = true;
                break;
            }
            Check(ret, "Filters");
            const AVRational tb = av_buffersink_get_time_base(g.sink);
            if (out.type == AVMEDIA_TYPE_VIDEO)
                out.picturesEnd = av_rescale_q(filtered->pts + 1, tb, kMicro);  // one frame of the fps filter's rate
            filtered->pts = av_rescale_q(filtered->pts, tb, out.enc->time_base);
            filtered->pict_type = AV_PICTURE_TYPE_NONE;
            if (out.type == AVMEDIA_TYPE_VIDEO) {
                maybePreview(filtered);
                ++out.frames;
            } else {
                out.frames += filtered->nb_samples;
            }
            encode(out, filtered);
            av_frame_unref(filtered);
        }
        if (flush)
            g.reset();
    }

    // ---- input -------------------------------------------------------------------------

    void closeInput()
    {
        vin_.reset();
        ain_.reset();
        CloseInputFile(input_, false);
        ic_ = nullptr;
    }

    void openDecoder(InStream& in)
    {
        const AVCodec* codec = avcodec_find_decoder(in.st->codecpar->codec_id);
        if (!codec)
            throw TaskError(currentFile_ + ": no decoder for " + avcodec_get_name(in.st->codecpar->codec_id));
        in.dec.reset(avcodec_alloc_context3(codec));
        if (!in.dec)
            throw TaskError("Out of memory");
        Check(avcodec_parameters_to_context(in.dec.get(), in.st->codecpar), currentFile_);
        in.dec->pkt_timebase = in.st->time_base;
        in.dec->thread_count = 0;  // all cores, frame and slice threads, as the command line
        if (in.st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            in.dec->framerate = av_guess_frame_rate(ic_, in.st, nullptr);
        Check(avcodec_open2(in.dec.get(), codec, nullptr), currentFile_);
    }

    void convertInput(const InputFacts& facts)
    {
        currentFile_ = facts.fileName;
        const AVInputFormat* format = nullptr;
        if (!facts.options.FileFormat.empty())
            format = av_find_input_format(facts.options.FileFormat.c_str());
        // No time limit: a conversion reads as long as it needs; a stop ends any read.
        if (std::string e = OpenInputFile(input_, facts.fileName, format, std::chrono::milliseconds(0), ctl_.stop);
            !e.empty()) {
            if (stopRequested())
                return;
            throw TaskError(e);
        }
        ic_ = input_->ic;
        {
            struct stat st {};
            inputSize_ = stat(facts.fileName.c_str(), &st) == 0 ? st.st_size : 0;
        }
        inputZero_ = ic_->start_time != AV_NOPTS_VALUE ? ic_->start_time : 0;
        if (facts.options.TimeStart != kNoTime && facts.options.TimeStart > 0) {
            const int64_t ts = inputZero_ + facts.options.TimeStart;
            if (avformat_seek_file(ic_, -1, INT64_MIN, ts, ts, 0) < 0)
                throw TaskError(facts.fileName + ": cannot seek to " + FormatTime(facts.options.TimeStart));
            inputZero_ = ts;
        }
        auto openBest = [this](AVMediaType type, OutStream* out) -> std::unique_ptr<InStream> {
            const int index = BestStream(ic_, type);
            if (index < 0)
                return nullptr;
            auto in = std::make_unique<InStream>();
            in->index = index;
            in->st = ic_->streams[index];
            in->out = out;
            if (!out->copy)
                openDecoder(*in);
            return in;
        };
        if (video_ && !facts.noVideo)
            vin_ = openBest(AVMEDIA_TYPE_VIDEO, video_.get());
        rotation_ = vin_ ? StreamRotation(vin_->st) : 0;
        if (audio_)
            ain_ = openBest(AVMEDIA_TYPE_AUDIO, audio_.get());
        // Joined inputs follow one another picture after picture: an input's time starts with its
        // pictures, also where its sound starts a little earlier (an encoder's delay, as MPEG
        // audio has) — that sound overlaps the input before, where the splice fits it in.
        if (plan_.join && inputs_.size() > 1 && vin_ && vin_->st->start_time != AV_NOPTS_VALUE &&
            !(facts.options.TimeStart != kNoTime && facts.options.TimeStart > 0))
            inputZero_ = std::max(inputZero_, av_rescale_q(vin_->st->start_time, vin_->st->time_base, kMicro));
        // Streams the output does not take are not even read (the pictures of a file whose
        // sound alone is wanted, further tracks, subtitles), as the command line does.
        for (unsigned i = 0; i < ic_->nb_streams; ++i)
            if (!(vin_ && vin_->index == static_cast<int>(i)) && !(ain_ && ain_->index == static_cast<int>(i)))
                ic_->streams[i]->discard = AVDISCARD_ALL;
        writeHeader(ic_);
        inputEnd_ = offset_;
        videoEnd_ = AV_NOPTS_VALUE;

        readPackets(readPacket_.get());
        // Pictures and sound still inside the decoders.
        for (InStream* in : {vin_.get(), ain_.get()})
            if (in && in->dec && !stopRequested()) {
                decode(*in, nullptr);
                checkDamage(*in);
            }
        closeInput();
        // The next input starts where the pictures end (its sound is fitted to them), or where
        // the sound ends when there are no pictures.
        offset_ = std::max(offset_, videoEnd_ != AV_NOPTS_VALUE ? videoEnd_ : inputEnd_);
    }

    void readPackets(AVPacket* pkt)
    {
        for (;;) {
            if (stopRequested() || allDone() || stageFailed_)
                return;
            if (ctl_.waitWhilePaused)
                ctl_.waitWhilePaused();
            report(false);
            const int ret = av_read_frame(ic_, pkt);
            if (ret == AVERROR(EAGAIN)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            if (ret < 0) {
                if (stopRequested())
                    return;
                // Only the end of the file ends an input: an error part-way would otherwise
                // pass for the end, and a cut-short output for a finished one.
                if (ret != AVERROR_EOF)
                    throw TaskError("Reading " + currentFile_ + " failed: " + ErrorText(ret));
                if (ic_->pb && ic_->pb->error < 0 && ic_->pb->error != AVERROR_EOF)
                    throw TaskError("Reading " + currentFile_ + " failed: " + ErrorText(ic_->pb->error));
                struct stat st {};
                if (stat(currentFile_.c_str(), &st) == 0 && st.st_size < inputSize_)
                    throw TaskError("Reading " + currentFile_ + " failed: the file became shorter while it was read");
                readToEnd_ = fileIndex_ + 1 == static_cast<int>(plan_.join ? inputs_.size() : 1);
                return;
            }
            InStream* in = nullptr;
            if (vin_ && pkt->stream_index == vin_->index)
                in = vin_.get();
            else if (ain_ && pkt->stream_index == ain_->index)
                in = ain_.get();
            if (in && !in->out->done) {
                if (in->out->copy)
                    copyPacket(*in, pkt);
                else
                    decode(*in, pkt);
            }
            av_packet_unref(pkt);
        }
    }

    // Microseconds on the output's time line for a time stamp of the current input.
    int64_t outputTime(int64_t ts, AVRational tb) const
    {
        return av_rescale_q(ts, tb, kMicro) - inputZero_ + offset_ - plan_.start;
    }

    void copyPacket(InStream& in, AVPacket* pkt)
    {
        OutStream& out = *in.out;
        const int64_t ts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
        if (ts == AV_NOPTS_VALUE)
            return;
        // Some containers (MPEG program streams) give sound packets no duration: the codec tells it.
        if (pkt->duration <= 0 && out.type == AVMEDIA_TYPE_AUDIO)
            pkt->duration = std::max<int64_t>(0, av_rescale_q(decodedLength(in, pkt), out.st->time_base, in.st->time_base));
        const int64_t duration = av_rescale_q(pkt->duration, in.st->time_base, kMicro);
        const int64_t t = continuous(in, outputTime(ts, in.st->time_base), duration);
        inputEnd_ = std::max(inputEnd_, t + plan_.start + duration);
        if (out.type == AVMEDIA_TYPE_VIDEO)
            videoEnd_ = std::max(videoEnd_ == AV_NOPTS_VALUE ? INT64_MIN : videoEnd_, t + plan_.start + duration);
        if (plan_.length >= 0 && t >= plan_.length) {
            out.done = true;
            return;
        }
        if (!in.started) {
            // Start at a key frame on or after the output's start (a copy cannot begin between).
            if (t < 0 || (out.type == AVMEDIA_TYPE_VIDEO && !(pkt->flags & AV_PKT_FLAG_KEY)))
                return;
            in.started = true;
        }
        const int64_t shift = av_rescale_q(offset_ - inputZero_ - plan_.start + in.shift, kMicro, in.st->time_base);
        if (pkt->pts != AV_NOPTS_VALUE)
            pkt->pts += shift;
        if (pkt->dts != AV_NOPTS_VALUE)
            pkt->dts += shift;
        av_packet_rescale_ts(pkt, in.st->time_base, out.st->time_base);
        if (out.type == AVMEDIA_TYPE_AUDIO && plan_.join && inputs_.size() > 1 && !spliceSound(out, pkt, decodedLength(in, pkt)))
            return;
        pkt->pos = -1;
        if (out.type == AVMEDIA_TYPE_VIDEO)
            ++out.frames;
        Item item;
        item.out = &out;
        item.packet = NewPacket();
        av_packet_move_ref(item.packet.get(), pkt);
        send(std::move(item));
    }

    // How long a packet of copied sound plays, in the output stream's time base; 0 unknown.
    static int64_t decodedLength(const InStream& in, const AVPacket* pkt)
    {
        AVCodecParameters* par = in.st->codecpar;
        if (par->sample_rate <= 0)
            return 0;
        int samples = av_get_audio_frame_duration2(par, pkt->size);
        if (samples <= 0)
            samples = par->frame_size;
        return samples > 0 ? av_rescale_q(samples, AVRational{1, par->sample_rate}, in.out->st->time_base) : 0;
    }

    // Copied sound of joined inputs. Each input's sound rarely lasts exactly as long as its
    // pictures (encoder priming and padding, whole frames), and players play sound as one run of
    // samples whatever the time stamps say: the small differences would add up input after
    // input. So a packet goes right after the one before when its own time is within half a
    // packet of there, and a packet that would mostly overlap what is written is dropped. Each
    // input's sound then starts within half a packet of its pictures, however many came before.
    // A real gap (an input whose sound ends early) keeps its time. False: drop the packet.
    static bool spliceSound(OutStream& out, AVPacket* pkt, int64_t decoded)
    {
        // Players play every sample a packet decodes to, whatever its stated duration (a last
        // packet's may be cut to the input's end).
        if (decoded > 0)
            pkt->duration = decoded;
        if (pkt->pts == AV_NOPTS_VALUE || pkt->duration <= 0)
            return true;
        if (out.soundEnd != AV_NOPTS_VALUE) {
            const int64_t half = pkt->duration / 2;
            if (pkt->pts + half < out.soundEnd)
                return false;
            if (pkt->pts - half <= out.soundEnd)
                pkt->pts = pkt->dts = out.soundEnd;
        }
        out.soundEnd = pkt->pts + pkt->duration;
        return true;
    }

    void decode(InStream& in, AVPacket* pkt)
    {
        int ret = avcodec_send_packet(in.dec.get(), pkt);
        if (ret < 0 && ret != AVERROR_EOF && ret != AVERROR(EAGAIN) && pkt) {
            ++in.damaged;  // a damaged packet is skipped, as the command line does
            return;
        }
        AVFrame* frame = decFrame_.get();
        for (;;) {
            if (stopRequested() || stageFailed_)
                return;
            ret = avcodec_receive_frame(in.dec.get(), frame);
            if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
                return;
            if (ret < 0) {
                ++in.damaged;  // a picture that cannot be decoded is skipped
                if (!pkt)
                    return;  // draining: the decoder will give nothing more
                continue;
            }
            ++in.decoded;
            if (in.out->type == AVMEDIA_TYPE_VIDEO)
                videoFrame(in, frame);
            else
                audioFrame(in, frame);
            av_frame_unref(frame);
        }
    }

    // As the command line, a few damaged frames are skipped, but a stream most of whose frames
    // cannot be decoded fails the task rather than give a fraction of it as a finished output.
    void checkDamage(const InStream& in) const
    {
        if (in.damaged > 0 && in.damaged * 3 > (in.damaged + in.decoded) * 2)
            throw TaskError("Decoding " + currentFile_ + " failed: " + std::to_string(in.damaged) + " of its " +
                            std::to_string(in.damaged + in.decoded) + " " +
                            (in.out->type == AVMEDIA_TYPE_VIDEO ? "pictures" : "sound frames") + " are damaged");
    }

    // The output time of a frame at input time `t` lasting `d`, with discontinuities taken out.
    static int64_t continuous(InStream& in, int64_t t, int64_t d)
    {
        t += in.shift;
        if (in.expected != AV_NOPTS_VALUE && (t - in.expected > kJumpLimit || in.expected - t > kJumpLimit)) {
            in.shift += in.expected - t;
            t = in.expected;
        }
        in.expected = t + d;
        return t;
    }

    // ---- video -------------------------------------------------------------------------

    void videoFrame(InStream& in, AVFrame* frame)
    {
        OutStream& out = *in.out;
        const AVRational tb = in.st->time_base;
        int64_t ts = frame->best_effort_timestamp;
        if (ts == AV_NOPTS_VALUE)
            ts = in.nextTs != AV_NOPTS_VALUE ? in.nextTs : 0;
        int64_t duration = frame->pkt_duration;
        if (duration <= 0) {
            const AVRational rate = in.dec->framerate.num > 0 ? in.dec->framerate : AVRational{25, 1};
            duration = std::max<int64_t>(1, av_rescale_q(1, av_inv_q(rate), tb));
        }
        in.nextTs = ts + duration;
        const int64_t d = av_rescale_q(duration, tb, kMicro);
        const int64_t t = continuous(in, outputTime(ts, tb), d);
        inputEnd_ = std::max(inputEnd_, t + plan_.start + d);
        videoEnd_ = std::max(videoEnd_ == AV_NOPTS_VALUE ? INT64_MIN : videoEnd_, t + plan_.start + d);
        if (t + d <= 0)
            return;  // before the output's start
        if (plan_.length >= 0 && t >= plan_.length) {
            out.done = true;
            return;
        }
        Item item;
        item.out = &out;
        item.frame = NewFrame();
        item.rate = in.dec->framerate;
        item.rotation = rotation_;
        AVFrame* hooked = plan_.options.CustomHook ? hookFrame(frame, t) : frame;
        if (hooked == frame)
            av_frame_move_ref(item.frame.get(), frame);
        else
            Check(av_frame_ref(item.frame.get(), hooked), "Frame hook");  // the pool keeps its own
        item.frame->pts = t;
        item.frame->pkt_duration = d;
        send(std::move(item));
    }

    // Runs the caller's hook on the frame as a bottom-up BGR picture; returns the picture to go
    // on: the decoded frame itself when the hook failed, otherwise the hook's picture converted
    // back into the decoded frame's pixel format (so that the filters after it work as they do
    // without a hook), in a frame of a small pool that the filters hand back when done.
    AVFrame* hookFrame(AVFrame* frame, int64_t t)
    {
        const int w = frame->width, h = frame->height;
        const auto decoded = static_cast<AVPixelFormat>(frame->format);
        if (hookDib_.Width != w || hookDib_.Height != h || hookDib_.BytesPerPixel != 3)
            hookDib_.SetSize(w, h, 3);
        RenewScaler(hookSws_, w, h, decoded, w, h, AV_PIX_FMT_BGR24, SWS_BICUBIC);
        if (!hookSws_)
            throw TaskError("The picture cannot be converted for the frame hook");
        {
            uint8_t* dst[4] = {hookDib_.Row(h - 1), nullptr, nullptr, nullptr};
            int stride[4] = {-hookDib_.RowBytes(), 0, 0, 0};
            sws_scale(hookSws_.get(), frame->data, frame->linesize, 0, h, dst, stride);
        }
        THookInfo info;
        info.TaskIndex = ctl_.taskIndex;
        info.Tag = plan_.options.Tag;
        info.Bitmap = &hookDib_;
        info.PTS = t;
        const bool ok = ctl_.events ? ctl_.events->Hook(info) : true;
        if (!ok || hookDib_.Width != w || hookDib_.Height != h || hookDib_.BytesPerPixel != 3 ||
            hookDib_.Bits.size() < static_cast<size_t>(hookDib_.RowBytes()) * h) {
            hookDib_.SetSize(w, h, 3);
            return frame;  // the hook failed or broke the picture: the frame goes on as decoded
        }
        // Back into the decoded format where the scaler writes it (the unscaled BGR to 4:2:0
        // conversion takes only even sizes), otherwise on as BGR.
        const bool back = sws_isSupportedOutput(decoded) && ((w | h) & 1) == 0;
        const AVPixelFormat format = back ? decoded : AV_PIX_FMT_BGR24;
        AVFrame* out = pooledFrame(w, h, format);
        out->sample_aspect_ratio = frame->sample_aspect_ratio;
        out->color_range = frame->color_range;
        out->colorspace = frame->colorspace;
        out->color_primaries = frame->color_primaries;
        out->color_trc = frame->color_trc;
        out->chroma_location = frame->chroma_location;
        const uint8_t* src[4] = {hookDib_.Row(h - 1), nullptr, nullptr, nullptr};
        const int srcStride[4] = {-hookDib_.RowBytes(), 0, 0, 0};
        if (back) {
            RenewScaler(unhookSws_, w, h, AV_PIX_FMT_BGR24, w, h, format, SWS_BICUBIC);
            if (!unhookSws_)
                throw TaskError("The picture cannot be converted after the frame hook");
            sws_scale(unhookSws_.get(), src, srcStride, 0, h, out->data, out->linesize);
        } else {
            for (int y = 0; y < h; ++y)
                std::copy_n(hookDib_.Row(h - 1 - y), static_cast<size_t>(w) * 3,
                            out->data[0] + static_cast<ptrdiff_t>(y) * out->linesize[0]);
        }
        return out;
    }

    // A frame of the pool that nobody else holds any more, or a new one.
    AVFrame* pooledFrame(int w, int h, AVPixelFormat format)
    {
        for (FramePtr& f : hookPool_)
            if (f->width == w && f->height == h && f->format == format && av_frame_is_writable(f.get()))
                return f.get();
        // Frames of another size or format are not asked for again (joined inputs).
        std::erase_if(hookPool_, [&](const FramePtr& f) { return f->width != w || f->height != h || f->format != format; });
        FramePtr f = NewFrame();
        f->format = format;
        f->width = w;
        f->height = h;
        Check(av_frame_get_buffer(f.get(), 0), "Frame hook");
        hookPool_.push_back(std::move(f));
        return hookPool_.back().get();
    }

    void buildVideoGraph(OutStream& out, const AVFrame* f, AVRational inRate, int rotation)
    {
        Graph& g = out.graph;
        g.width = f->width;
        g.height = f->height;
        g.format = f->format;
        g.rotation = rotation;
        g.sar = f->sample_aspect_ratio;
        char args[256];
        std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=1/%d:pixel_aspect=%d/%d", f->width,
                      f->height, f->format, AV_TIME_BASE, std::max(0, g.sar.num), std::max(1, g.sar.den));
        std::string args2 = args;
        if (inRate.num > 0 && inRate.den > 0)
            args2 += ":frame_rate=" + std::to_string(inRate.num) + "/" + std::to_string(inRate.den);

        std::string chain;
        const auto add = [&chain](const std::string& filter) { chain += (chain.empty() ? "" : ",") + filter; };
        const OutputPlan& p = plan_;
        // Upright first, as players show it; the crop's edges are those of the upright picture.
        int w = f->width, h = f->height;
        if (rotation == 90 || rotation == 270) {
            add(rotation == 90 ? "transpose=clock" : "transpose=cclock");
            std::swap(w, h);
        } else if (rotation == 180) {
            add("hflip,vflip");
        }
        if (p.cropLeft || p.cropRight || p.cropTop || p.cropBottom) {
            // The same edges for every joined input, never more than its picture has.
            const int cw = std::max(1, w - p.cropLeft - p.cropRight);
            const int ch = std::max(1, h - p.cropTop - p.cropBottom);
            add("crop=w=" + std::to_string(cw) + ":h=" + std::to_string(ch) + ":x=" +
                std::to_string(std::min(p.cropLeft, w - cw)) + ":y=" + std::to_string(std::min(p.cropTop, h - ch)));
            w = cw;
            h = ch;
        }
        // Pictures of another size (joined inputs, a stream whose size changes) are scaled to the
        // output's picture size, which the encoder was opened with.
        if (p.scale || w != p.width || h != p.height)
            add("scale=" + std::to_string(p.width) + ":" + std::to_string(p.height));
        if (p.padLeft || p.padRight || p.padTop || p.padBottom) {
            char color[16];
            std::snprintf(color, sizeof color, "0x%06X", p.padColor & 0xFFFFFF);
            add("pad=" + std::to_string(p.frameWidth) + ":" + std::to_string(p.frameHeight) + ":" +
                std::to_string(p.padLeft) + ":" + std::to_string(p.padTop) + ":color=" + color);
        }
        // A new graph goes on where the last one's pictures ended, not from 0 again.
        add("fps=fps=" + std::to_string(p.frameRate.num) + "/" + std::to_string(p.frameRate.den) +
            ":start_time=" + Seconds(out.picturesEnd));
        if (p.length >= 0)
            add("trim=end=" + Seconds(p.length));
        add(std::string("format=pix_fmts=") + av_get_pix_fmt_name(p.pixelFormat));
        g.build("buffer", args2, "buffersink", chain, [](AVFilterContext*) {});
    }

    void maybePreview(const AVFrame* frame)
    {
        if (!ctl_.events || !ctl_.elapsed)
            return;
        const int64_t now = ctl_.elapsed();
        if (lastPreview_ != AV_NOPTS_VALUE && now - lastPreview_ < kReportInterval)
            return;
        if (!ctl_.events->WantPreview())
            return;
        lastPreview_ = now;
        TFastDIB dib;
        dib.SetSize(frame->width, frame->height, 3);
        RenewScaler(previewSws_, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
                    frame->height, AV_PIX_FMT_BGR24, SWS_BICUBIC);
        if (!previewSws_)
            return;
        // Into padded rows first (the scaler writes past a row's end on some sizes, e.g. cropped
        // frames), then bottom row first into the bitmap.
        AVFrame* rgb = av_frame_alloc();
        if (!rgb)
            return;
        rgb->width = frame->width;
        rgb->height = frame->height;
        rgb->format = AV_PIX_FMT_BGR24;
        if (av_frame_get_buffer(rgb, 64) >= 0) {
            sws_scale(previewSws_.get(), frame->data, frame->linesize, 0, frame->height, rgb->data, rgb->linesize);
            for (int y = 0; y < dib.Height; ++y)
                std::memcpy(dib.Row(dib.Height - 1 - y), rgb->data[0] + static_cast<ptrdiff_t>(y) * rgb->linesize[0],
                            static_cast<size_t>(dib.Width) * 3);
        }
        av_frame_free(&rgb);
        ctl_.events->Preview(ctl_.taskIndex, std::move(dib));
    }

    // ---- audio -------------------------------------------------------------------------

    void audioFrame(InStream& in, AVFrame* frame)
    {
        OutStream& out = *in.out;
        const AVRational tb = in.st->time_base;
        int64_t ts = frame->best_effort_timestamp;
        if (ts == AV_NOPTS_VALUE)
            ts = in.nextTs != AV_NOPTS_VALUE ? in.nextTs : 0;
        const int rate = frame->sample_rate > 0 ? frame->sample_rate : 44100;
        const int64_t d = av_rescale(frame->nb_samples, AV_TIME_BASE, rate);
        in.nextTs = ts + av_rescale_q(d, kMicro, tb);
        const int64_t t = continuous(in, outputTime(ts, tb), d);
        inputEnd_ = std::max(inputEnd_, t + plan_.start + d);
        if (t + d <= 0)
            return;
        if (plan_.length >= 0 && t >= plan_.length) {
            out.done = true;
            return;
        }
        Item item;
        item.out = &out;
        item.frame = NewFrame();
        av_frame_move_ref(item.frame.get(), frame);
        item.frame->pts = av_rescale(t, item.frame->sample_rate, AV_TIME_BASE);
        send(std::move(item));
    }

    void buildAudioGraph(OutStream& out, const AVFrame* f)
    {
        Graph& g = out.graph;
        g.sampleRate = f->sample_rate;
        g.format = f->format;
        av_channel_layout_uninit(&g.layout);
        av_channel_layout_copy(&g.layout, &f->ch_layout);
        char layout[128] = {};
        AVChannelLayout in = {};
        if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&in, f->ch_layout.nb_channels);
        else
            av_channel_layout_copy(&in, &f->ch_layout);
        av_channel_layout_describe(&in, layout, sizeof layout);
        av_channel_layout_uninit(&in);
        const std::string args = "time_base=1/" + std::to_string(f->sample_rate) + ":sample_rate=" +
                                 std::to_string(f->sample_rate) + ":sample_fmt=" +
                                 av_get_sample_fmt_name(static_cast<AVSampleFormat>(f->format)) +
                                 ":channel_layout=" + layout;

        const OutputPlan& p = plan_;
        std::string chain = "atrim=start_pts=0";
        if (p.length >= 0)
            chain += ":end_pts=" + std::to_string(av_rescale(p.length, f->sample_rate, AV_TIME_BASE));
        // Joined inputs: gaps between pieces become silence and overlaps are cut, so the sound
        // stays with the pictures. At the output's own rate and without joining there is nothing
        // to resample (a change of format or channels is converted all the same).
        // A piece to be joined has no gaps either (silence from its start and between): players
        // play its sound as one run of samples.
        const bool joined = p.join && inputs_.size() > 1;
        if (p.options.FillSound)
            chain += ",aresample=" + std::to_string(p.sampleRate) + ":async=1:first_pts=" +
                     std::to_string(av_rescale(out.soundGiven, p.sampleRate, AV_TIME_BASE));
        else if (joined || f->sample_rate != p.sampleRate)
            chain += ",aresample=" + std::to_string(p.sampleRate) + (joined ? ":async=1" : "");
        if (p.volume != 1.0) {
            char vol[64];
            std::snprintf(vol, sizeof vol, ",volume=%.6f", p.volume);
            chain += vol;
        }
        char outLayout[128] = {};
        av_channel_layout_describe(&p.channelLayout, outLayout, sizeof outLayout);
        chain += std::string(",aformat=sample_fmts=") + av_get_sample_fmt_name(p.sampleFormat) +
                 ":sample_rates=" + std::to_string(p.sampleRate) + ":channel_layouts=" + outLayout;
        g.build("abuffer", args, "abuffersink", chain, [](AVFilterContext*) {});
        if (out.enc->frame_size > 0 && !(out.enc->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE))
            av_buffersink_set_frame_size(g.sink, static_cast<unsigned>(out.enc->frame_size));
    }

    // ---- progress ----------------------------------------------------------------------

    int64_t expectedLength() const { return ExpectedLength(inputs_, plan_); }

    void report(bool last)
    {
        if (!ctl_.events)
            return;
        const int64_t now = ctl_.elapsed ? ctl_.elapsed() : 0;
        if (!last && lastReport_ != AV_NOPTS_VALUE && now - lastReport_ < kReportInterval)
            return;
        lastReport_ = now;
        TProgressInfo info;
        info.TaskIndex = ctl_.taskIndex;
        info.FileIndex = fileIndex_;
        info.TotalDuration = expectedLength();
        int64_t current = 0;
        for (const OutStream* out : {video_.get(), audio_.get()})
            if (out)
                current = std::max(current, out->written.load());
        if (last && info.TotalDuration > 0)
            current = info.TotalDuration;  // the task is complete, whatever the last frame's end
        info.CurrentDuration = current;
        if (info.TotalDuration > 0)
            info.Percent = static_cast<int32_t>(std::clamp<int64_t>(current * 100 / info.TotalDuration, 0, 100));
        info.FrameNumber = video_ ? video_->frames.load() : 0;
        info.CurrentSize = bytesWritten_;
        info.ElapsedTime = now;
        info.FPS = now > 0 ? info.FrameNumber * 1e6 / static_cast<double>(now) : 0;
        ctl_.events->Progress(info);
    }

    const std::vector<const InputFacts*>& inputs_;
    const OutputPlan& plan_;
    RunControl& ctl_;

    AVFormatContext* oc_ = nullptr;
    std::string partName_;  // the output while it is written; empty once it has its name
    bool headerWritten_ = false;
    std::unique_ptr<OutStream> video_, audio_;

    InputPtr input_;                 // the current input, with the deadline its reads check
    AVFormatContext* ic_ = nullptr;  // input_'s
    std::unique_ptr<InStream> vin_, ain_;
    std::string currentFile_;
    int fileIndex_ = 0;
    int64_t inputZero_ = 0;   // the current input's time stamp of output time 0 (before joining)
    int64_t offset_ = 0;      // where the current input starts on the joined time line
    int64_t inputEnd_ = 0;    // end of the current input on the joined time line
    int64_t videoEnd_ = AV_NOPTS_VALUE;  // end of its pictures (the next input follows them)
    int64_t inputSize_ = 0;   // bytes of the current input when it was opened
    int rotation_ = 0;        // of the current input's pictures
    bool readToEnd_ = false;

    // Reused for every packet and frame.
    PacketPtr readPacket_ = NewPacket(), encPacket_ = NewPacket();
    FramePtr decFrame_ = NewFrame(), filtFrame_ = NewFrame();

    const std::thread::id reader_ = std::this_thread::get_id();  // the reading half's thread
    std::thread stage_;  // the writing half
    std::mutex stageMutex_;
    std::condition_variable stageCv_;  // room in the queue, items in it, the end
    std::deque<Item> stageQueue_;
    int stagePictures_ = 0;
    bool stageEnd_ = false;
    std::atomic<bool> stageFailed_{false};
    std::string stageError_;
    std::atomic<int64_t> bytesWritten_{0};
    std::atomic<bool> settledTold_{false};

    TFastDIB hookDib_;
    ScalerPtr hookSws_;    // decoded picture to the hook's
    ScalerPtr unhookSws_;  // the hook's picture back
    std::vector<FramePtr> hookPool_;
    ScalerPtr previewSws_;
    int64_t lastPreview_ = AV_NOPTS_VALUE;
    int64_t lastReport_ = AV_NOPTS_VALUE;
};

}  // namespace

RunResult RunTask(const std::vector<const InputFacts*>& inputs, const OutputPlan& plan, RunControl& control)
{
    // Setting the tasks up probed their inputs (a join each of its pieces), on another thread:
    // the buffers those probes' decoders freed go back to the system now rather than stay under
    // what this task allocates.
    malloc_trim(0);
    try {
        Transcoder t(inputs, plan, control);
        return t.run();
    } catch (const std::exception& e) {
        RunResult result;
        result.error = std::string("Conversion failed: ") + e.what();
        return result;
    }
}

}  // namespace zengine
