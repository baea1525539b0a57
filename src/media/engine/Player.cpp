#include "media/engine/Player.h"

#include "media/engine/Common.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zengine {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

constexpr auto kOpenLimit = 20s;
constexpr size_t kMaxQueuedBytes = 15 * 1024 * 1024;
constexpr size_t kEnoughPackets = 25;
constexpr size_t kVideoFrames = 4;   // decoded pictures waiting to be shown
constexpr size_t kAudioChunks = 12;  // decoded sound waiting for the device
// The sound waits for the first pictures of a start or a seek at most this long (a video
// stream that yields no pictures must not keep the sound from playing).
constexpr int64_t kSoundHoldLimitUs = 2000000;
constexpr int kMinDeviceRate = 8000;
constexpr int kMaxDeviceRate = 192000;

int64_t NowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now().time_since_epoch()).count();
}

// Where pixel (x, y) of the upright picture (from its top left) lies in the stored picture of
// storedW x storedH that is turned `degrees` clockwise (0, 90, 180, 270) to be upright.
inline void StoredPixel(int degrees, int x, int y, int storedW, int storedH, int& sx, int& sy)
{
    switch (degrees) {
    case 90:
        sx = y;
        sy = storedH - 1 - x;
        break;
    case 180:
        sx = storedW - 1 - x;
        sy = storedH - 1 - y;
        break;
    case 270:
        sx = storedW - 1 - y;
        sy = x;
        break;
    default:
        sx = x;
        sy = y;
    }
}

struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// The playback clock: runs in real time unless paused or frozen. After a start or a seek it is
// frozen at the target until the sound (or, without sound, the first picture) sets it going, so
// pictures do not run ahead of sound that has not started yet.
class PlayClock {
public:
    void Reset(int64_t pts)
    {
        std::lock_guard lock(m_);
        pts_ = pts;
        at_ = NowUs();
        frozen_ = true;
    }
    void Set(int64_t pts)
    {
        std::lock_guard lock(m_);
        pts_ = pts;
        at_ = NowUs();
        frozen_ = false;
    }
    void Unfreeze()
    {
        std::lock_guard lock(m_);
        if (frozen_) {
            at_ = NowUs();
            frozen_ = false;
        }
    }
    void SetPaused(bool paused)
    {
        std::lock_guard lock(m_);
        pts_ = getLocked();
        at_ = NowUs();
        paused_ = paused;
    }
    int64_t Get() const
    {
        std::lock_guard lock(m_);
        return getLocked();
    }
    bool Frozen() const
    {
        std::lock_guard lock(m_);
        return frozen_;
    }

private:
    int64_t getLocked() const { return (paused_ || frozen_) ? pts_ : pts_ + (NowUs() - at_); }
    mutable std::mutex m_;
    int64_t pts_ = 0;
    int64_t at_ = 0;
    bool paused_ = false;
    bool frozen_ = true;
};

// Packets from the demux thread to one decoder. A flush item starts a new serial (after a
// seek); an end item tells the decoder to drain.
struct PacketItem {
    enum Kind { Data, Flush, End };
    AVPacket* pkt = nullptr;
    int serial = 0;
    Kind kind = Data;
    int64_t target = 0;
};

class PacketQueue {
public:
    ~PacketQueue() { clearLocked(); }
    void Put(AVPacket* pkt, int serial)
    {
        std::lock_guard lock(m_);
        bytes_ += static_cast<size_t>(pkt->size);
        q_.push_back({pkt, serial, PacketItem::Data, 0});
        cv_.notify_all();
    }
    void PutEnd(int serial)
    {
        std::lock_guard lock(m_);
        q_.push_back({nullptr, serial, PacketItem::End, 0});
        cv_.notify_all();
    }
    void Flush(int serial, int64_t target)
    {
        std::lock_guard lock(m_);
        clearLocked();
        q_.push_back({nullptr, serial, PacketItem::Flush, target});
        cv_.notify_all();
    }
    // Waits for the next item; false once aborted.
    bool Get(PacketItem& out)
    {
        std::unique_lock lock(m_);
        cv_.wait(lock, [&] { return abort_ || !q_.empty(); });
        if (abort_)
            return false;
        out = q_.front();
        q_.pop_front();
        if (out.pkt)
            bytes_ -= static_cast<size_t>(out.pkt->size);
        return true;
    }
    void Abort()
    {
        std::lock_guard lock(m_);
        abort_ = true;
        cv_.notify_all();
    }
    size_t Count() const
    {
        std::lock_guard lock(m_);
        return q_.size();
    }
    size_t Bytes() const
    {
        std::lock_guard lock(m_);
        return bytes_;
    }

private:
    void clearLocked()
    {
        for (auto& it : q_)
            av_packet_free(&it.pkt);
        q_.clear();
        bytes_ = 0;
    }
    mutable std::mutex m_;
    std::condition_variable cv_;
    std::deque<PacketItem> q_;
    size_t bytes_ = 0;
    bool abort_ = false;
};

