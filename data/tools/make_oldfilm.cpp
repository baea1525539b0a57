// Writes the Old Film texture: a short, light, grainy film strip (dust specks, the odd hair, a
// faint flicker and darker corners) that the Old Film effect multiplies into the picture. Near
// white everywhere, so it only darkens a little. The same build always writes the same bytes.
//
//   make_oldfilm <output file>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace {

// At 25 frames a second, 125 frames run five seconds; main also uses Rate as the key-frame
// interval, so there is one key frame a second.
constexpr int Width = 320, Height = 240, Rate = 25, Frames = 125;  // five seconds

// Our own generator, so the texture does not depend on the C library's.
struct Generator {
    // The state must not start at zero, because shifting and xoring zero always gives zero again;
    // main seeds it with a fixed nonzero value so each run draws the same sequence.
    uint32_t s;
    uint32_t Next()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    // Keeps the top 24 bits and divides by 2^24, so the result lies in [0, 1) and never reaches 1.
    double Unit() { return (Next() >> 8) / 16777216.0; }           // 0 .. 1
    double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }
    // Truncation of Unit() * n gives 0 .. n-1, for example Int(6) gives 0 to 5.
    int Int(int n) { return static_cast<int>(Unit() * n); }
};

// A hair's start point, direction in radians, turn added per half-pixel step, length in pixels,
// luma, and the frames it still shows.
struct Hair {
    double x, y, angle, bend, length, shade;
    int framesLeft;
};

// Luma of one frame, full range 0 .. 255 before it is mapped to the video range.
void PaintFrame(std::vector<float>& luma, Generator& g, double flicker, std::vector<Hair>& hairs)
{
    // Grain in two sizes: soft clumps from a coarse grid, and a fine sparkle.
    constexpr int GW = Width / 2 + 2, GH = Height / 2 + 2;
    // One random value per 2x2 pixels, plus a margin so x0 + 1 and y0 + 1 stay inside: x = 319
    // gives gx = 159.5, x0 = 159, x0 + 1 = 160, below GW = 162.
    std::vector<float> coarse(GW * GH);
    for (float& v : coarse)
        v = static_cast<float>(g.Range(-7.0, 7.0));
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const double gx = x / 2.0, gy = y / 2.0;
            const int x0 = static_cast<int>(gx), y0 = static_cast<int>(gy);
            const double fx = gx - x0, fy = gy - y0;
            // Bilinear interpolation between the four surrounding grid values, which turns the
            // coarse grid into soft clumps.
            const double grain = (1 - fy) * ((1 - fx) * coarse[y0 * GW + x0] + fx * coarse[y0 * GW + x0 + 1])
                                 + fy * ((1 - fx) * coarse[(y0 + 1) * GW + x0] + fx * coarse[(y0 + 1) * GW + x0 + 1]);
            const double dx = (x - Width / 2.0) / (Width / 2.0), dy = (y - Height / 2.0) / (Height / 2.0);
            // dx and dy run from -1 to 1, so the centre loses nothing and each corner, where (1 +
            // 1) / 2 = 1, loses the full 16.
            const double vignette = 16.0 * std::pow((dx * dx + dy * dy) / 2.0, 1.5);
            // Base 247 plus flicker, coarse grain of ±7 and fine grain of ±3; the sum can pass 255
            // and is clamped only when it is written to the frame.
            luma[y * Width + x] = static_cast<float>(247.0 + flicker + grain + g.Range(-3.0, 3.0) - vignette);
        }

    // Dust: a few dark specks of irregular shape.
    const int specks = g.Int(6);
    for (int i = 0; i < specks; ++i) {
        const double cx = g.Range(0, Width), cy = g.Range(0, Height);
        // ry is rx scaled by 0.5 .. 1.5, so specks are ellipses of 0.6 to about 3.9 pixels.
        const double rx = g.Range(0.6, 2.6), ry = rx * g.Range(0.5, 1.5);
        const double shade = g.Range(60, 170);
        // The box reaches one pixel past the ellipse so the ragged edge below can spill over it.
        for (int y = static_cast<int>(cy - ry - 1); y <= cy + ry + 1; ++y)
            for (int x = static_cast<int>(cx - rx - 1); x <= cx + rx + 1; ++x) {
                if (x < 0 || y < 0 || x >= Width || y >= Height)
                    continue;
                const double d = std::hypot((x - cx) / rx, (y - cy) / ry);
                // A fresh random threshold per pixel, up to d = 1.3, makes the outline irregular.
                if (d < 1.0 + 0.3 * g.Unit()) {
                    float& v = luma[y * Width + x];
                    // Taking the minimum keeps the darker of grain and speck; the shade rises
                    // toward the edge, from shade at d = 0 to shade + 60 at d = 1.
                    v = static_cast<float>(std::min<double>(v, shade + 60 * d * d));
                }
            }
    }

    // Now and then a hair that stays for a few frames.
    if (g.Int(14) == 0)
        hairs.push_back({g.Range(20, Width - 20), g.Range(20, Height - 20), g.Range(0, 6.283), g.Range(-0.08, 0.08),
                         g.Range(15, 55), g.Range(90, 170), 2 + g.Int(3)});
    // Each hair is traced in half-pixel steps, turning by bend at each step, so it curves
    // slightly; points that fall off the picture are skipped.
    for (Hair& h : hairs) {
        double x = h.x, y = h.y, a = h.angle;
        for (double t = 0; t < h.length; t += 0.5) {
            const int px = static_cast<int>(x), py = static_cast<int>(y);
            if (px >= 0 && py >= 0 && px < Width && py < Height) {
                float& v = luma[py * Width + px];
                v = static_cast<float>(std::min<double>(v, h.shade));
            }
            x += 0.5 * std::cos(a);
            y += 0.5 * std::sin(a);
            a += h.bend;
        }
        // Each frame moves a hair by up to 0.7 pixels in each direction, so it drifts.
        h.x += g.Range(-0.7, 0.7);
        h.y += g.Range(-0.7, 0.7);
        --h.framesLeft;
    }
    std::erase_if(hairs, [](const Hair& h) { return h.framesLeft <= 0; });
}

