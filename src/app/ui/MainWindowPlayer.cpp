// The main window's preview player area and snapshots: the handlers go to the player area.
#include "app/ui/MainWindow.h"

#include "player/ui/PlayerArea.h"

void TForm1::SorbButton_playClick() { PlayerArea->PlayClick(); }
void TForm1::SorbButton_pauseClick() { PlayerArea->PauseClick(); }
void TForm1::SorbButton_stopClick() { PlayerArea->StopClick(); }
void TForm1::SorbButton_shotClick() { PlayerArea->ShotClick(); }
void TForm1::SorbButton_openClick() { PlayerArea->OpenClick(); }
void TForm1::bsSkinSlider2Change() { PlayerArea->SliderChange(); }
void TForm1::bsSkinSlider2MouseUp() { PlayerArea->SliderMouseUp(); }
void TForm1::SOUND_VOLChange() { PlayerArea->VolumeChange(); }
void TForm1::SOUND_ONClick() { PlayerArea->SoundOnClick(); }
void TForm1::SOUND_OFFClick() { PlayerArea->SoundOffClick(); }
void TForm1::StopPreview(bool wait) { PlayerArea->StopPreview(wait); }
void TForm1::MutePreview() { PlayerArea->Mute(); }
void TForm1::DetachPlayerEvents() { PlayerArea->DetachEvents(); }