// Decoded items from a decoder to their consumer, at most `capacity`. Items of an old serial
// are refused (and a pusher waiting for room gives up once the serial changes).
template <class Item>
class FrameQueue {
public:
    explicit FrameQueue(size_t capacity) : capacity_(capacity) {}
    bool Push(Item&& item)
    {
        std::unique_lock lock(m_);
        cv_.wait(lock, [&] { return abort_ || item.serial != serial_ || q_.size() < capacity_; });
        if (abort_ || item.serial != serial_)
            return false;
        q_.push_back(std::move(item));
        cv_.notify_all();
        return true;
    }
    void Flush(int serial)
    {
        std::lock_guard lock(m_);
        q_.clear();
        serial_ = serial;
        cv_.notify_all();
    }
    bool TryPop(Item& out)
    {
        std::lock_guard lock(m_);
        if (q_.empty())
            return false;
        out = std::move(q_.front());
        q_.pop_front();
        cv_.notify_all();
        return true;
    }
    // Takes the first item only when it belongs to `serial`: what was looked at with Front() is
    // what is taken, even if a seek emptied the queue and refilled it in between.
    bool TryPopOf(int serial, Item& out)
    {
        std::lock_guard lock(m_);
        if (q_.empty() || q_.front().serial != serial)
            return false;
        out = std::move(q_.front());
        q_.pop_front();
        cv_.notify_all();
        return true;
    }
    void Pop()
    {
        std::lock_guard lock(m_);
        if (!q_.empty())
            q_.pop_front();
        cv_.notify_all();
    }
    // Looks at the first (and second) item without taking them.
    bool Front(const std::function<void(const Item& first, const Item* second)>& look)
    {
        std::lock_guard lock(m_);
        if (q_.empty())
            return false;
        look(q_.front(), q_.size() > 1 ? &q_[1] : nullptr);
        return true;
    }
    void WaitNotEmpty(std::chrono::microseconds limit)
    {
        std::unique_lock lock(m_);
        cv_.wait_for(lock, limit, [&] { return abort_ || !q_.empty(); });
    }
    void Abort()
    {
        std::lock_guard lock(m_);
        abort_ = true;
        cv_.notify_all();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<Item> q_;
    size_t capacity_;
    int serial_ = 0;
    bool abort_ = false;
};

struct VideoItem {
    FramePtr frame;
    int serial = 0;
    int64_t pts = 0;
    int64_t duration = 0;
    bool end = false;
};

struct AudioItem {
    std::vector<uint8_t> data;
    int serial = 0;
    int64_t pts = 0;
    bool end = false;
};

class Player final : public IPlayer {
public:
    Player() : packet_(av_packet_alloc()) {}
    ~Player() override
    {
        shutDown();
        av_packet_free(&packet_);
    }

    bool Open(const std::string& path, IPlayerEvents* events, int width, int height) override
    {
        if (ic_) {
            error_ = "The player has a file open already.";
            return false;
        }
        events_ = events;
        displayW_ = std::max(1, width);
        displayH_ = std::max(1, height);
        // Reads stop at once when the player stops.
        error_ = OpenInputFile(input_, path, nullptr, kOpenLimit, &abort_);
        if (!error_.empty())
            return false;
        ic_ = input_->ic;
        startUs_ = ic_->start_time != AV_NOPTS_VALUE ? ic_->start_time : 0;
        durationUs_ = ic_->duration > 0 ? ic_->duration : 0;

        const int v = BestStream(ic_, AVMEDIA_TYPE_VIDEO);  // never a cover picture
        const int a = BestStream(ic_, AVMEDIA_TYPE_AUDIO);
        // The sound device opens while the decoders do (it takes as long as they).
        bool soundOpen = false;
        std::thread soundOpener;
        if (a >= 0)
            soundOpener = std::thread([this, a, &soundOpen] {
                soundOpen = openSound(ic_->streams[a]->codecpar);
                SDL_TLSCleanup();  // SDL's data for this thread (its error text), which it made itself
            });
        if (v >= 0)
            vdec_ = openDecoder(v, Threads::Any);
        if (vdec_.get()) {
            vidx_ = v;
            rotation_ = StreamRotation(ic_->streams[v]);
        }
        if (a >= 0)
            adec_ = openDecoder(a, Threads::None);
        if (soundOpener.joinable())
            soundOpener.join();
        if (adec_.get()) {
            aidx_ = a;
            if (!soundOpen) {
                // No sound device: the file plays silently against the system clock.
                adec_.reset();
                aidx_ = -1;
            }
        }
        if (dev_ && !adec_) {
            SDL_CloseAudioDevice(dev_);
            dev_ = 0;
        }
        if (vidx_ < 0 && aidx_ < 0) {
            error_ = path + ": " +
                     (a >= 0 && !soundError_.empty() ? "the sound device cannot be opened (" + soundError_ + ")"
                                                    : std::string("no video or audio stream that can be played"));
            adec_.reset();
            closeFile();
            return false;
        }
        for (unsigned i = 0; i < ic_->nb_streams; ++i) {
            const int idx = static_cast<int>(i);
            ic_->streams[i]->discard = (idx == vidx_ || idx == aidx_) ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        }
        return true;
    }

    std::string LastError() const override { return error_; }
    int64_t Duration() const override { return durationUs_; }

    void Start(bool paused) override
    {
        if (!ic_ || started_)
            return;
        started_ = true;
        paused_ = paused;
        clock_.SetPaused(paused);
        clock_.Reset(0);
        stepSerial_ = serial_.load();  // the first picture is shown at once, also when paused
        soundHeldSince_ = NowUs();
        soundHeldFor_ = vdec_ ? 0 : -1;
        demux_ = std::thread([this] { demuxLoop(); });
        if (vdec_.get())
            videoThread_ = std::thread([this] { videoLoop(); });
        if (adec_.get())
            audioThread_ = std::thread([this] { audioLoop(); });
        presenter_ = std::thread([this] { presentLoop(); });
        if (dev_)
            SDL_PauseAudioDevice(dev_, paused ? 1 : 0);
        if (!paused)
            events_->State(TPlayState::psPlay);
    }

