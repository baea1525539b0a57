// Writing one picture as an image file with the FFmpeg image encoders.
#include "media/engine/Common.h"
#include "media/engine/Player.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zengine {
namespace {

struct EncoderChoice {
    AVCodecID codec;
    AVPixelFormat format;
};

EncoderChoice ChoiceFor(TPictureFormat format)
{
    switch (format) {
    case TPictureFormat::Jpeg: return {AV_CODEC_ID_MJPEG, AV_PIX_FMT_YUVJ444P};
    case TPictureFormat::Bmp: return {AV_CODEC_ID_BMP, AV_PIX_FMT_BGR24};
    case TPictureFormat::Tga: return {AV_CODEC_ID_TARGA, AV_PIX_FMT_BGR24};
    case TPictureFormat::Tiff: return {AV_CODEC_ID_TIFF, AV_PIX_FMT_RGB24};
    case TPictureFormat::Gif: return {AV_CODEC_ID_GIF, AV_PIX_FMT_PAL8};
    case TPictureFormat::Png: return {AV_CODEC_ID_PNG, AV_PIX_FMT_RGB24};
    }
    return {AV_CODEC_ID_PNG, AV_PIX_FMT_RGB24};
}

// GIF holds at most 256 colours: a fixed 6 x 7 x 6 palette (green gets the extra step, as the
// eye is most sensitive to it), each pixel mapped to its nearest entry.
void FillPalette8(const TFastDIB& picture, AVFrame* frame)
{
    auto* palette = reinterpret_cast<uint32_t*>(frame->data[1]);
    for (int i = 0; i < 256; ++i)
        palette[i] = 0xff000000u;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 7; ++g)
            for (int b = 0; b < 6; ++b) {
                const uint32_t rv = static_cast<uint32_t>(r * 255 / 5), gv = static_cast<uint32_t>(g * 255 / 6),
                               bv = static_cast<uint32_t>(b * 255 / 5);
                palette[(r * 7 + g) * 6 + b] = 0xff000000u | (rv << 16) | (gv << 8) | bv;
            }
    for (int y = 0; y < picture.Height; ++y) {
        const uint8_t* src = picture.Row(picture.Height - 1 - y);
        uint8_t* dst = frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0];
        for (int x = 0; x < picture.Width; ++x) {
            const uint8_t* p = src + static_cast<ptrdiff_t>(x) * picture.BytesPerPixel;
            const int r = (p[2] * 5 + 127) / 255, g = (p[1] * 6 + 127) / 255, b = (p[0] * 5 + 127) / 255;
            dst[x] = static_cast<uint8_t>((r * 7 + g) * 6 + b);
        }
    }
}

bool FillFrame(const TFastDIB& picture, AVFrame* frame)
{
    if (frame->format == AV_PIX_FMT_PAL8) {
        FillPalette8(picture, frame);
        return true;
    }
    // The picture is copied into a padded frame first: the scaler reads whole blocks of pixels.
    AVFrame* src = av_frame_alloc();
    if (!src)
        return false;
    src->width = picture.Width;
    src->height = picture.Height;
    src->format = picture.BytesPerPixel == 4 ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_BGR24;
    if (av_frame_get_buffer(src, 64) < 0) {
        av_frame_free(&src);
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.BytesPerPixel);
    for (int y = 0; y < picture.Height; ++y)
        std::memcpy(src->data[0] + static_cast<ptrdiff_t>(y) * src->linesize[0], picture.Row(picture.Height - 1 - y),
                    rowBytes);
    const ScalerPtr sws(sws_getContext(picture.Width, picture.Height, static_cast<AVPixelFormat>(src->format),
                                       picture.Width, picture.Height, static_cast<AVPixelFormat>(frame->format),
                                       SWS_POINT | SWS_FULL_CHR_H_INT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr));
    if (sws)
        sws_scale(sws.get(), src->data, src->linesize, 0, picture.Height, frame->data, frame->linesize);
    av_frame_free(&src);
    return sws != nullptr;
    return true;
}

