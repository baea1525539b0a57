/*
 * Implements the preview player front over the engine's IPlayer. PlayMedia creates a Session that
 * receives the engine threads' position, state and picture calls, queues them and posts one queued
 * drain call to the player's thread. ProcessPendingEvents takes the events there, raises
 * OnPosition, OnState and OnPicture, and sends each picture to the window as a TPictureEvent. A
 * generation counter, raised on each open and each stop, makes drains and events of an earlier
 * file do nothing. Stopping destroys the engine player before its session, then sends an empty
 * picture so the window turns black.
 */
#include "media/FFPlayer.h"

#include "media/EventQueue.h"
#include "media/MediaLoader.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSize>
#include <QVariant>

#include <variant>

QEvent::Type TPictureEvent::Type()
{
    // Registered once on the first call and reused; registerEventType returns a new number on each
    // call.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// The engine's side of one opened file: its threads queue what happened here, and the queue is
// drained on the player's thread. Owned by the player and destroyed only after the engine's
// player (whose destructor ends every thread), so no thread ever reaches a gone session.
class TFFPlayer::Session final : public zengine::IPlayerEvents {
public:
    using Event = std::variant<int64_t, TPlayState, TPlayerPicture>;

    Session(TFFPlayer* owner, uint64_t generation) : owner_(owner), generation_(generation) {}

    void Position(int64_t pts) override { post(pts); }
    void State(TPlayState state) override { post(state); }
    void Picture(TPlayerPicture&& picture) override { post(std::move(picture)); }

    bool Take(Event& event) { return queue_.Take(event); }

private:
    void post(Event event)
    {
        // Only the newest picture matters; one still waiting is replaced.
        const bool postDrain = queue_.Post(std::move(event), [](Event& waiting, Event& next) {
            // Folding happens only when both events are pictures; positions and states are always
            // appended, keeping their order, and the newer picture takes the waiting one's place
            // in the queue.
            auto* picture = std::get_if<TPlayerPicture>(&next);
            auto* old = std::get_if<TPlayerPicture>(&waiting);
            if (!picture || !old)
                return false;
            *old = std::move(*picture);
            return true;
        });
        // True only for the first event after the queue was last found empty, so one queued call
        // drains a whole batch.
        if (postDrain) {
            // The player is the call's context: Qt drops the call if the player is gone, and a
            // call meant for an earlier file finds another generation and does nothing.
            TFFPlayer* owner = owner_;
            const uint64_t generation = generation_;
            QMetaObject::invokeMethod(
                owner,
                [owner, generation] {
                    if (owner->generation_ == generation)
                        owner->ProcessPendingEvents();
                },
                Qt::QueuedConnection);
        }
    }

    TFFPlayer* owner_;
    uint64_t generation_;
    TEventQueue<Event> queue_;
};

TFFPlayer::TFFPlayer(QObject* parent) : QObject(parent) {}

TFFPlayer::~TFFPlayer() { stop(false); }

bool TFFPlayer::LibrariesLoaded() { return MediaLoader::LibrariesLoaded(); }
bool TFFPlayer::LoadLibraries(const std::string& folder) { return MediaLoader::LoadLibraries(folder); }

bool TFFPlayer::PlayMedia(const std::string& path, QObject* window, bool paused)
{
    StopPlay(true);
    playingFile_ = path;
    error_.clear();
    zengine::IEngine* engine = MediaLoader::Engine();
    if (!engine) {
        error_ = "The media libraries are not loaded.";
        return false;
    }
    // When either dimension is not positive, the window's size is used, each side falling back
    // separately: a window reporting 0x0, or no window, gives 280 x 209.
    int w = ScreenWidth, h = ScreenHeight;
    if (w <= 0 || h <= 0) {
        const QSize size = window ? window->property("size").toSize() : QSize();
        w = size.width() > 0 ? size.width() : 280;
        h = size.height() > 0 ? size.height() : 209;
    }
    // Raised before the session is made, so the new session carries a number no earlier drain call
    // holds.
    ++generation_;
    auto session = std::make_unique<Session>(this, generation_);
    auto player = engine->CreatePlayer();
    if (!player->Open(path, session.get(), w, h)) {
        error_ = player->LastError();
        return false;  // the player goes before its session
    }
    session_ = std::move(session);
    player_ = std::move(player);
    window_ = window;
    // The stored settings are applied before Start, so each file begins with the volume and mute
    // set earlier.
    player_->SetVolume(volume_);
    player_->SetMute(mute_);
    OnFileOpen(this, player_->Duration());
    if (player_)  // the handler may have stopped it
        player_->Start(paused);
    return true;
}

void TFFPlayer::stop(bool raise)
{
    if (!player_)
        return;
    // Raised first, so a queued drain or a running ProcessPendingEvents loop (a handler calling
    // StopPlay) ends instead of reaching the session freed below.
    ++generation_;
    // The player goes before the session because the session is the events object its threads
    // call.
    player_.reset();  // ends the threads and closes the sound device
    session_.reset();
    if (window_) {
        // sendEvent delivers the empty picture at once, so the window is black before psStop is
        // raised.
        TPictureEvent clear{TPlayerPicture{}};
        QCoreApplication::sendEvent(window_, &clear);
    }
    if (raise)
        OnState(this, TPlayState::psStop);
}

// The flag is ignored: stop always returns after the player's destructor has ended its threads.
void TFFPlayer::StopPlay(bool /*wait*/) { stop(true); }

void TFFPlayer::PausePlay()
{
    if (player_)
        player_->Pause();
}

void TFFPlayer::ResumePlay()
{
    if (player_)
        player_->Resume();
}

void TFFPlayer::SeekTo(int64_t positionUs)
{
    if (player_)
        player_->Seek(positionUs);
}

TFastDIB TFFPlayer::CurrentFrame() const
{
    TFastDIB bitmap;
    if (!player_ || !player_->CurrentFrame(bitmap))
        return {};
    return bitmap;
}

int64_t TFFPlayer::CurrentPosition() const { return player_ ? player_->Position() : 0; }
bool TFFPlayer::IsPaused() const { return !player_ || player_->Paused(); }
int TFFPlayer::AudioStreamOpen() const { return player_ ? player_->AudioStream() : -1; }
int TFFPlayer::VideoStreamOpen() const { return player_ ? player_->VideoStream() : -1; }
int TFFPlayer::SoundDeviceRate() const { return player_ ? player_->SoundDeviceRate() : 0; }
int64_t TFFPlayer::Duration() const { return player_ ? player_->Duration() : 0; }

void TFFPlayer::SetAudioVolume(int volume)
{
    // Clamped and stored even with nothing open: 200 gives 128, -5 gives 0.
    volume_ = volume < 0 ? 0 : (volume > 128 ? 128 : volume);
    if (player_)
        player_->SetVolume(volume_);
}

void TFFPlayer::SetMute(bool mute)
{
    mute_ = mute;
    if (player_)
        player_->SetMute(mute_);
}

std::string TFFPlayer::WritePicture(const TFastDIB& picture, const std::string& path, TPictureFormat format)
{
    zengine::IEngine* engine = MediaLoader::Engine();
    if (!engine)
        return "The media libraries are not loaded.";
    return engine->WritePicture(picture, path, format);
}

void TFFPlayer::ProcessPendingEvents()
{
    // A handler that stops or opens another file changes generation_, ending this loop; whatever
    // the old session still held is dropped with it.
    const uint64_t generation = generation_;
    while (session_ && generation == generation_) {
        Session::Event event;
        // A false Take clears the pending flag, so the next engine event posts a new drain.
        if (!session_->Take(event))
            return;
        if (const auto* pts = std::get_if<int64_t>(&event)) {
            OnPosition(this, *pts);
        } else if (const auto* state = std::get_if<TPlayState>(&event)) {
            OnState(this, *state);
        } else if (auto* picture = std::get_if<TPlayerPicture>(&event)) {
            OnPicture(this, *picture);
            // Checked again because OnPicture may have stopped or replaced playback.
            if (window_ && generation == generation_) {
                TPictureEvent e{std::move(*picture)};
                QCoreApplication::sendEvent(window_, &e);
            }
        }
    }
}