    void Pause() override
    {
        if (!started_)
            return;
        paused_ = true;
        clock_.SetPaused(true);
        if (dev_)
            SDL_PauseAudioDevice(dev_, 1);
        events_->State(TPlayState::psPause);
        wake();
    }

    void Resume() override
    {
        if (!started_)
            return;
        paused_ = false;
        clock_.SetPaused(false);
        if (dev_)
            SDL_PauseAudioDevice(dev_, 0);
        events_->State(TPlayState::psResume);
        wake();
    }

    bool Paused() const override { return !started_ || paused_; }

    void Seek(int64_t positionUs) override
    {
        if (!started_)
            return;
        positionUs = std::max<int64_t>(0, positionUs);
        if (durationUs_ > 0)
            positionUs = std::min(positionUs, durationUs_);
        {
            std::lock_guard lock(ctlMutex_);
            seekTarget_ = positionUs;
            seekRequested_ = true;
        }
        ctlCv_.notify_all();
    }

    int AudioStream() const override { return aidx_; }
    int VideoStream() const override { return vidx_; }
    int64_t Position() const override { return position_; }
    int SoundDeviceRate() const override { return dev_ ? spec_.freq : 0; }

    bool CurrentFrame(TFastDIB& bitmap) const override
    {
        std::lock_guard lock(lastMutex_);
        if (!lastShown_)
            return false;
        const AVFrame* f = lastShown_.get();
        // As shown: pixels that are not square are made square (the stored width stretched or
        // narrowed, the height kept).
        const int sw = SquarePixelWidth(f->width, f->sample_aspect_ratio);
        const ScalerPtr sws(sws_getContext(f->width, f->height, static_cast<AVPixelFormat>(f->format), sw, f->height,
                                           AV_PIX_FMT_BGR24, sw == f->width ? SWS_POINT : SWS_BICUBIC, nullptr,
                                           nullptr, nullptr));
        if (!sws)
            return false;
        // Rows aligned and padded: the scaler writes whole blocks of pixels.
        const int stride = FFALIGN(sw * 3, 64);
        std::vector<uint8_t> rows(static_cast<size_t>(stride) * static_cast<size_t>(f->height) + 256);
        uint8_t* dst[4] = {rows.data(), nullptr, nullptr, nullptr};
        int dstStride[4] = {stride, 0, 0, 0};
        sws_scale(sws.get(), f->data, f->linesize, 0, f->height, dst, dstStride);
        // Upright, as shown; the bitmap's rows go bottom-up.
        const bool sideways = rotation_ == 90 || rotation_ == 270;
        const int w = sideways ? f->height : sw;
        const int h = sideways ? sw : f->height;
        bitmap.SetSize(w, h, 3);
        for (int y = 0; y < h; ++y) {
            uint8_t* row = bitmap.Row(h - 1 - y);
            if (rotation_ == 0) {
                std::memcpy(row, rows.data() + static_cast<size_t>(y) * stride, static_cast<size_t>(w) * 3);
                continue;
            }
            for (int x = 0; x < w; ++x) {
                int sx = 0, sy = 0;
                StoredPixel(rotation_, x, y, sw, f->height, sx, sy);
                std::memcpy(row + static_cast<size_t>(x) * 3,
                            rows.data() + static_cast<size_t>(sy) * stride + static_cast<size_t>(sx) * 3, 3);
            }
        }
        return true;
    }

    void SetVolume(int volume) override { volume_ = std::clamp(volume, 0, SDL_MIX_MAXVOLUME); }
    void SetMute(bool mute) override { mute_ = mute; }
    void SetDisplaySize(int width, int height) override
    {
        displayW_ = std::max(1, width);
        displayH_ = std::max(1, height);
    }

private:
    // `threads`: frame and slice threads as many as the machine has, slice threads only (a
    // picture comes out for every packet), or none.
    enum class Threads { Any, Slice, None };
    CodecContextPtr openDecoder(int index, Threads threads)
    {
        const AVStream* st = ic_->streams[index];
        const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
        if (!codec)
            return nullptr;
        CodecContextPtr dec(avcodec_alloc_context3(codec));
        if (!dec || avcodec_parameters_to_context(dec.get(), st->codecpar) < 0)
            return nullptr;
        dec->pkt_timebase = st->time_base;
        if (threads != Threads::None)
            dec->thread_count = 0;  // as many as the machine has
        if (threads == Threads::Slice)
            dec->thread_type = FF_THREAD_SLICE;
        if (avcodec_open2(dec.get(), codec, nullptr) < 0)
            return nullptr;
        return dec;
    }

