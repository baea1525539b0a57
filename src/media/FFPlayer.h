#pragma once

#include "media/FastDIB.h"
#include "media/FFmpegVCL.h"
#include "media/PlayerInfo.h"

#include <QEvent>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>

namespace zengine {
class IPlayer;
}

// A picture for the player's window, sent to it on the main thread. An empty picture (Width 0)
// means: nothing is shown any more, turn black.
class TPictureEvent : public QEvent {
public:
    explicit TPictureEvent(TPlayerPicture picture) : QEvent(Type()), Picture(std::move(picture)) {}
    static QEvent::Type Type();
    TPlayerPicture Picture;
};

// The preview player: plays one file at a time on the media engine's threads, with the sound
// on the sound device and the pictures sent to a window object as TPictureEvent.
//
// Events (OnFileOpen, OnPosition, OnState) and pictures are delivered on the thread that created
// the player, in the order they happened. OnFileOpen comes before PlayMedia returns; psStop
// comes before StopPlay returns. Nothing from a file that was stopped arrives afterwards.
class TFFPlayer : public QObject {
public:
    explicit TFFPlayer(QObject* parent = nullptr);
    // Stops playback without raising events.
    ~TFFPlayer() override;

    // The shared loader of the media engine (see media/MediaLoader.h); the player also needs
    // the engine's picture and sound library (SDL), which the engine brings along.
    static bool LibrariesLoaded();
    static bool LoadLibraries(const std::string& folder);

    // Stops what plays, opens `path` and plays it into `window` (its "size" property gives the
    // picture size when ScreenWidth or ScreenHeight is 0). `paused`: the first picture is shown
    // and playback waits. False when the file cannot be played (LastError says why); nothing
    // then runs.
    bool PlayMedia(const std::string& path, QObject* window, bool paused = false);
    // Stops playback and closes the file; raises psStop when a file was open. Every thread of
    // the player has ended when this returns (also without `wait`: stopping is quick).
    void StopPlay(bool wait = true);
    void PausePlay();
    void ResumePlay();
    // Goes to `positionUs` microseconds from the start (limited to the duration).
    void SeekTo(int64_t positionUs);
    // The picture shown last at the stream's size; an empty bitmap when nothing is shown.
    TFastDIB CurrentFrame() const;
    // Position of the picture shown last (of the sound for sound-only files), microseconds.
    int64_t CurrentPosition() const;
    // True when nothing is open or playback is paused.
    bool IsPaused() const;
    // Index of the open stream, -1 when none.
    int AudioStreamOpen() const;
    int VideoStreamOpen() const;
    // Rate of the sound device playing the file's sound, hertz; 0 when none is open.
    int SoundDeviceRate() const;
    // The path opened last (also when opening it failed).
    std::string PlayingFile() const { return playingFile_; }
    std::string LastError() const { return error_; }
    // Duration of the open file, microseconds; 0 when unknown or nothing is open.
    int64_t Duration() const;

    // Properties.
    int AudioVolume() const { return volume_; }
    void SetAudioVolume(int volume);  // 0..128
    bool Mute() const { return mute_; }
    void SetMute(bool mute);
    int ScreenWidth = 0;
    int ScreenHeight = 0;
    std::string VideoFilter;  // no filters are applied; kept for callers that clear it

    // Events.
    TEventHandler<TFFPlayer*, int64_t> OnFileOpen;   // the duration
    TEventHandler<TFFPlayer*, int64_t> OnPosition;   // the position shown
    TEventHandler<TFFPlayer*, TPlayState> OnState;
    // Each picture just before it goes to the window (for measurements).
    TEventHandler<TFFPlayer*, const TPlayerPicture&> OnPicture;

    // Writes `picture` as an image file of `format` (FFmpeg's image encoders); never replaces a
    // file. Empty on success, otherwise a sentence naming the file and the reason.
    static std::string WritePicture(const TFastDIB& picture, const std::string& path, TPictureFormat format);

    // Delivers the events queued so far now (on the player's thread).
    void ProcessPendingEvents();

private:
    class Session;
    void stop(bool raise);

    std::unique_ptr<Session> session_;
    std::unique_ptr<zengine::IPlayer> player_;
    QPointer<QObject> window_;
    std::string playingFile_;
    std::string error_;
    int volume_ = 128;
    bool mute_ = false;
    uint64_t generation_ = 0;
};