// Encodes one picture into the bytes of a whole image file.
std::string Encode(const TFastDIB& picture, TPictureFormat format, std::vector<uint8_t>& bytes)
{
    const EncoderChoice choice = ChoiceFor(format);
    const AVCodec* codec = avcodec_find_encoder(choice.codec);
    if (!codec)
        return "the image encoder is missing";
    const CodecContextPtr enc(avcodec_alloc_context3(codec));
    AVFrame* frame = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    std::string error;
    auto fail = [&](const std::string& why, int code = 0) {
        error = code ? why + ": " + ErrorText(code) : why;
    };
    do {
        if (!enc || !frame || !pkt) {
            fail("out of memory");
            break;
        }
        enc->width = picture.Width;
        enc->height = picture.Height;
        enc->pix_fmt = choice.format;
        enc->time_base = {1, 25};
        switch (format) {
        case TPictureFormat::Jpeg:
            // Highest quality: the finest quantiser.
            enc->flags |= AV_CODEC_FLAG_QSCALE;
            enc->global_quality = FF_QP2LAMBDA;
            enc->qmin = enc->qmax = 1;
            enc->color_range = AVCOL_RANGE_JPEG;
            break;
        case TPictureFormat::Tiff:
            av_opt_set(enc->priv_data, "compression_algo", "lzw", 0);
            break;
        case TPictureFormat::Png:
            av_opt_set(enc->priv_data, "pred", "paeth", 0);
            enc->compression_level = 9;
            break;
        default:
            break;
        }
        int ret = avcodec_open2(enc.get(), codec, nullptr);
        if (ret < 0) {
            fail("the image encoder cannot be opened", ret);
            break;
        }
        frame->width = picture.Width;
        frame->height = picture.Height;
        frame->format = choice.format;
        if (format == TPictureFormat::Jpeg)
            frame->quality = enc->global_quality;
        ret = av_frame_get_buffer(frame, 0);
        if (ret < 0 || !FillFrame(picture, frame)) {
            fail("the picture cannot be converted", ret);
            break;
        }
        frame->pts = 0;
        ret = avcodec_send_frame(enc.get(), frame);
        if (ret >= 0)
            ret = avcodec_send_frame(enc.get(), nullptr);
        while (ret >= 0) {
            ret = avcodec_receive_packet(enc.get(), pkt);
            if (ret < 0)
                break;
            bytes.insert(bytes.end(), pkt->data, pkt->data + pkt->size);
            av_packet_unref(pkt);
        }
        if (ret != AVERROR_EOF) {
            fail("the picture cannot be encoded", ret);
            break;
        }
    } while (false);
    av_packet_free(&pkt);
    av_frame_free(&frame);
    if (error.empty() && bytes.empty())
        error = "the encoder gave no picture";
    return error;
}

// The GIF encoder writes the picture only; the file's header and trailer come from the muxer.
std::string WrapGif(const TFastDIB& picture, std::vector<uint8_t>& bytes)
{
    const AVOutputFormat* fmt = av_guess_format("gif", nullptr, nullptr);
    AVFormatContext* oc = nullptr;
    if (!fmt || avformat_alloc_output_context2(&oc, fmt, nullptr, nullptr) < 0)
        return "the GIF writer is missing";
    std::string error;
    AVStream* st = avformat_new_stream(oc, nullptr);
    uint8_t* buffer = nullptr;
    do {
        if (!st || avio_open_dyn_buf(&oc->pb) < 0) {
            error = "out of memory";
            break;
        }
        st->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
        st->codecpar->codec_id = AV_CODEC_ID_GIF;
        st->codecpar->width = picture.Width;
        st->codecpar->height = picture.Height;
        st->codecpar->format = AV_PIX_FMT_PAL8;
        st->time_base = {1, 25};
        AVDictionary* opts = nullptr;
        av_dict_set(&opts, "loop", "-1", 0);  // a still picture, not an animation
        int ret = avformat_write_header(oc, &opts);
        av_dict_free(&opts);
        if (ret < 0) {
            error = "the GIF header cannot be written: " + ErrorText(ret);
            break;
        }
        AVPacket* pkt = av_packet_alloc();
        pkt->data = bytes.data();
        pkt->size = static_cast<int>(bytes.size());
        pkt->stream_index = st->index;
        pkt->pts = pkt->dts = 0;
        pkt->flags |= AV_PKT_FLAG_KEY;
        ret = av_write_frame(oc, pkt);
        av_packet_free(&pkt);
        if (ret >= 0)
            ret = av_write_trailer(oc);
        if (ret < 0) {
            error = "the GIF file cannot be written: " + ErrorText(ret);
            break;
        }
    } while (false);
    if (oc->pb) {
        const int size = avio_close_dyn_buf(oc->pb, &buffer);
        oc->pb = nullptr;
        if (error.empty())
            bytes.assign(buffer, buffer + size);
        av_free(buffer);
    }
    avformat_free_context(oc);
    return error;
}

}  // namespace

std::string WritePictureFile(const TFastDIB& picture, const std::string& path, TPictureFormat format)
{
    if (picture.Width <= 0 || picture.Height <= 0 ||
        picture.Bits.size() < static_cast<size_t>(picture.RowBytes()) * static_cast<size_t>(picture.Height))
        return path + ": there is no picture to save";
    std::vector<uint8_t> bytes;
    std::string why = Encode(picture, format, bytes);
    if (why.empty() && format == TPictureFormat::Gif && !(bytes.size() > 3 && std::memcmp(bytes.data(), "GIF", 3) == 0))
        why = WrapGif(picture, bytes);
    if (!why.empty())
        return path + ": " + why;
    // Created exclusively: a file of that name is never replaced.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return path + ": " + std::strerror(errno);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const std::string reason = std::strerror(errno);
            ::close(fd);
            ::unlink(path.c_str());
            return path + ": " + reason;
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) {
        const std::string reason = std::strerror(errno);
        ::unlink(path.c_str());
        return path + ": " + reason;
    }
    return {};
}

}  // namespace zengine