    // Opens the sound device for the stream's rate and up to two channels; 16-bit samples.
    bool openSound(const AVCodecParameters* par)
    {
        // The program answers the ending signals itself; SDL's own handlers would swallow them.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            soundError_ = SDL_GetError();
            return false;
        }
        sdlAudio_ = true;
        SDL_AudioSpec want{};
        // A rate that devices really play, whatever the file claims (a damaged header may say
        // 1 Hz); the sound is resampled to it in any case.
        want.freq = par->sample_rate > 0 ? std::clamp(par->sample_rate, kMinDeviceRate, kMaxDeviceRate) : 44100;
        want.channels = static_cast<Uint8>(std::clamp(par->ch_layout.nb_channels, 1, 2));
        want.format = AUDIO_S16SYS;
        // At most a frame's time per buffer: closing the device waits for the buffer it plays.
        int samples = 256;
        while (samples * 2 <= want.freq / 25)
            samples <<= 1;
        want.samples = static_cast<Uint16>(samples);
        want.callback = &Player::soundCallback;
        // The device is closed in shutDown() before any member goes; SDL_CloseAudioDevice
        // waits for a callback in progress, so the callback never outlives this object.
        want.userdata = this;
        SDL_AudioSpec have{};
        dev_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                   SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
        if (dev_ == 0) {
            soundError_ = SDL_GetError();
            return false;
        }
        spec_ = have;
        if (spec_.channels > 2)
            spec_.channels = 2;
        bytesPerSec_ = static_cast<int64_t>(spec_.freq) * spec_.channels * 2;
        hwLatencyUs_ = static_cast<int64_t>(have.size) * 2 * 1000000 / std::max<int64_t>(1, bytesPerSec_);
        return true;
    }

    static void soundCallback(void* self, Uint8* stream, int len) { static_cast<Player*>(self)->fillSound(stream, len); }

    // SDL's sound thread: copies decoded sound into the device with the volume, and moves the
    // clock to the sound being heard.
    void fillSound(Uint8* stream, int len)
    {
        std::memset(stream, 0, static_cast<size_t>(len));
        const int volume = mute_ ? 0 : volume_.load();
        const int serial = serial_;
        if (soundHeldFor_ == serial)
            return;  // silence until the pictures can keep up
        int64_t heardEnd = -1;
        while (len > 0) {
            if (chunkOffset_ >= chunk_.data.size() || chunk_.serial != serial) {
                AudioItem next;
                if (!audioQueue_.TryPop(next))
                    break;  // underrun: silence
                if (next.serial != serial)
                    continue;
                if (next.end) {
                    markEnded(audioEnded_, serial);
                    clock_.Unfreeze();  // the sound is over: the pictures go on by the system clock
                    chunk_ = {};
                    chunkOffset_ = 0;
                    break;
                }
                chunk_ = std::move(next);
                chunkOffset_ = 0;
            }
            const size_t n = std::min(static_cast<size_t>(len), chunk_.data.size() - chunkOffset_);
            if (volume == SDL_MIX_MAXVOLUME)
                std::memcpy(stream, chunk_.data.data() + chunkOffset_, n);
            else if (volume > 0)
                SDL_MixAudioFormat(stream, chunk_.data.data() + chunkOffset_, AUDIO_S16SYS, static_cast<Uint32>(n),
                                   volume);
            chunkOffset_ += n;
            stream += n;
            len -= static_cast<int>(n);
            heardEnd = chunk_.pts + static_cast<int64_t>(chunkOffset_) * 1000000 / bytesPerSec_;
        }
        if (heardEnd >= 0 && serial == serial_)
            clock_.Set(std::max<int64_t>(0, heardEnd - hwLatencyUs_));
    }

    void wake()
    {
        {
            std::lock_guard lock(ctlMutex_);
        }
        ctlCv_.notify_all();
    }

    // Waits on the control variable for at most `limit` or until woken.
    void waitControl(std::chrono::microseconds limit)
    {
        std::unique_lock lock(ctlMutex_);
        ctlCv_.wait_for(lock, limit);
    }

    int64_t toUs(int64_t ts, AVRational tb) const
    {
        return av_rescale_q(ts, tb, AV_TIME_BASE_Q) - startUs_;
    }

    // ---- demux thread ----
    void demuxLoop()
    {
        bool atEnd = false;
        while (!abort_) {
            bool seek = false;
            int64_t target = 0;
            {
                std::lock_guard lock(ctlMutex_);
                if (seekRequested_) {
                    seek = true;
                    target = seekTarget_;
                    seekRequested_ = false;
                }
            }
            if (seek) {
                const int64_t ts = target + startUs_;
                avformat_seek_file(ic_, -1, INT64_MIN, ts, ts, 0);
                const int s = serial_ + 1;
                soundHeldSince_ = NowUs();
                soundHeldFor_ = vidx_ >= 0 ? s : -1;
                {
                    // A picture of the old serial that is being shown right now is out either
                    // before this or not at all: it never overwrites the target's position or
                    // takes the target's at-once picture (a seek while paused shows nothing
                    // else), and no end of the old serial is taken for one of this.
                    std::lock_guard lock(showMutex_);
                    serial_ = s;
                    position_ = target;
                    firstShownAt_ = 0;
                    stepSerial_ = s;
                    videoEnded_ = false;
                    audioEnded_ = false;
                    endSignalled_ = false;
                }
                videoPackets_.Flush(s, target);
                audioPackets_.Flush(s, target);
                videoQueue_.Flush(s);
                audioQueue_.Flush(s);
                clock_.Reset(target);
                atEnd = false;
                wake();
                continue;
            }
            const bool videoEnough = vidx_ < 0 || videoPackets_.Count() > kEnoughPackets;
            const bool audioEnough = aidx_ < 0 || audioPackets_.Count() > kEnoughPackets;
            if (atEnd || videoPackets_.Bytes() + audioPackets_.Bytes() > kMaxQueuedBytes ||
                (videoEnough && audioEnough)) {
                waitControl(10ms);
                continue;
            }
            const int ret = av_read_frame(ic_, packet_);
            if (ret < 0) {
                if (abort_)
                    break;
                // End of the file, or a part that cannot be read: what came so far plays out.
                if (vidx_ >= 0)
                    videoPackets_.PutEnd(serial_);
                if (aidx_ >= 0)
                    audioPackets_.PutEnd(serial_);
                atEnd = true;
                continue;
            }
            if (packet_->stream_index == vidx_ || packet_->stream_index == aidx_) {
                AVPacket* pkt = av_packet_alloc();
                if (!pkt) {
                    av_packet_unref(packet_);
                    continue;
                }
                av_packet_move_ref(pkt, packet_);
                (pkt->stream_index == vidx_ ? videoPackets_ : audioPackets_).Put(pkt, serial_);
            } else {
                av_packet_unref(packet_);
            }
        }
    }

