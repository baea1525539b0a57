// Writing one picture as an image file: JPEG with libjpeg and TIFF with libtiff (the FFmpeg
// encoders cannot write quality-100 tables or a TIFF predictor), the others with the FFmpeg
// image encoders.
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
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <jpeglib.h>
#include <tiffio.h>

namespace zengine {
namespace {

// One picture row, top row first, as RGB bytes.
void RgbRow(const TFastDIB& picture, int y, uint8_t* out)
{
    // Rows are read bottom row first and pixels as B, G, R (plus a fourth byte when BytesPerPixel
    // is 4). So row y reads source row Height-1-y and swaps bytes 0 and 2; e.g. with Height 480, y
    // 0 reads row 479.
    const uint8_t* src = picture.Row(picture.Height - 1 - y);
    for (int x = 0; x < picture.Width; ++x, src += picture.BytesPerPixel, out += 3) {
        out[0] = src[2];
        out[1] = src[1];
        out[2] = src[0];
    }
}

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back to
// the compressing function, which holds nothing that needs destroying.
struct JpegErrors {
    // Must stay the first member: libjpeg holds only a pointer to mgr, and JpegErrorExit casts
    // that pointer back to the whole struct.
    jpeg_error_mgr mgr;
    // Set by the setjmp in CompressJpeg and only usable while that call is running.
    std::jmp_buf back;
    // Filled by format_message before the jump, so EncodeJpeg can quote libjpeg's own reason.
    char message[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr cinfo)
{
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    // Returns control to the setjmp in CompressJpeg, which destroys the compressor and returns
    // false.
    std::longjmp(errors->back, 1);
}

// Quality 100: every quantisation table entry is 1; no colour subsampling.
// `row` has room for one RGB row. Returns false with `errors->message` set on failure.
bool CompressJpeg(const TFastDIB& picture, uint8_t* row, JpegErrors* errors, unsigned char** out,
                  unsigned long* size)
{
    jpeg_compress_struct cinfo;
    // Zeroed before any libjpeg call, so the error path's jpeg_destroy_compress meets a defined
    // struct even when the failure comes early.
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&errors->mgr);
    // Replaces libjpeg's default error_exit, which would end the process, with the jump back into
    // this function.
    errors->mgr.error_exit = JpegErrorExit;
    // setjmp returns 0 on the first pass; a later longjmp from JpegErrorExit returns here a second
    // time with 1.
    if (setjmp(errors->back)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    // libjpeg allocates and grows *out itself; EncodeJpeg frees it with free on both success and
    // failure.
    jpeg_mem_dest(&cinfo, out, size);
    cinfo.image_width = static_cast<JDIMENSION>(picture.Width);
    cinfo.image_height = static_cast<JDIMENSION>(picture.Height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    // jpeg_set_defaults gives the first component 2x2 sampling factors, so every component is
    // reset to 1x1.
    for (int c = 0; c < cinfo.num_components; ++c)
        cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);
    // next_scanline advances by one with each jpeg_write_scanlines call, so rows go in top first
    // until all image_height are written; the one row buffer is reused for each.
    while (cinfo.next_scanline < cinfo.image_height) {
        RgbRow(picture, static_cast<int>(cinfo.next_scanline), row);
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

std::string EncodeJpeg(const TFastDIB& picture, std::vector<uint8_t>& bytes)
{
    // Width*3 bytes: one RGB row whatever BytesPerPixel is, since RgbRow drops any fourth byte.
    std::vector<uint8_t> row(static_cast<size_t>(picture.Width) * 3);
    JpegErrors errors{};
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const bool ok = CompressJpeg(picture, row.data(), &errors, &out, &size);
    // Bytes are copied only on success, but out is freed on both paths, because jpeg_mem_dest may
    // have allocated it before a failure.
    if (ok && out)
        bytes.assign(out, out + size);
    std::free(out);
    if (!ok)
        return std::string("the picture cannot be encoded: ") + errors.message;
    // An empty text means success, as for every encoder in this file.
    return {};
}

// A TIFF written into memory through libtiff's client procedures.
struct TiffMemory {
    // The file as libtiff has written it so far; it grows whenever a write passes its end.
    std::vector<uint8_t> bytes;
    // Current position, moved by Write and Seek; it may lie past the end, and the next Write then
    // resizes the vector to cover the gap.
    toff_t at = 0;

    // Reading is not served: every read yields 0 bytes.
    static tsize_t Read(thandle_t, tdata_t, tsize_t) { return 0; }
    static tsize_t Write(thandle_t h, tdata_t data, tsize_t n)
    {
        auto* m = static_cast<TiffMemory*>(h);
        // e.g. at 100 and n 20 gives end 120: the vector grows to 120 bytes if shorter. A write at
        // a rewound position overwrites in place.
        const size_t end = static_cast<size_t>(m->at) + static_cast<size_t>(n);
        if (end > m->bytes.size())
            m->bytes.resize(end);
        std::memcpy(m->bytes.data() + m->at, data, static_cast<size_t>(n));
        m->at = end;
        return n;
    }
    static toff_t Seek(thandle_t h, toff_t off, int whence)
    {
        auto* m = static_cast<TiffMemory*>(h);
        switch (whence) {
        case SEEK_SET: m->at = off; break;
        case SEEK_CUR: m->at += off; break;
        // SEEK_END counts from the current size of the vector.
        case SEEK_END: m->at = m->bytes.size() + off; break;
        default: return static_cast<toff_t>(-1);
        }
        return m->at;
    }
    static int Close(thandle_t) { return 0; }
    static toff_t Size(thandle_t h) { return static_cast<TiffMemory*>(h)->bytes.size(); }
    // Mapping is refused with 0, so libtiff goes through the procedures above.
    static int Map(thandle_t, tdata_t*, toff_t*) { return 0; }
    static void Unmap(thandle_t, tdata_t, toff_t) {}
};

// LZW with horizontal differencing (predictor 2), RGB, 8 bits a sample.
std::string EncodeTiff(const TFastDIB& picture, std::vector<uint8_t>& bytes)
{
    TiffMemory memory;
    // libtiff would print its warnings on stderr; the result says what went wrong.
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandler(nullptr);
    // memory is the handle passed to each client procedure; the name only labels the file for
    // libtiff.
    TIFF* tif = TIFFClientOpen("snapshot", "w", &memory, TiffMemory::Read, TiffMemory::Write, TiffMemory::Seek,
                               TiffMemory::Close, TiffMemory::Size, TiffMemory::Map, TiffMemory::Unmap);
    if (!tif)
        return "the TIFF writer cannot be opened";
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(picture.Width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(picture.Height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    // With 0 as the wanted size, libtiff picks the rows per strip from the row size.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    std::vector<uint8_t> row(static_cast<size_t>(picture.Width) * 3);
    bool ok = true;
    // Stops at the first failed scanline; TIFFWriteScanline returns 1 on success.
    for (int y = 0; y < picture.Height && ok; ++y) {
        RgbRow(picture, y, row.data());
        ok = TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) == 1;
    }
    TIFFClose(tif);  // writes the directory
    if (!ok)
        return "the picture cannot be encoded as TIFF";
    // The bytes are whole only after TIFFClose has flushed the last strip and the directory.
    bytes = std::move(memory.bytes);
    return {};
}

// The FFmpeg encoder for a format, and the pixel format its input frame is filled in.
struct EncoderChoice {
    AVCodecID codec;
    AVPixelFormat format;
};

EncoderChoice ChoiceFor(TPictureFormat format)
{
    switch (format) {
    case TPictureFormat::Bmp: return {AV_CODEC_ID_BMP, AV_PIX_FMT_BGR24};
    case TPictureFormat::Tga: return {AV_CODEC_ID_TARGA, AV_PIX_FMT_BGR24};
    case TPictureFormat::Gif: return {AV_CODEC_ID_GIF, AV_PIX_FMT_PAL8};
    case TPictureFormat::Png: return {AV_CODEC_ID_PNG, AV_PIX_FMT_RGB24};
    case TPictureFormat::Jpeg:
    case TPictureFormat::Tiff: break;  // not through FFmpeg, see EncodeJpeg and EncodeTiff
    }
    // Reached for Jpeg and Tiff, which WritePictureFile never sends here, and for any value
    // outside the listed cases.
    return {AV_CODEC_ID_PNG, AV_PIX_FMT_RGB24};
}

// GIF holds at most 256 colours: a fixed 6 x 7 x 6 palette (green gets the extra step, as the
// eye is most sensitive to it), each pixel mapped to its nearest entry.
void FillPalette8(const TFastDIB& picture, AVFrame* frame)
{
    // For PAL8, data[1] holds the 256 palette entries as 32-bit colours, and data[0] one palette
    // index per pixel.
    auto* palette = reinterpret_cast<uint32_t*>(frame->data[1]);
    // All 256 entries first get the same value; the 6*7*6 = 252 cube entries then overwrite
    // indices 0..251, so 252..255 keep it and no pixel refers to them.
    for (int i = 0; i < 256; ++i)
        palette[i] = 0xff000000u;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 7; ++g)
            for (int b = 0; b < 6; ++b) {
                // Levels spread over 0..255: red and blue step by 255/5 (0, 51, 102, ...), green
                // by 255/6 (0, 42, 85, ...).
                const uint32_t rv = static_cast<uint32_t>(r * 255 / 5), gv = static_cast<uint32_t>(g * 255 / 6),
                               bv = static_cast<uint32_t>(b * 255 / 5);
                // Index (r*7+g)*6+b: e.g. r 1, g 2, b 3 gives (7+2)*6+3 = 57; the largest, r 5, g
                // 6, b 5, gives 251.
                palette[(r * 7 + g) * 6 + b] = 0xff000000u | (rv << 16) | (gv << 8) | bv;
            }
    for (int y = 0; y < picture.Height; ++y) {
        const uint8_t* src = picture.Row(picture.Height - 1 - y);
        // Frame rows run top first, so picture rows are read bottom up, as in RgbRow.
        uint8_t* dst = frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0];
        for (int x = 0; x < picture.Width; ++x) {
            const uint8_t* p = src + static_cast<ptrdiff_t>(x) * picture.BytesPerPixel;
            // Each channel is rounded to its nearest level: e.g. red 200 gives (1000+127)/255 = 4,
            // level 204; green 200 gives (1200+127)/255 = 5, level 212.
            const int r = (p[2] * 5 + 127) / 255, g = (p[1] * 6 + 127) / 255, b = (p[0] * 5 + 127) / 255;
            dst[x] = static_cast<uint8_t>((r * 7 + g) * 6 + b);
        }
    }
}

bool FillFrame(const TFastDIB& picture, AVFrame* frame)
{
    // The scaler is bypassed for GIF: the fixed palette and its indices are built directly.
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
    // Four-byte pixels are read as BGR0, whose fourth byte is ignored; three-byte ones as BGR24.
    src->format = picture.BytesPerPixel == 4 ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_BGR24;
    // Rows are aligned to 64 bytes, so linesize may exceed Width*BytesPerPixel; that is why the
    // copy below goes row by row.
    if (av_frame_get_buffer(src, 64) < 0) {
        av_frame_free(&src);
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.BytesPerPixel);
    for (int y = 0; y < picture.Height; ++y)
        std::memcpy(src->data[0] + static_cast<ptrdiff_t>(y) * src->linesize[0], picture.Row(picture.Height - 1 - y),
                    rowBytes);
    // Input and output sizes match, so only the pixel format changes. SWS_POINT takes no
    // neighbouring pixels into a result, and the other flags keep full chroma and accurate
    // rounding.
    const ScalerPtr sws(sws_getContext(picture.Width, picture.Height, static_cast<AVPixelFormat>(src->format),
                                       picture.Width, picture.Height, static_cast<AVPixelFormat>(frame->format),
                                       SWS_POINT | SWS_FULL_CHR_H_INT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr));
    // When no scaler can be made, the frame stays unfilled and false comes back; Encode reports
    // that as a conversion failure.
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
    // The context is freed by its smart pointer. frame and pkt are freed by hand after the
    // do/while block, which every failure leaves through break.
    const CodecContextPtr enc(avcodec_alloc_context3(codec));
    AVFrame* frame = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    std::string error;
    // The FFmpeg error text is appended only when a nonzero code is given; fail("x") keeps just
    // the reason.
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
        // A time base must be set to open a video encoder, even for one picture.
        enc->time_base = {1, 25};
        switch (format) {
        case TPictureFormat::Png:
            // Paeth prediction and zlib level 9 trade encoding time for a smaller PNG.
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
        // Align 0 lets FFmpeg choose the alignment; for PAL8 this also allocates the palette in
        // data[1].
        ret = av_frame_get_buffer(frame, 0);
        // When only FillFrame failed, ret is 0, so the reason carries no FFmpeg error text.
        if (ret < 0 || !FillFrame(picture, frame)) {
            fail("the picture cannot be converted", ret);
            break;
        }
        frame->pts = 0;
        // Sending nullptr after the frame starts the drain, so receive_packet ends with
        // AVERROR_EOF once every packet is out.
        ret = avcodec_send_frame(enc.get(), frame);
        if (ret >= 0)
            ret = avcodec_send_frame(enc.get(), nullptr);
        while (ret >= 0) {
            ret = avcodec_receive_packet(enc.get(), pkt);
            if (ret < 0)
                break;
            // Every packet is appended to bytes in the order the encoder gives it.
            bytes.insert(bytes.end(), pkt->data, pkt->data + pkt->size);
            av_packet_unref(pkt);
        }
        // Only EOF means the drain finished; EAGAIN or any other code here counts as a failure.
        if (ret != AVERROR_EOF) {
            fail("the picture cannot be encoded", ret);
            break;
        }
    } while (false);
    av_packet_free(&pkt);
    av_frame_free(&frame);
    // An encoder that ended cleanly but gave no bytes is still a failure, since there would be
    // nothing to write.
    if (error.empty() && bytes.empty())
        error = "the encoder gave no picture";
    return error;
}

// The GIF encoder writes the picture only; the file's header and trailer come from the muxer.
std::string WrapGif(const TFastDIB& picture, std::vector<uint8_t>& bytes)
{
    // On entry, bytes holds the encoder's output; on success it is replaced by the muxed file.
    const AVOutputFormat* fmt = av_guess_format("gif", nullptr, nullptr);
    AVFormatContext* oc = nullptr;
    if (!fmt || avformat_alloc_output_context2(&oc, fmt, nullptr, nullptr) < 0)
        return "the GIF writer is missing";
    std::string error;
    AVStream* st = avformat_new_stream(oc, nullptr);
    uint8_t* buffer = nullptr;
    do {
        // The muxer writes into a growing memory buffer rather than a file.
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
        // The packet points at the vector's bytes without owning them; it has no buffer reference,
        // so av_packet_free releases only the packet.
        pkt->data = bytes.data();
        pkt->size = static_cast<int>(bytes.size());
        pkt->stream_index = st->index;
        pkt->pts = pkt->dts = 0;
        pkt->flags |= AV_PKT_FLAG_KEY;
        // One stream and one packet, so no interleaving is needed.
        ret = av_write_frame(oc, pkt);
        av_packet_free(&pkt);
        if (ret >= 0)
            ret = av_write_trailer(oc);
        if (ret < 0) {
            error = "the GIF file cannot be written: " + ErrorText(ret);
            break;
        }
    } while (false);
    // The buffer is closed on every path that opened it, so it is freed even after an error; only
    // a successful run copies it into bytes.
    if (oc->pb) {
        const int size = avio_close_dyn_buf(oc->pb, &buffer);
        oc->pb = nullptr;
        if (error.empty())
            bytes.assign(buffer, buffer + size);
        av_free(buffer);
    }
    // Frees the context together with its stream.
    avformat_free_context(oc);
    return error;
}

}  // namespace

std::string WritePictureFile(const TFastDIB& picture, const std::string& path, TPictureFormat format)
{
    // Rejects an empty size or a Bits buffer shorter than RowBytes times Height, so every row read
    // below lies inside Bits.
    if (picture.Width <= 0 || picture.Height <= 0 ||
        picture.Bits.size() < static_cast<size_t>(picture.RowBytes()) * static_cast<size_t>(picture.Height))
        return path + ": there is no picture to save";
    std::vector<uint8_t> bytes;
    // JPEG and TIFF go to their own libraries; every other format goes through an FFmpeg encoder.
    std::string why = format == TPictureFormat::Jpeg   ? EncodeJpeg(picture, bytes)
                      : format == TPictureFormat::Tiff ? EncodeTiff(picture, bytes)
                                                       : Encode(picture, format, bytes);
    // GIF bytes that do not start with the "GIF" signature are only the encoder's picture, so the
    // muxer adds the header and trailer.
    if (why.empty() && format == TPictureFormat::Gif && !(bytes.size() > 3 && std::memcmp(bytes.data(), "GIF", 3) == 0))
        why = WrapGif(picture, bytes);
    if (!why.empty())
        return path + ": " + why;
    // Created exclusively: a file of that name is never replaced.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // e.g. EEXIST when the name is already taken, given as the system's text after the path.
    if (fd < 0)
        return path + ": " + std::strerror(errno);
    size_t done = 0;
    // write may take only part of the buffer: the loop resumes at done until every byte is out,
    // and repeats a call that a signal cut short.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A zero or failed write closes and removes the partial file, so no truncated picture is
        // left behind.
        if (n <= 0) {
            const std::string reason = std::strerror(errno);
            ::close(fd);
            ::unlink(path.c_str());
            return path + ": " + reason;
        }
        done += static_cast<size_t>(n);
    }
    // close can report a write error that surfaced late; the file is removed in that case too.
    if (::close(fd) != 0) {
        const std::string reason = std::strerror(errno);
        ::unlink(path.c_str());
        return path + ": " + reason;
    }
    return {};
}

}  // namespace zengine
