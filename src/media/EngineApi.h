#pragma once

// The boundary between the media front (in the program) and the media engine (the shared
// library in LibAV/). Both sides are built together by the same compiler, so plain abstract
// C++ classes cross it; objects are always destroyed through their virtual destructors, so
// memory is freed by the side that allocated it.

#include "media/FastDIB.h"
#include "media/ConvertInfo.h"
#include "media/MediaInfo.h"
#include "media/MediaOptions.h"
#include "media/PlayerInfo.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zengine {

// Raised whenever the interface below changes; the loader refuses an engine of another version.
constexpr int kApiVersion = 7;

// Major versions of the FFmpeg libraries.
struct LibraryVersions {
    int avutil = 0, avcodec = 0, avformat = 0, avfilter = 0, swscale = 0, swresample = 0;
    bool operator==(const LibraryVersions&) const = default;
};

// One open media file: facts and frame-by-frame decoding of its first video stream.
// Not thread-safe: one thread at a time.
class IProbe {
public:
    virtual ~IProbe() = default;
    virtual bool Open(const std::string& path, const std::string& formatName) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual std::string LastError() const = 0;
    virtual std::string InfoText() const = 0;
    virtual bool FileInfo(TFileStreamInfo& info) const = 0;
    virtual bool VideoInfo(TVideoStreamInfo& info) const = 0;
    virtual bool AudioInfo(TAudioStreamInfo& info) const = 0;
    virtual bool TracksInfo(TTracksInfo& info) const = 0;
    virtual int AudioStreamCount() const = 0;
    virtual int VideoStreamCount() const = 0;
    virtual bool DecodeNextFrame() = 0;
    virtual bool AtEnd() const = 0;
    virtual bool Seek(int64_t positionUs) = 0;
    virtual bool CopyFrameTo(TFastDIB& bitmap) = 0;
    virtual int64_t FramePosition() const = 0;
};

// What the conversion workers tell their owner. Called on the worker threads: the calls about one
// task come from the worker converting it, in order; with several workers, calls about different
// tasks may come at the same time, so every function must be safe to call from several threads
// at once. The end of the run (Terminate with TaskIndex -1) comes last, after every task's own.
class IConverterEvents {
public:
    virtual void Progress(const TProgressInfo& info) = 0;
    virtual void Terminate(const TTerminateInfo& info) = 0;
    // Whether preview pictures are wanted now (asked about every 500 ms).
    virtual bool WantPreview() = 0;
    virtual void Preview(int taskIndex, TFastDIB&& picture) = 0;
    // The frame hook; false when it failed (the frame then goes on unchanged).
    virtual bool Hook(THookInfo& info) = 0;

protected:
    ~IConverterEvents() = default;
};

// Conversion tasks (inputs, one output) and the worker threads that run them, started in
// task order. Thread-safe; the events object must outlive the runs. The task list is changed
// and runs are started from one thread (the owner's). While a run is active, tasks may still be
// added at the end and changed or removed until a worker takes them: a task added during a run
// is held (no worker takes it) until its output is set, and a held task that is removed never
// runs; ClearTasks is refused.
class IConverter {
public:
    virtual ~IConverter() = default;  // stops a run and waits for it
    virtual void SetEvents(IConverterEvents* events) = 0;
    virtual int AddTask(const std::string& fileName, const TInputOptions& options) = 0;
    virtual int AddInputFile(int taskIndex, const std::string& fileName, const TInputOptions& options) = 0;
    virtual bool SetOutputFile(int taskIndex, const std::string& fileName, const TOutputOptions& options) = 0;
    virtual bool RemoveTask(int taskIndex) = 0;
    virtual bool ClearTasks() = 0;
    virtual int TaskCount() const = 0;
    virtual bool GetOutputOptions(int taskIndex, TOutputOptions& options) const = 0;
    // Microseconds of output the task will write (its inputs after seeking, joining and the
    // clip); 0 when unknown or no output is set.
    virtual int64_t TaskLength(int taskIndex) const = 0;
    virtual std::string LastError() const = 0;
    // Starts up to `workers` threads (at least one), each taking the next task not yet taken
    // in task order, so that at most `workers` tasks convert at once. A thread does not take
    // another task while others convert and the machine's available memory is short.
    virtual bool Start(TThreadPriority priority, int workers) = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void Stop() = 0;  // asks every worker to end; does not wait
    virtual void Wait() = 0;  // waits for every worker to end (never from a worker itself)
    virtual bool Running() const = 0;
    virtual bool Paused() const = 0;
};