    // ---- video decode thread ----

    // The first picture after a start or a seek takes the decoder several pictures (its
    // reordering delay, and one picture per frame thread) to come out. When the first packet is
    // a key frame that is itself the picture to show (at the start, or at the target), a second,
    // single-picture decoder decodes just that packet and drains it at once, so it is shown
    // while the main decoder fills up. Returns its time, or INT64_MIN when it gave nothing.
    int64_t quickFirstPicture(const AVPacket* pkt, int serial, int64_t target, int64_t frameUs)
    {
        const AVStream* st = ic_->streams[vidx_];
        if (!(pkt->flags & AV_PKT_FLAG_KEY) || pkt->pts == AV_NOPTS_VALUE)
            return INT64_MIN;
        const int64_t at = toUs(pkt->pts, st->time_base);
        // At the start any first picture is the one; at a seek, only one at the target.
        if (at + 1000 < target || (target > 0 && at > target + 1000))
            return INT64_MIN;
        if (!firstDec_) {
            firstDec_ = openDecoder(vidx_, Threads::Slice);
            if (!firstDec_)
                return INT64_MIN;
        }
        int64_t shown = INT64_MIN;
        FramePtr frame(av_frame_alloc());
        if (frame && avcodec_send_packet(firstDec_.get(), pkt) >= 0 && avcodec_send_packet(firstDec_.get(), nullptr) >= 0 &&
            avcodec_receive_frame(firstDec_.get(), frame.get()) >= 0) {
            const int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE
                                    ? toUs(frame->best_effort_timestamp, st->time_base)
                                    : at;
            if (pts + 1000 >= target && (target == 0 || pts <= target + 1000)) {
                VideoItem v;
                v.frame = std::move(frame);
                v.serial = serial;
                v.pts = pts;
                v.duration = frameUs;
                if (videoQueue_.Push(std::move(v)))
                    shown = pts;
            }
        }
        avcodec_flush_buffers(firstDec_.get());
        return shown;
    }

    // After a start or a seek the sound waits (and with it the clock) until the main decoder
    // has a picture of this serial ready, so that the pictures start in time with the sound
    // rather than late behind it while the decoder fills up.
    void releaseSound(int serial)
    {
        int held = serial;
        soundHeldFor_.compare_exchange_strong(held, -1);
    }

    void videoLoop()
    {
        const AVStream* st = ic_->streams[vidx_];
        const AVRational rate = av_guess_frame_rate(ic_, const_cast<AVStream*>(st), nullptr);
        const int64_t frameUs = (rate.num > 0 && rate.den > 0) ? av_rescale(1000000, rate.den, rate.num) : 40000;
        FramePtr frame(av_frame_alloc());
        int serial = 0;
        int64_t target = 0;
        int64_t nextPts = 0;
        bool first = true;             // the next packet is the first of this serial
        int64_t shownEarly = INT64_MIN;  // time of the picture quickFirstPicture put up
        PacketItem item;
        while (videoPackets_.Get(item)) {
            if (item.kind == PacketItem::Flush) {
                avcodec_flush_buffers(vdec_.get());
                serial = item.serial;
                target = item.target;
                nextPts = target;
                first = true;
                shownEarly = INT64_MIN;
                continue;
            }
            if (item.serial != serial) {
                av_packet_free(&item.pkt);
                continue;
            }
            if (first && item.pkt) {
                first = false;
                shownEarly = quickFirstPicture(item.pkt, serial, target, frameUs);
            }
            // Up to a seek's target nothing is shown, so pictures that no other picture refers
            // to need not be decoded at all; from the target on every picture is.
            const bool beforeTarget = item.pkt && item.pkt->pts != AV_NOPTS_VALUE &&
                                      toUs(item.pkt->pts, st->time_base) + 1000 < target;
            vdec_->skip_frame = beforeTarget ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
            const int sent = avcodec_send_packet(vdec_.get(), item.pkt);
            av_packet_free(&item.pkt);
            if (sent < 0 && sent != AVERROR(EAGAIN) && item.kind == PacketItem::Data)
                continue;  // a damaged packet: skip it
            for (;;) {
                const int ret = avcodec_receive_frame(vdec_.get(), frame.get());
                if (ret < 0)
                    break;
                int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE
                                  ? toUs(frame->best_effort_timestamp, st->time_base)
                                  : nextPts;
                nextPts = pts + frameUs;
                if (pts + 1000 < target || pts <= shownEarly) {
                    av_frame_unref(frame.get());
                    continue;  // before the seek target (a millisecond of rounding allowed), or up already
                }
                VideoItem v;
                v.frame.reset(av_frame_alloc());
                av_frame_move_ref(v.frame.get(), frame.get());
                v.serial = serial;
                v.pts = pts;
                v.duration = frameUs;
                videoQueue_.Push(std::move(v));
                releaseSound(serial);
            }
            if (item.kind == PacketItem::End) {
                VideoItem end;
                end.serial = serial;
                end.end = true;
                videoQueue_.Push(std::move(end));
                releaseSound(serial);
                avcodec_flush_buffers(vdec_.get());
            }
        }
    }

