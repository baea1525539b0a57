#pragma once

#include "media/PlayerInfo.h"

#include <cstdint>

class Preferences;
class TForm1;

// The main window's preview player area: the play, pause, stop and snapshot buttons, the
// position slider with its played-part bar, the time labels, the volume bar and the mute
// switch, driven by the window's preview player (TForm1::FFPlayer). The window owns it and
// forwards its control handlers here; the player's three events come here too and go on to the
// clip dialog while that is showing (it borrows the player).
class TPlayerArea {
public:
    TPlayerArea(TForm1& form, Preferences& prefs);
    ~TPlayerArea();
    TPlayerArea(const TPlayerArea&) = delete;
    TPlayerArea& operator=(const TPlayerArea&) = delete;

    void PlayClick();
    void PauseClick();
    void StopClick();
    void ShotClick();
    void OpenClick();
    void SliderChange();
    void SliderMouseUp();
    void VolumeChange();
    void SoundOnClick();
    void SoundOffClick();

    // The player's events (on the main thread).
    void FFPlayerFileOpen(int64_t duration);
    void FFPlayerPosition(int64_t pts);
    void FFPlayerState(TPlayState state);

    void StopPreview(bool wait);
    void Mute();
    void DetachEvents();

    int64_t PreviewDuration = 0;
    bool SeekDragging = false;
    bool ResumeAfterSeek = false;

private:
    void setPlaying();
    void attachEvents();
    bool clipShowing() const;

    TForm1& form_;
    Preferences& prefs_;
};
