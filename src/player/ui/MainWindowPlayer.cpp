// The main window's preview player area and snapshots.
#include "app/ui/MainWindow.h"

// The player's handlers come with the player; until then the controls do nothing.
void TForm1::SorbButton_playClick() {}
void TForm1::SorbButton_pauseClick() {}
void TForm1::SorbButton_stopClick() {}
void TForm1::SorbButton_shotClick() {}
void TForm1::SorbButton_openClick() {}
void TForm1::bsSkinSlider2Change() {}
void TForm1::bsSkinSlider2MouseUp() {}
void TForm1::SOUND_VOLChange() {}
void TForm1::SOUND_ONClick() {}
void TForm1::SOUND_OFFClick() {}
void TForm1::StopPreview(bool /*wait*/) {}
void TForm1::MutePreview() {}
void TForm1::DetachPlayerEvents() {}