    // ---- audio decode thread ----

    // Resamples one decoded frame for the device and queues it, from `pts` on (which it moves
    // past the sound queued). The frame goes in slices that come out at most a tenth of a
    // second long each (see ResampleSlice). Sound before `target` is cut away, to the sample.
    void resampleFrame(SwrContext* swr, const AVFrame* frame, int serial, int64_t target, int64_t& pts)
    {
        const int frameBytes = spec_.channels * 2;
        const auto format = static_cast<AVSampleFormat>(frame->format);
        const bool planar = av_sample_fmt_is_planar(format) != 0;
        const int channels = frame->ch_layout.nb_channels;
        const size_t stride = static_cast<size_t>(av_get_bytes_per_sample(format)) * (planar ? 1 : channels);
        const int slice = ResampleSlice(frame->sample_rate, spec_.freq, std::max(1024, spec_.freq / 10), frame->nb_samples);
        std::vector<const uint8_t*> in(planar ? static_cast<size_t>(channels) : 1u);
        for (int done = 0; done < frame->nb_samples && !abort_; done += slice) {
            const int n = std::min(slice, frame->nb_samples - done);
            for (size_t p = 0; p < in.size(); ++p)
                in[p] = frame->extended_data[p] + static_cast<size_t>(done) * stride;
            const int outMax = swr_get_out_samples(swr, n) + 32;
            AudioItem a;
            a.data.resize(static_cast<size_t>(outMax) * frameBytes);
            uint8_t* out[1] = {a.data.data()};
            const int got = swr_convert(swr, out, outMax, in.data(), n);
            if (got <= 0)
                continue;
            a.data.resize(static_cast<size_t>(got) * frameBytes);
            const int64_t dur = static_cast<int64_t>(got) * 1000000 / spec_.freq;
            a.pts = pts;
            pts += dur;
            if (a.pts < target) {
                if (a.pts + dur <= target)
                    continue;
                const size_t cut = static_cast<size_t>((target - a.pts) * spec_.freq / 1000000) * frameBytes;
                a.data.erase(a.data.begin(),
                             a.data.begin() + static_cast<std::ptrdiff_t>(std::min(cut, a.data.size())));
                a.pts = target;
            }
            a.serial = serial;
            if (!audioQueue_.Push(std::move(a)))
                return;  // a seek or the stop
        }
    }

    void audioLoop()
    {
        const AVStream* st = ic_->streams[aidx_];
        FramePtr frame(av_frame_alloc());
        ResamplerPtr swr;
        int inRate = 0, inFormat = -1;
        AVChannelLayout inLayout{};
        AVChannelLayout outLayout{};
        av_channel_layout_default(&outLayout, spec_.channels);
        int serial = 0;
        int64_t target = 0;
        int64_t nextPts = 0;
        PacketItem item;
        while (audioPackets_.Get(item)) {
            if (item.kind == PacketItem::Flush) {
                avcodec_flush_buffers(adec_.get());
                serial = item.serial;
                target = item.target;
                nextPts = target;
                if (swr)
                    swr_init(swr.get());  // forget the samples held back from before the seek
                continue;
            }
            if (item.serial != serial) {
                av_packet_free(&item.pkt);
                continue;
            }
            avcodec_send_packet(adec_.get(), item.pkt);
            av_packet_free(&item.pkt);
            for (;;) {
                if (avcodec_receive_frame(adec_.get(), frame.get()) < 0)
                    break;
                if (!swr || frame->sample_rate != inRate || frame->format != inFormat ||
                    av_channel_layout_compare(&frame->ch_layout, &inLayout) != 0) {
                    swr.reset();
                    av_channel_layout_uninit(&inLayout);
                    av_channel_layout_copy(&inLayout, &frame->ch_layout);
                    inRate = frame->sample_rate;
                    inFormat = frame->format;
                    SwrContext* made = nullptr;
                    const bool set = swr_alloc_set_opts2(&made, &outLayout, AV_SAMPLE_FMT_S16, spec_.freq, &inLayout,
                                                         static_cast<AVSampleFormat>(inFormat), inRate, 0, nullptr) >= 0;
                    swr.reset(made);
                    if (!set || swr_init(swr.get()) < 0) {
                        swr.reset();
                        av_frame_unref(frame.get());
                        continue;
                    }
                }
                nextPts = frame->best_effort_timestamp != AV_NOPTS_VALUE
                              ? toUs(frame->best_effort_timestamp, st->time_base)
                              : nextPts;
                resampleFrame(swr.get(), frame.get(), serial, target, nextPts);
                av_frame_unref(frame.get());
            }
            if (item.kind == PacketItem::End) {
                AudioItem end;
                end.serial = serial;
                end.end = true;
                audioQueue_.Push(std::move(end));
                avcodec_flush_buffers(adec_.get());
            }
        }
        swr.reset();
        av_channel_layout_uninit(&inLayout);
        av_channel_layout_uninit(&outLayout);
    }

