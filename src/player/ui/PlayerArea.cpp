/*
 * Drives the main window's preview controls from the window's player. Player events are hooked in
 * at construction and unhooked by DetachEvents, and each event goes to the clip dialog instead
 * while that dialog is visible. Clicks reopen or resume the file, seek through the slider and
 * pause or resume around a drag. Snapshots are written under a numbered name and the preferences'
 * counter then moves to that number.
 */
#include "player/ui/PlayerArea.h"

#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "controls/ui/MessageBox.h"
#include "editors/ui/Form_clip.h"
#include "media/FFPlayer.h"
#include "platform/ui/DesktopOpen.h"
#include "player/Snapshot.h"
#include "settings/Preferences.h"
#include "settings/SetupIni.h"
#include "tasks/TaskRules.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QThread>
#include <QToolButton>

#include <sys/stat.h>

namespace {

QString TimeText(int64_t us) { return QString::fromStdString(FormatTime(us)); }

// lstat counts a dangling symbolic link as present, so NextPath also skips a name that is only
// taken by a broken link.
bool Exists(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

}  // namespace

// Events are hooked only if the window's player already exists at this point; a player created
// later gets no handlers from here.
TPlayerArea::TPlayerArea(TForm1& form, Preferences& prefs) : form_(form), prefs_(prefs) { attachEvents(); }

TPlayerArea::~TPlayerArea() { DetachEvents(); }

void TPlayerArea::attachEvents()
{
    TFFPlayer* p = form_.FFPlayer.get();
    if (!p)
        return;
    // The window owns both this area and the player; DetachEvents (at close and in the
    // destructor) clears these before this area goes.
    p->OnFileOpen = [this](TFFPlayer*, int64_t d) { FFPlayerFileOpen(d); };
    p->OnPosition = [this](TFFPlayer*, int64_t pts) { FFPlayerPosition(pts); };
    p->OnState = [this](TFFPlayer*, TPlayState s) { FFPlayerState(s); };
}

// A missing player is skipped, and clearing the handlers again leaves them empty, so both the
// close path and the destructor can call this.
void TPlayerArea::DetachEvents()
{
    if (TFFPlayer* p = form_.FFPlayer.get()) {
        p->OnFileOpen = nullptr;
        p->OnPosition = nullptr;
        p->OnState = nullptr;
    }
}

// Form_clip is checked for null first; a hidden clip dialog gets no events, and they are handled
// here instead.
bool TPlayerArea::clipShowing() const { return Form_clip && Form_clip->isVisible(); }

void TPlayerArea::setPlaying()
{
    form_.bsSkinSlider2->setEnabled(true);
    form_.Panel1->show();
    form_.SorbButton_play->setEnabled(false);
    form_.SorbButton_pause->setEnabled(true);
    form_.SorbButton_stop->setEnabled(true);
    form_.SorbButton_shot->setEnabled(true);
}

// Reopens when another file is chosen or when neither stream is open (both -1); otherwise the same
// file just resumes.
void TPlayerArea::PlayClick()
{
    TFFPlayer& player = *form_.FFPlayer;
    const std::string& file = form_.CurrentPreviewFile;
    if (file.empty())
        return;
    if (player.PlayingFile() != file || (player.AudioStreamOpen() == -1 && player.VideoStreamOpen() == -1)) {
        // The old file is stopped with waiting, and its screen size and video filter are cleared,
        // so the new file does not start with settings left from the old one.
        player.StopPlay(true);
        player.ScreenWidth = 0;
        player.ScreenHeight = 0;
        player.VideoFilter.clear();
        if (!player.PlayMedia(file, form_.Panel1, false)) {
            // The file stays chosen but not opened: Play may be tried again.
            QApplication::beep();
            form_.SorbButton_play->setEnabled(true);
            form_.SorbButton_pause->setEnabled(false);
            form_.SorbButton_stop->setEnabled(false);
            form_.SorbButton_shot->setEnabled(false);
            return;
        }
    } else {
        // Resume is also what Play does after a pause or after the end, which leaves the player
        // paused at the start.
        player.ResumePlay();
    }
    setPlaying();
}

void TPlayerArea::PauseClick() { form_.FFPlayer->PausePlay(); }

void TPlayerArea::StopClick() { form_.FFPlayer->StopPlay(true); }

// Null-checked because this runs on the window's shutdown path, where the player may not exist.
void TPlayerArea::StopPreview(bool wait)
{
    if (form_.FFPlayer)
        form_.FFPlayer->StopPlay(wait);
}

void TPlayerArea::Mute()
{
    if (form_.FFPlayer)
        form_.FFPlayer->SetAudioVolume(0);
}

// The whole window is disabled while the controls are reset and enabled again at the end. Only
// Play is left usable, and the duration stored here is what later position and slider arithmetic
// divides by.
void TPlayerArea::FFPlayerFileOpen(int64_t duration)
{
    if (clipShowing()) {
        Form_clip->FFPlayerFileOpen(duration);
        return;
    }
    form_.setEnabled(false);
    form_.Label7->setText(TimeText(duration));
    PreviewDuration = duration;
    form_.SOUND_VOL->setValue(form_.FFPlayer->AudioVolume());
    form_.SOUND_VOL->setEnabled(true);
    // The bar is set to width 0 and the slider to 0; a change handler for that value computes
    // width 0 as well.
    form_.PLAY_BAR->resize(0, form_.PLAY_BAR->height());
    form_.bsSkinSlider2->setValue(0);
    form_.bsSkinSlider2->setEnabled(true);
    form_.SorbButton_play->setEnabled(true);
    form_.SorbButton_pause->setEnabled(false);
    form_.SorbButton_stop->setEnabled(false);
    form_.SorbButton_shot->setEnabled(false);
    form_.setEnabled(true);
}

void TPlayerArea::FFPlayerPosition(int64_t pts)
{
    if (clipShowing()) {
        Form_clip->FFPlayerPosition(pts);
        return;
    }
    // Until a file has reported a positive duration, positions change neither the slider nor the
    // time label.
    if (PreviewDuration <= 0)
        return;
    // While the thumb is held or a drag's seek is pending, the slider is not moved under the user,
    // but the time label still follows.
    if (!form_.bsSkinSlider2->isSliderDown() && !SeekDragging)
        form_.bsSkinSlider2->setValue(PreviewSlider::ValueFor(pts, PreviewDuration));
    form_.Label8->setText(TimeText(pts));
}

void TPlayerArea::FFPlayerState(TPlayState state)
{
    if (clipShowing()) {
        Form_clip->FFPlayerState(state);
        return;
    }
    switch (state) {
    // Paused or stepped: Play, Stop and Snapshot are usable, Pause is not.
    case TPlayState::psPause:
    case TPlayState::psStep:
        form_.SorbButton_play->setEnabled(true);
        form_.SorbButton_pause->setEnabled(false);
        form_.SorbButton_stop->setEnabled(true);
        form_.SorbButton_shot->setEnabled(true);
        break;
    case TPlayState::psStop:
        // repaint draws the panel at once, and update queues another paint, so the stopped picture
        // area is redrawn.
        form_.Panel1->update();
        form_.Panel1->repaint();
        form_.SorbButton_play->setEnabled(true);
        form_.SorbButton_pause->setEnabled(false);
        form_.SorbButton_stop->setEnabled(false);
        form_.SorbButton_shot->setEnabled(false);
        form_.Label8->setText("00:00:00.000");
        form_.bsSkinSlider2->setEnabled(false);
        // The slider first: its change would set the bar's width again.
        form_.bsSkinSlider2->setValue(0);
        // After a stop the bar is left one pixel wide, while a newly opened file starts it at
        // zero.
        form_.PLAY_BAR->resize(1, form_.PLAY_BAR->height());
        break;
    case TPlayState::psEnd:
        // The end rewinds and waits paused at the start; the pause raises psPause.
        form_.FFPlayer->SeekTo(0);
        form_.FFPlayer->PausePlay();
        break;
    case TPlayState::psPlay:
    case TPlayState::psResume:
        break;
    }
}

// The bar follows every value change. Only while the thumb is held does it also seek, with 270
// giving width 240. A player that was playing is paused once, and ResumeAfterSeek records that it
// should play again.
void TPlayerArea::SliderChange()
{
    QSlider* slider = form_.bsSkinSlider2;
    const int v = slider->value();
    form_.PLAY_BAR->resize(PreviewSlider::PlayedBarWidth(v, 0.11), form_.PLAY_BAR->height());
    if (slider->isSliderDown()) {
        TFFPlayer& player = *form_.FFPlayer;
        if (!player.IsPaused()) {
            player.PausePlay();
            ResumeAfterSeek = true;
        }
        SeekDragging = true;
        player.SeekTo(PreviewSlider::PositionFor(v, PreviewDuration));
    }
    slider->update();
}

// Does nothing unless a drag seeked. It seeks once more to the released value, then polls events
// every 10 ms up to 100 times until FFPlayerPosition changes the time label.
void TPlayerArea::SliderMouseUp()
{
    if (!SeekDragging)
        return;
    TFFPlayer& player = *form_.FFPlayer;
    const QString before = form_.Label8->text();
    player.SeekTo(PreviewSlider::PositionFor(form_.bsSkinSlider2->value(), PreviewDuration));
    // Wait (at most about a second) for the position of the new place to be shown.
    for (int i = 0; i < 100 && form_.Label8->text() == before; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
    // Only a drag that paused a playing player resumes it; a drag begun while paused stays paused.
    if (ResumeAfterSeek) {
        player.ResumePlay();
        form_.SorbButton_play->setEnabled(false);
        form_.SorbButton_pause->setEnabled(true);
        form_.SorbButton_stop->setEnabled(true);
        form_.SorbButton_shot->setEnabled(true);
        ResumeAfterSeek = false;
    }
    SeekDragging = false;
}

// The slider value is passed as it is, so the slider's range decides the volume values the player
// receives.
void TPlayerArea::VolumeChange() { form_.FFPlayer->SetAudioVolume(form_.SOUND_VOL->value()); }

// SOUND_OFF is shown on top of SOUND_ON while muted; hiding it again in SoundOffClick uncovers
// SOUND_ON.
void TPlayerArea::SoundOnClick()
{
    form_.SOUND_OFF->show();
    form_.SOUND_OFF->raise();
    form_.FFPlayer->SetMute(true);
}

void TPlayerArea::SoundOffClick()
{
    form_.SOUND_OFF->hide();
    form_.FFPlayer->SetMute(false);
}

// A frame of width 0 means there is no picture, and nothing is written.
void TPlayerArea::ShotClick()
{
    TFFPlayer& player = *form_.FFPlayer;
    const TFastDIB picture = player.CurrentFrame();
    if (picture.Width == 0)
        return;
    const int format = prefs_.SnapshotFormat();
    const std::string folder = prefs_.SnapshotFolder();
    // The default folder beside the program is made when it is first needed; a folder the user
    // chose that is gone stays an error the user is told about.
    if (Snapshot::SameFolder(folder, SetupIni::DefaultSnapshotDir()))
        QDir().mkpath(QString::fromStdString(folder));
    int number = 0;
    // The preferences' counter is the starting point; number receives the number actually used
    // after names already taken were skipped.
    const std::string path = Snapshot::NextPath(folder, player.PlayingFile(), prefs_.SnapshotCounter(),
                                                format, Exists, &number);
    const std::string error = TFFPlayer::WritePicture(picture, path, Snapshot::FormatOf(format));
    // Any write error is reported with the missing-folder warning, and the counter is then left
    // unchanged.
    if (!error.empty()) {
        SkinMessage::Warning(&form_, "Can not found specified folder, picture has not been saved.");
        return;
    }
    // The counter follows the number used (names already taken were skipped).
    prefs_.SetSnapshotCounter(number);
}

void TPlayerArea::OpenClick()
{
    // No parent is passed, so a no-handler box goes over the active window.
    Desktop::OpenFolder(QString::fromStdString(prefs_.SnapshotFolder()));
}