// Prints what failed and, for a negative FFmpeg error code, FFmpeg's text for it; returns 1 as
// main's exit code.
int Fail(const char* what, int err = 0)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = "";
    if (err < 0)
        av_strerror(err, text, sizeof text);
    std::fprintf(stderr, "make_oldfilm: %s %s\n", what, text);
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_oldfilm <output file>\n");
        return 2;
    }
    const std::string target = argv[1];
    // A failed run leaves at most the .part file, and an existing target stays as it was.
    const std::string temp = target + ".part";  // renamed only once the file is complete

    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec)
        return Fail("no MPEG-4 encoder in this FFmpeg");
    AVFormatContext* oc = nullptr;
    int err = avformat_alloc_output_context2(&oc, nullptr, "avi", temp.c_str());
    if (err < 0)
        return Fail("cannot set up the AVI writer:", err);
    oc->flags |= AVFMT_FLAG_BITEXACT;  // no library version in the file
    AVStream* st = avformat_new_stream(oc, nullptr);
    AVCodecContext* cc = avcodec_alloc_context3(codec);
    cc->width = Width;
    cc->height = Height;
    cc->pix_fmt = AV_PIX_FMT_YUV420P;
    cc->time_base = AVRational{1, Rate};
    cc->framerate = AVRational{Rate, 1};
    cc->gop_size = Rate;
    cc->max_b_frames = 0;
    // One thread and no B-frames, together with the bit-exact flags, keep the encoded bytes the
    // same from run to run.
    cc->thread_count = 1;
    cc->flags |= AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_BITEXACT;
    // AV_CODEC_FLAG_QSCALE with FF_QP2LAMBDA * 3 encodes every frame at the fixed quantizer 3, not
    // at a target bit rate.
    cc->global_quality = FF_QP2LAMBDA * 3;
    if (oc->oformat->flags & AVFMT_GLOBALHEADER)
        cc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((err = avcodec_open2(cc, codec, nullptr)) < 0)
        return Fail("cannot open the MPEG-4 encoder:", err);
    // Copied after avcodec_open2 so that the stream parameters include whatever the opened encoder
    // set.
    avcodec_parameters_from_context(st->codecpar, cc);
    st->time_base = cc->time_base;
    if ((err = avio_open(&oc->pb, temp.c_str(), AVIO_FLAG_WRITE)) < 0)
        return Fail("cannot write", err);
    if ((err = avformat_write_header(oc, nullptr)) < 0)
        return Fail("cannot write the file header:", err);

    AVFrame* frame = av_frame_alloc();
    frame->format = cc->pix_fmt;
    frame->width = Width;
    frame->height = Height;
    av_frame_get_buffer(frame, 0);
    AVPacket* pkt = av_packet_alloc();

    // Sends one frame, or with nullptr starts the flush, then writes every packet the encoder has
    // ready; EAGAIN (wants more input) and EOF (flushed) both count as success.
    auto drain = [&](AVFrame* f) -> int {
        int e = avcodec_send_frame(cc, f);
        if (e < 0)
            return e;
        while ((e = avcodec_receive_packet(cc, pkt)) >= 0) {
            // The muxer may change the stream's time base while writing the header, so packet
            // times are converted from the encoder's 1/25.
            av_packet_rescale_ts(pkt, cc->time_base, st->time_base);
            pkt->stream_index = st->index;
            if ((e = av_interleaved_write_frame(oc, pkt)) < 0)
                return e;
        }
        return e == AVERROR(EAGAIN) || e == AVERROR_EOF ? 0 : e;
    };

    Generator g{0x5EED0F11u};
    std::vector<float> luma(Width * Height);
    std::vector<Hair> hairs;
    double flicker = 0;
    for (int i = 0; i < Frames; ++i) {
        // A damped random walk: each frame keeps 0.6 of the last value and adds up to ±2.5, so the
        // flicker stays within ±6.25 and changes smoothly.
        flicker = 0.6 * flicker + g.Range(-2.5, 2.5);
        PaintFrame(luma, g, flicker, hairs);
        // The encoder may still hold the previous buffer, so the frame gets its own buffer before
        // it is overwritten.
        av_frame_make_writable(frame);
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                const double v = std::clamp<double>(luma[y * Width + x], 0.0, 255.0);
                // Maps 0 .. 255 onto the video range 16 .. 235 with rounding: 255 gives 16 + 219 +
                // 0.5, stored as 235.
                frame->data[0][y * frame->linesize[0] + x] = static_cast<uint8_t>(16.0 + v * 219.0 / 255.0 + 0.5);
            }
        // Both 160x120 chroma planes are set to neutral 128, so the texture has no colour.
        for (int p = 1; p < 3; ++p)
            for (int y = 0; y < Height / 2; ++y)
                std::fill_n(frame->data[p] + y * frame->linesize[p], Width / 2, uint8_t{128});
        frame->pts = i;
        if ((err = drain(frame)) < 0)
            return Fail("cannot encode a frame:", err);
    }
    // A null frame flushes the encoder so the last packets reach the file before the trailer.
    if ((err = drain(nullptr)) < 0)
        return Fail("cannot finish the encoding:", err);
    if ((err = av_write_trailer(oc)) < 0)
        return Fail("cannot finish the file:", err);

    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&cc);
    avio_closep(&oc->pb);
    avformat_free_context(oc);

    std::error_code ec;
    // Replaces any existing target.
    std::filesystem::rename(temp, target, ec);
    if (ec)
        return Fail(("cannot rename to " + target + ": " + ec.message()).c_str());
    return 0;
}
