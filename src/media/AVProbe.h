#pragma once

#include "media/FastDIB.h"
#include "media/EngineApi.h"
#include "media/MediaInfo.h"

#include <cstdint>
#include <memory>
#include <string>

// The media probe: opens one media file, reports what it holds, and decodes the pictures of its
// first video stream one by one. One object serves one thread at a time.
//
// Every operation is harmless when no file is open (it fails, returns zero counts or empty text).
// Reading is bounded: a corrupt, truncated or endless input makes OpenMedia fail (or decoding
// end) with LastError set; it never hangs.
class TAVProbe {
public:
    TAVProbe();
    ~TAVProbe();
    TAVProbe(const TAVProbe&) = delete;
    TAVProbe& operator=(const TAVProbe&) = delete;

    // The shared loader of the media engine (see media/MediaLoader.h).
    static bool LibrariesLoaded();
    static bool LoadLibraries(const std::string& folder);

    // Closes any open file, then opens `path` (only regular files) and reads its stream
    // parameters. An empty `formatName` detects the container. On failure LastError() holds
    // the reason: "Unknown input format: <name>", "<path>: could not find codec parameters",
    // "<path>: <library error>", or "The media libraries are not loaded.".
    bool OpenMedia(const std::string& path, const std::string& formatName = {});
    void CloseMedia();
    bool IsOpen() const;
    std::string LastError() const;

    // The report of the open file, lines separated by CR LF, in this order:
    //   "File Name: <path>"
    //   "Format Name: <name>"
    //   "Format Long Name: <name>"
    //   "File Size: <size>"        "%d Byte" (<= 1024 bytes), "%.2f KB" (<= 1 MiB),
    //                              "%.2f MB" (<= 1 GiB), "%.2f GB" (above); units of 1024
    //   "Duration: hh:mm:ss.mmm"   truncated, or "Duration: N/A"
    //   "Bit Rate: <n> kb/s"       or "Bit Rate: N/A"
    //   one line per stream: "Stream #<i>: Video: <codec (profile)>, <details...>"
    //                     or "Stream #<i>: Audio: <codec (profile)>, <details...>"
    //                     (other kinds: "Subtitle: ", "Data: ", "Attachment: ")
    // Empty when no file is open.
    std::string InfoText() const;

    bool GetFileInfo(TFileStreamInfo& info) const;
    // First video / audio stream; false (record left "unknown") when the file has none.
    bool GetVideoInfo(TVideoStreamInfo& info) const;
    bool GetAudioInfo(TAudioStreamInfo& info) const;
    // Every audio, subtitle and attachment stream, the chapters and the global tags.
    bool GetTracksInfo(TTracksInfo& info) const;
    int AudioStreamCount() const;
    int VideoStreamCount() const;

    // Decodes the next picture of the first video stream. True when a picture was decoded;
    // false at the end of the stream (AtEnd() then true), on an unreadable rest of the file
    // (also AtEnd()), or when the file has no video.
    bool DecodeNextFrame();
    bool AtEnd() const;
    // Goes to `positionUs` (microseconds from the start of the file); the next DecodeNextFrame
    // yields the picture shown at that moment (the one whose display time covers it).
    // SeekMedia(0) rewinds.
    bool SeekMedia(int64_t positionUs);
    // Copies the last decoded picture into `bitmap` as blue-green-red rows, bottom row first.
    // A bitmap that already has a size (Width and Height above 0) receives the picture scaled
    // to that size, keeping its BytesPerPixel (3 or 4); an empty bitmap is sized to the
    // picture with 3 bytes a pixel. False when no picture has been decoded.
    bool CopyFrameTo(TFastDIB& bitmap);
    // Position of the last decoded picture, microseconds from the start of the file; -1 if none.
    int64_t FramePosition() const;

private:
    bool ensureProbe();
    std::unique_ptr<zengine::IProbe> probe_;
    std::string error_;
};