    // ---- picture thread ----
    void presentLoop()
    {
        int lastSerial = -1;
        int64_t lastReported = -1;
        while (!abort_) {
            if (const int serial = serial_; soundHeldFor_ == serial && NowUs() - soundHeldSince_ > kSoundHoldLimitUs)
                releaseSound(serial);
            if (checkEnd())
                continue;
            if (vidx_ < 0) {
                presentSoundOnly(lastSerial, lastReported);
                continue;
            }
            bool have = false, end = false, nextDue = false;
            int serial = 0;
            int64_t pts = 0, duration = 0, nextPts = 0;
            have = videoQueue_.Front([&](const VideoItem& first, const VideoItem* second) {
                serial = first.serial;
                pts = first.pts;
                duration = first.duration;
                end = first.end;
                if (second && !second->end && second->serial == first.serial) {
                    nextDue = true;
                    nextPts = second->pts;
                }
            });
            if (!have) {
                videoQueue_.WaitNotEmpty(10ms);
                continue;
            }
            if (serial != serial_) {
                videoQueue_.Pop();
                continue;
            }
            if (end) {
                videoQueue_.Pop();
                markEnded(videoEnded_, serial);
                continue;
            }
            const bool step = stepSerial_ == serial;
            if (paused_ && !step) {
                waitControl(20ms);
                continue;
            }
            if (!step) {
                if (clock_.Frozen()) {
                    // Waiting for the sound to start; without sound (or sound that never comes
                    // for this part) the pictures set the clock going.
                    if (!adec_ || (firstShownAt_ > 0 && NowUs() - firstShownAt_ > 300000))
                        clock_.Unfreeze();
                    else {
                        waitControl(5ms);
                        continue;
                    }
                }
                const int64_t now = clock_.Get();
                const int64_t diff = pts - now;
                if (diff > 1000) {
                    waitControl(std::chrono::microseconds(std::min<int64_t>(diff, 20000)));
                    continue;
                }
                // The first picture after a start or a seek is always shown, however late a
                // busy machine makes it.
                if (lastSerial == serial && diff < -duration && nextDue && nextPts <= now) {
                    videoQueue_.Pop();  // late, and the next one is due already
                    continue;
                }
            }
            VideoItem item;
            if (!videoQueue_.TryPopOf(serial, item))
                continue;
            show(item, step);
            lastSerial = item.serial;
        }
    }

    // Sound only: positions follow the clock; the panel stays black.
    void presentSoundOnly(int& lastSerial, int64_t& lastReported)
    {
        waitControl(40ms);
        const int serial = serial_;
        if (serial != lastSerial || stepSerial_ == serial) {
            lastSerial = serial;
            int pending = serial;
            stepSerial_.compare_exchange_strong(pending, -1);
            lastReported = position_;
            events_->Position(position_);
            return;
        }
        if (paused_)
            return;
        // The sound's clock may step back a little when a buffer is taken: positions only rise.
        const int64_t p = std::max<int64_t>(lastReported, clock_.Get());
        if (p != lastReported) {
            position_ = durationUs_ > 0 ? std::min(p, durationUs_) : p;
            lastReported = p;
            events_->Position(position_);
        }
    }

    // Marks the video or the sound of `serial` as played out, unless a seek came in between.
    void markEnded(std::atomic<bool>& ended, int serial)
    {
        std::lock_guard lock(showMutex_);
        if (serial == serial_)
            ended = true;
    }

    bool checkEnd()
    {
        if (endSignalled_ || paused_ || !started_)
            return false;
        {
            // Decided against seeks: ends that a seek has just taken back do not count.
            std::lock_guard lock(showMutex_);
            const bool videoDone = vidx_ < 0 || videoEnded_;
            const bool soundDone = !adec_ || audioEnded_;
            if (!videoDone || !soundDone)
                return false;
            endSignalled_ = true;
            paused_ = true;
            clock_.SetPaused(true);
            events_->State(TPlayState::psEnd);
        }
        // Outside the lock: the sound callback takes it while SDL holds the device's lock.
        if (dev_)
            SDL_PauseAudioDevice(dev_, 1);
        return true;
    }