// What the player's threads tell its owner. Called on the player's threads (never on the
// caller's), in the order things happened.
class IPlayerEvents {
public:
    virtual void Position(int64_t pts) = 0;
    virtual void State(TPlayState state) = 0;
    virtual void Picture(TPlayerPicture&& picture) = 0;

protected:
    ~IPlayerEvents() = default;
};

// The preview player of one file: a demux thread, video and audio decode threads, a picture
// thread and the sound device; the sound is the clock the pictures follow. Control calls come
// from one thread. The events object must outlive the player (its destructor stops every
// thread and closes the sound device before it returns).
class IPlayer {
public:
    virtual ~IPlayer() = default;
    // Opens the file and its best video and audio streams; no thread runs yet. Pictures are
    // scaled to fit `width` x `height`. False with LastError when it cannot be played.
    virtual bool Open(const std::string& path, IPlayerEvents* events, int width, int height) = 0;
    virtual std::string LastError() const = 0;
    virtual int64_t Duration() const = 0;  // microseconds; 0 when unknown
    // Starts the threads; `paused`: show the first picture and wait.
    virtual void Start(bool paused) = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual bool Paused() const = 0;
    // Goes to `positionUs` (limited to 0..duration); the first picture at or after it is shown.
    virtual void Seek(int64_t positionUs) = 0;
    virtual int AudioStream() const = 0;  // index of the open stream or -1
    virtual int VideoStream() const = 0;
    // Position of the picture shown last (of the sound when there is no video), microseconds.
    virtual int64_t Position() const = 0;
    // The picture shown last at the stream's own size; false when none has been shown.
    virtual bool CurrentFrame(TFastDIB& bitmap) const = 0;
    virtual void SetVolume(int volume) = 0;  // 0..128
    virtual void SetMute(bool mute) = 0;
    virtual void SetDisplaySize(int width, int height) = 0;
    // The rate of the sound device opened for the file's sound, hertz; 0 when none could be
    // opened (it plays silently against the system clock).
    virtual int SoundDeviceRate() const = 0;
};

class IEngine {
public:
    virtual int ApiVersion() const = 0;
    // The FFmpeg majors the engine was compiled against, and those of the libraries it runs with.
    virtual LibraryVersions BuiltFor() const = 0;
    virtual LibraryVersions Running() const = 0;
    // SDL's version as "major.minor.patch" (the player's picture and sound library).
    virtual std::string SdlVersion() const = 0;
    virtual std::unique_ptr<IProbe> CreateProbe() = 0;
    virtual std::unique_ptr<IConverter> CreateConverter() = 0;
    virtual std::unique_ptr<IPlayer> CreatePlayer() = 0;
    // Writes a picture as an image file of `format` with the FFmpeg image encoders; an existing
    // file is never replaced. Empty on success, otherwise the reason.
    virtual std::string WritePicture(const TFastDIB& picture, const std::string& path,
                                     TPictureFormat format) = 0;
    // Removes what conversions killed part-way left in `folder` (their partial outputs and empty
    // name placeholders); those of conversions still running elsewhere stay.
    virtual void RemoveLeftovers(const std::string& folder) = 0;

protected:
    ~IEngine() = default;  // the engine object lives as long as the process
};

}  // namespace zengine

// The engine's only exported symbol.
#define ZANDOVAL_ENGINE_ENTRY "zandoval_engine"
extern "C" {
using ZandovalEngineEntry = zengine::IEngine* (*)();
}
