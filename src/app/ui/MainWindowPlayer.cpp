// The main window's preview player and snapshots: the handlers go to the player panel.
#include "app/ui/MainWindow.h"

#include "app/ui/Forms.h"
#include "editors/ui/Form_clip.h"
#include "media/FFPlayer.h"
#include "player/ui/PlayerPanel.h"

void TForm1::SorbButton_playClick() { PlayerPanel->PlayClick(); }
void TForm1::SorbButton_pauseClick() { PlayerPanel->PauseClick(); }
void TForm1::SorbButton_stopClick() { PlayerPanel->StopClick(); }
void TForm1::StopPreview(bool wait) { PlayerPanel->StopPreview(wait); }
void TForm1::MutePreview() { PlayerPanel->Mute(); }

namespace {

TForm_clip* clipBorrowing() { return Form_clip && Form_clip->isVisible() ? Form_clip : nullptr; }

}  // namespace

void TForm1::attachPlayerEvents()
{
    // The window owns the player and the panel; DetachPlayerEvents (at close) clears these, and
    // the player raises no events while it is destroyed.
    FFPlayer->OnFileOpen = [this](TFFPlayer*, int64_t d) {
        if (TForm_clip* clip = clipBorrowing())
            clip->FFPlayerFileOpen(d);
        else
            PlayerPanel->FFPlayerFileOpen(d);
    };
    FFPlayer->OnPosition = [this](TFFPlayer*, int64_t pts) {
        if (TForm_clip* clip = clipBorrowing())
            clip->FFPlayerPosition(pts);
        else
            PlayerPanel->FFPlayerPosition(pts);
    };
    FFPlayer->OnState = [this](TFFPlayer*, TPlayState s) {
        if (TForm_clip* clip = clipBorrowing())
            clip->FFPlayerState(s);
        else
            PlayerPanel->FFPlayerState(s);
    };
}

void TForm1::DetachPlayerEvents()
{
    FFPlayer->OnFileOpen = nullptr;
    FFPlayer->OnPosition = nullptr;
    FFPlayer->OnState = nullptr;
}