    void show(VideoItem& item, bool step)
    {
        AVFrame* f = item.frame.get();
        const int dw = displayW_, dh = displayH_;
        AVRational sar = f->sample_aspect_ratio;
        if (sar.num <= 0 || sar.den <= 0)
            sar = {1, 1};
        // The shape of the upright picture, its pixels made square.
        const bool sideways = rotation_ == 90 || rotation_ == 270;
        double aspect = static_cast<double>(f->width) * sar.num / (static_cast<double>(f->height) * sar.den);
        if (sideways)
            aspect = 1.0 / aspect;
        int w = dw, h = dh;
        if (static_cast<double>(dw) / dh > aspect)
            w = std::max(1, static_cast<int>(std::lround(dh * aspect)));
        else
            h = std::max(1, static_cast<int>(std::lround(dw / aspect)));
        // Scaled as stored, then turned upright (cheap at the panel's size).
        const int sw = sideways ? h : w, sh = sideways ? w : h;
        const int flags = (sw < f->width || sh < f->height) ? SWS_AREA : SWS_BILINEAR;
        RenewScaler(sws_, f->width, f->height, static_cast<AVPixelFormat>(f->format), sw, sh, AV_PIX_FMT_BGRA,
                    flags);
        if (!sws_)
            return;
        TPlayerPicture pic;
        pic.Width = w;
        pic.Height = h;
        pic.Stride = FFALIGN(w * 4, 64);
        // Rows aligned and padded: the scaler writes whole blocks of pixels.
        const int scaledStride = FFALIGN(sw * 4, 64);
        std::vector<uint8_t>& scaled = rotation_ ? turnBuffer_ : pic.Bits;
        scaled.resize(static_cast<size_t>(scaledStride) * sh + 256);
        uint8_t* dst[4] = {scaled.data(), nullptr, nullptr, nullptr};
        int dstStride[4] = {scaledStride, 0, 0, 0};
        sws_scale(sws_.get(), f->data, f->linesize, 0, f->height, dst, dstStride);
        if (rotation_) {
            pic.Bits.resize(static_cast<size_t>(pic.Stride) * h);
            for (int y = 0; y < h; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(pic.Bits.data() + static_cast<size_t>(y) * pic.Stride);
                for (int x = 0; x < w; ++x) {
                    int sx = 0, sy = 0;
                    StoredPixel(rotation_, x, y, sw, sh, sx, sy);
                    std::memcpy(&row[x], scaled.data() + static_cast<size_t>(sy) * scaledStride + static_cast<size_t>(sx) * 4,
                                4);
                }
            }
        }
        pic.Pts = item.pts;
        pic.Clock = clock_.Get();
        std::lock_guard showLock(showMutex_);
        if (item.serial != serial_)
            return;  // a seek came while it was scaled
        {
            std::lock_guard lock(lastMutex_);
            lastShown_ = std::move(item.frame);
        }
        if (step) {
            int pending = item.serial;
            if (stepSerial_.compare_exchange_strong(pending, -1))
                firstShownAt_ = NowUs();
        }
        position_ = item.pts;
        events_->Picture(std::move(pic));
        events_->Position(item.pts);
    }

    void shutDown()
    {
        abort_ = true;
        videoPackets_.Abort();
        audioPackets_.Abort();
        videoQueue_.Abort();
        audioQueue_.Abort();
        wake();
        if (dev_) {
            SDL_CloseAudioDevice(dev_);  // waits for a callback in progress
            dev_ = 0;
        }
        for (std::thread* t : {&demux_, &videoThread_, &audioThread_, &presenter_})
            if (t->joinable())
                t->join();
        if (sdlAudio_) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            sdlAudio_ = false;
        }
        closeFile();
    }

    void closeFile()
    {
        if (dev_) {
            SDL_CloseAudioDevice(dev_);
            dev_ = 0;
        }
        vdec_.reset();
        firstDec_.reset();
        adec_.reset();
        sws_.reset();
        if (input_)
            CloseInputFile(input_, false);
        ic_ = nullptr;
        std::lock_guard lock(lastMutex_);
        lastShown_.reset();
    }

    IPlayerEvents* events_ = nullptr;
    InputPtr input_;
    AVFormatContext* ic_ = nullptr;  // input_'s context while it is open
    CodecContextPtr vdec_;
    CodecContextPtr adec_;
    CodecContextPtr firstDec_;  // video thread only: see quickFirstPicture
    AVPacket* packet_ = nullptr;
    ScalerPtr sws_;  // picture thread only
    std::vector<uint8_t> turnBuffer_;  // picture thread only: the scaled picture before it is turned
    int rotation_ = 0;  // clockwise turn that shows the pictures upright
    std::string error_;
    std::string soundError_;
    int vidx_ = -1, aidx_ = -1;
    int64_t startUs_ = 0;
    int64_t durationUs_ = 0;
    bool started_ = false;

    std::atomic<bool> abort_{false};
    std::atomic<bool> paused_{false};
    // The serial whose first picture is shown at once, also when paused (-1: none). A serial
    // rather than a flag: a picture of an earlier serial shown late cannot take a seek's.
    std::atomic<int> stepSerial_{-1};
    std::atomic<int> serial_{0};
    std::atomic<int> soundHeldFor_{-1};  // the serial whose sound waits for its pictures (-1: none)
    std::atomic<int64_t> soundHeldSince_{0};
    std::atomic<int64_t> position_{0};
    std::atomic<int64_t> firstShownAt_{0};
    std::atomic<bool> videoEnded_{false}, audioEnded_{false}, endSignalled_{false};
    std::atomic<int> displayW_{1}, displayH_{1};
    std::atomic<int> volume_{SDL_MIX_MAXVOLUME};
    std::atomic<bool> mute_{false};

    // Orders a seek's change of serial against the showing of a picture and the ends.
    std::mutex showMutex_;
    std::mutex ctlMutex_;
    std::condition_variable ctlCv_;
    bool seekRequested_ = false;
    int64_t seekTarget_ = 0;

    PlayClock clock_;
    PacketQueue videoPackets_, audioPackets_;
    FrameQueue<VideoItem> videoQueue_{kVideoFrames};
    FrameQueue<AudioItem> audioQueue_{kAudioChunks};

    mutable std::mutex lastMutex_;
    FramePtr lastShown_;

    // Sound device; the chunk being played belongs to SDL's sound thread.
    bool sdlAudio_ = false;
    SDL_AudioDeviceID dev_ = 0;
    SDL_AudioSpec spec_{};
    int64_t bytesPerSec_ = 1;
    int64_t hwLatencyUs_ = 0;
    AudioItem chunk_;
    size_t chunkOffset_ = 0;

    std::thread demux_, videoThread_, audioThread_, presenter_;
};

}  // namespace

std::unique_ptr<IPlayer> MakePlayer() { return std::make_unique<Player>(); }

}  // namespace zengine
