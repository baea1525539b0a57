#pragma once

#include "media/PlayerInfo.h"

#include <QWidget>

#include <cstdint>
#include <string>

class Preferences;
class QLabel;
class QSlider;
class QTimer;
class QToolButton;
class TFFPlayer;
class TSorbButton;
class TVideoPanel;

// The preview player's panel: the picture, the position slider with its played-part bar, the
// time labels, the play, pause, stop, snapshot and snapshot-folder buttons, the volume bar and
// the mute switch. It drives the preview player it is given; the window that places it feeds
// it the player's three events (it may hand them elsewhere while another window borrows the
// player) and sets its rectangle, the children following the panel's size.
class TPlayerPanel : public QWidget {
    Q_OBJECT

public:
    // `previewFile`: the file Play opens, owned by the window (which outlives this panel).
    TPlayerPanel(TFFPlayer& player, Preferences& prefs, const std::string& previewFile,
                 QWidget* parent = nullptr);
    ~TPlayerPanel() override;

    // The controls (children of this panel; their object names are the window's designer names).
    TVideoPanel* Video = nullptr;
    QSlider* Slider = nullptr;
    QLabel* PlayedBar = nullptr;
    QLabel* PositionLabel = nullptr;
    QLabel* SlashLabel = nullptr;
    QLabel* DurationLabel = nullptr;
    TSorbButton* PlayButton = nullptr;
    TSorbButton* PauseButton = nullptr;
    TSorbButton* StopButton = nullptr;
    TSorbButton* ShotButton = nullptr;
    TSorbButton* OpenButton = nullptr;
    QSlider* Volume = nullptr;
    QToolButton* MuteButton = nullptr;    // shown while the sound is on
    QToolButton* UnmuteButton = nullptr;  // shown while it is muted

    void PlayClick();
    void PauseClick();
    // Pauses what plays; plays what is paused, stopped or only chosen (the Space key).
    void PlayPause();
    void StopClick();
    void ShotClick();
    void OpenClick();
    void SliderChange();
    // The slider was let go after a drag: seeks there and, when the drag paused playback,
    // resumes once the player shows the new place.
    void SliderReleased();
    void VolumeChange();
    void SoundOnClick();
    void SoundOffClick();

    // The player's events (on the main thread).
    void FFPlayerFileOpen(int64_t duration);
    void FFPlayerPosition(int64_t pts);
    void FFPlayerState(TPlayState state);

    void StopPreview(bool wait);
    void Mute();

    int64_t PreviewDuration = 0;
    bool SeekDragging = false;
    bool ResumeAfterSeek = false;
    // After a release: the place the player is going to; positions of other places that were
    // already on their way are not shown meanwhile.
    bool SeekSettling() const { return settling_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();
    void setButtons(bool play, bool pause, bool stop, bool shot);
    void setPlaying();
    void finishSeek();

    TFFPlayer& player_;
    Preferences& prefs_;
    const std::string& previewFile_;
    QTimer* settleLimit_ = nullptr;
    bool settling_ = false;
    int64_t seekTarget_ = 0;
};
