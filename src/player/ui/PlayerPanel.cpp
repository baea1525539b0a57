/*
 * A self-contained player widget built around a borrowed TFFPlayer. It has a video panel, a seek
 * slider with an overlaid played bar, time labels, transport buttons and sound controls, laid out
 * by fixed offsets from the widget's size. After a drag is released, the seek is settled:
 * positions from before the target are ignored until one near it arrives or a one-second
 * single-shot timer fires. Either event calls finishSeek, which resumes playback if the drag
 * paused it.
 */
#include "player/ui/PlayerPanel.h"

#include "controls/ui/ButtonArt.h"
#include "controls/ui/MessageBox.h"
#include "controls/ui/SeekSlider.h"
#include "controls/ui/SorbButton.h"
#include "media/FFPlayer.h"
#include "platform/ui/DesktopOpen.h"
#include "player/Snapshot.h"
#include "player/ui/VideoPanel.h"
#include "settings/Preferences.h"
#include "settings/SetupIni.h"
#include "tasks/TaskRules.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>
#include <sys/stat.h>

namespace {

// The picture of a seek is the first one at or after its place; positions further away than
// this are from before the seek.
constexpr int64_t kSeekSlackUs = 1000000;
// A seek that never shows its place (a damaged file) gives the controls back after this.
constexpr int kSettleLimitMs = 1000;

QString TimeText(int64_t us) { return QString::fromStdString(FormatTime(us)); }

// lstat counts a dangling symbolic link as present, so the snapshot numbering skips that name too.
bool Exists(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// art names the button's picture strip for ButtonArt::Strip; the hint becomes the tooltip.
TSorbButton* makeSorb(QWidget* parent, const char* name, const char* art, const QString& hint,
                      bool enabled)
{
    auto* b = new TSorbButton(parent);
    b->setObjectName(name);
    b->setPicture(ButtonArt::Strip(art));
    b->setToolTip(hint);
    b->setEnabled(enabled);
    return b;
}

QToolButton* makeSoundButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setAutoRaise(true);
    // Tab focus only: a click on the sound buttons does not take keyboard focus.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

// Sliders start disabled; the position slider is enabled when a file opens or plays, and the
// volume slider when a file opens.
QSlider* makeSlider(QSlider* s, const char* name, int maximum, int value)
{
    s->setObjectName(name);
    s->setRange(0, maximum);
    s->setSingleStep(1);
    s->setValue(value);
    s->setEnabled(false);
    return s;
}

}  // namespace

// The preview file is copied once here, so Play always opens that file.
TPlayerPanel::TPlayerPanel(TFFPlayer& player, Preferences& prefs, const std::string& previewFile,
                           QWidget* parent)
    : QWidget(parent), player_(player), prefs_(prefs), previewFile_(previewFile)
{
    setObjectName("PlayerPanel");
    setAccessibleName("Player");

    Video = new TVideoPanel(this);
    Video->setObjectName("Panel1");

    // 270 has to stay equal to PreviewSlider::kMax, because ValueFor and PositionFor are called
    // with their default maximum.
    Slider = makeSlider(new TSeekSlider(Qt::Horizontal, this), "bsSkinSlider2", 270, 0);
    // The bar is a child of the slider, drawn at (5, 6) and 1 by 5 pixels. It ignores the mouse,
    // so presses on it reach the slider.
    PlayedBar = new QLabel(Slider);
    PlayedBar->setObjectName("PLAY_BAR");
    PlayedBar->setGeometry(5, 6, 1, 5);
    PlayedBar->setAutoFillBackground(true);
    QPalette bar = PlayedBar->palette();
    bar.setColor(QPalette::Window, QColor(40, 118, 212));
    PlayedBar->setPalette(bar);
    PlayedBar->setAttribute(Qt::WA_TransparentForMouseEvents);

    PositionLabel = makeLabel(this, "Label8", "00:00:00.000");
    SlashLabel = makeLabel(this, "Label9", "/");
    DurationLabel = makeLabel(this, "Label7", "00:00:00.000");

    PlayButton = makeSorb(this, "SorbButton_play", "play", "Play", false);
    PauseButton = makeSorb(this, "SorbButton_pause", "pause", "Pause", false);
    StopButton = makeSorb(this, "SorbButton_stop", "stop", "Stop", false);
    ShotButton = makeSorb(this, "SorbButton_shot", "snapshot", "Snapshot", false);
    OpenButton = makeSorb(this, "SorbButton_open", "open", "Open the snapshot folder", true);

    MuteButton = makeSoundButton(this, "SOUND_ON", QStyle::SP_MediaVolume);
    UnmuteButton = makeSoundButton(this, "SOUND_OFF", QStyle::SP_MediaVolumeMuted);
    UnmuteButton->hide();
    // Volume runs from 0 to 128 and starts at the top; a file's own volume replaces it on open.
    Volume = makeSlider(new QSlider(Qt::Horizontal, this), "SOUND_VOL", 128, 128);

    // Single-shot: each release restarts it, and when it fires, finishSeek gives the controls back
    // even if no matching position came.
    settleLimit_ = new QTimer(this);
    settleLimit_->setSingleShot(true);
    settleLimit_->setInterval(kSettleLimitMs);
    connect(settleLimit_, &QTimer::timeout, this, &TPlayerPanel::finishSeek);

    connect(PlayButton, &TSorbButton::clicked, this, &TPlayerPanel::PlayClick);
    connect(PauseButton, &TSorbButton::clicked, this, &TPlayerPanel::PauseClick);
    connect(StopButton, &TSorbButton::clicked, this, &TPlayerPanel::StopClick);
    connect(ShotButton, &TSorbButton::clicked, this, &TPlayerPanel::ShotClick);
    connect(OpenButton, &TSorbButton::clicked, this, &TPlayerPanel::OpenClick);
    connect(Slider, &QSlider::valueChanged, this, &TPlayerPanel::SliderChange);
    connect(Slider, &QSlider::sliderReleased, this, &TPlayerPanel::SliderReleased);
    connect(Volume, &QSlider::valueChanged, this, &TPlayerPanel::VolumeChange);
    connect(MuteButton, &QToolButton::clicked, this, &TPlayerPanel::SoundOnClick);
    connect(UnmuteButton, &QToolButton::clicked, this, &TPlayerPanel::SoundOffClick);

    // The resize's event may come only once the widget is shown, so layOut is called directly as
    // well.
    resize(280, 284);
    layOut();
}

// The player may already be gone (the window destroys it before its children): nothing here
// touches it.
TPlayerPanel::~TPlayerPanel() = default;

void TPlayerPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

// The picture takes what the controls below it leave; the buttons keep to the left, the sound
// controls to the right.
void TPlayerPanel::layOut()
{
    // At 280 by 284: the picture is 280 by 209, the slider is at y 213, the labels at 232, the
    // buttons at 252, and the volume slider at x 206.
    const int w = width();
    const int h = height();
    Video->setGeometry(0, 0, w, h - 75);
    Slider->setGeometry(0, h - 71, w, 16);
    const int ly = h - 52;
    PositionLabel->setGeometry(2, ly, 84, 18);
    SlashLabel->setGeometry(88, ly, 8, 18);
    DurationLabel->setGeometry(98, ly, 84, 18);
    const int by = h - 32;
    PlayButton->move(0, by);
    PauseButton->move(35, by);
    StopButton->move(70, by);
    ShotButton->move(112, by);
    OpenButton->move(147, by);
    MuteButton->setGeometry(w - 96, by + 4, 20, 20);
    UnmuteButton->setGeometry(w - 96, by + 4, 20, 20);
    Volume->setGeometry(w - 74, by + 6, 74, 16);
}

// Stop and the others take the flags as they are; only Snapshot also needs an open video stream
// (index 0 or more).
void TPlayerPanel::setButtons(bool play, bool pause, bool stop, bool shot)
{
    PlayButton->setEnabled(play);
    PauseButton->setEnabled(pause);
    StopButton->setEnabled(stop);
    // Only a file with pictures has something to take.
    ShotButton->setEnabled(shot && player_.VideoStreamOpen() >= 0);
}

void TPlayerPanel::setPlaying()
{
    Slider->setEnabled(true);
    Video->show();
    setButtons(false, true, true, true);
}

void TPlayerPanel::PlayClick()
{
    // Copied, so the test and PlayMedia use the same value.
    const std::string file = previewFile_;
    if (file.empty())
        return;
    // Reopens when another file is loaded or when neither stream is open (both -1); otherwise the
    // paused or ended file resumes.
    if (player_.PlayingFile() != file || (player_.AudioStreamOpen() == -1 && player_.VideoStreamOpen() == -1)) {
        player_.StopPlay(true);
        player_.ScreenWidth = 0;
        player_.ScreenHeight = 0;
        player_.VideoFilter.clear();
        if (!player_.PlayMedia(file, Video, false)) {
            // The file stays chosen but not opened: Play may be tried again.
            QApplication::beep();
            setButtons(true, false, false, false);
            return;
        }
    } else {
        player_.ResumePlay();
    }
    setPlaying();
}

void TPlayerPanel::PauseClick() { player_.PausePlay(); }

// Pause wins when both buttons are enabled; with neither enabled, nothing happens.
void TPlayerPanel::PlayPause()
{
    if (PauseButton->isEnabled())
        PauseClick();
    else if (PlayButton->isEnabled())
        PlayClick();
}

void TPlayerPanel::StopClick() { player_.StopPlay(true); }

// The player is a reference and is used directly; this must not run once the player is gone, which
// the destructor's rule also relies on.
void TPlayerPanel::StopPreview(bool wait) { player_.StopPlay(wait); }

void TPlayerPanel::Mute() { player_.SetAudioVolume(0); }

void TPlayerPanel::FFPlayerFileOpen(int64_t duration)
{
    // The top-level window, not only this panel, is disabled while the controls are reset.
    QWidget* w = window();
    w->setEnabled(false);
    DurationLabel->setText(TimeText(duration));
    PreviewDuration = duration;
    Volume->setValue(player_.AudioVolume());
    Volume->setEnabled(true);
    PlayedBar->resize(0, PlayedBar->height());
    Slider->setValue(0);
    Slider->setEnabled(true);
    setButtons(true, false, false, false);
    w->setEnabled(true);
}

void TPlayerPanel::FFPlayerPosition(int64_t pts)
{
    // Positions before a positive duration is known are ignored entirely, including by a pending
    // settle.
    if (PreviewDuration <= 0)
        return;
    // Example: with target 30000000, a pts of 29500000 is 500000 away, within the slack, so it
    // ends the settle and is shown. A pts of 10000000 is older and is dropped.
    if (settling_) {
        if (std::llabs(pts - seekTarget_) > kSeekSlackUs)
            return;
        finishSeek();
    }
    // During a drag the thumb is left alone, but the label still shows each reported position.
    if (!Slider->isSliderDown() && !SeekDragging)
        Slider->setValue(PreviewSlider::ValueFor(pts, PreviewDuration));
    PositionLabel->setText(TimeText(pts));
}

void TPlayerPanel::FFPlayerState(TPlayState state)
{
    switch (state) {
    case TPlayState::psPause:
    case TPlayState::psStep:
        setButtons(true, false, true, true);
        break;
    // A stop cancels any pending settle and forgets the resume, so neither the timer nor a late
    // position restarts a stopped player.
    case TPlayState::psStop:
        settling_ = false;
        ResumeAfterSeek = false;
        settleLimit_->stop();
        Video->update();
        Video->repaint();
        setButtons(true, false, false, false);
        PositionLabel->setText("00:00:00.000");
        Slider->setEnabled(false);
        // The slider first: its change would set the bar's width again.
        Slider->setValue(0);
        PlayedBar->resize(1, PlayedBar->height());
        break;
    // The end also cancels the settle and the resume, so the pause after the rewind stays paused.
    case TPlayState::psEnd:
        // The end rewinds and waits paused at the start; the pause raises psPause.
        settling_ = false;
        ResumeAfterSeek = false;
        settleLimit_->stop();
        player_.SeekTo(0);
        player_.PausePlay();
        break;
    case TPlayState::psPlay:
    case TPlayState::psResume:
        break;
    }
}

void TPlayerPanel::SliderChange()
{
    const int v = Slider->value();
    // The bar follows every change, including the slider's own updates from FFPlayerPosition. For
    // example, value 135 gives width 120.
    PlayedBar->resize(PreviewSlider::PlayedBarWidth(v, 0.11), PlayedBar->height());
    if (Slider->isSliderDown()) {
        if (!player_.IsPaused()) {
            player_.PausePlay();
            ResumeAfterSeek = true;
        }
        SeekDragging = true;
        // A drag cancels a settle left from an earlier release; that release's timer then finds
        // settling_ false and does nothing.
        settling_ = false;
        player_.SeekTo(PreviewSlider::PositionFor(v, PreviewDuration));
    }
    Slider->update();
}

// Does nothing unless the held thumb caused a seek. It does not wait for the result: the target is
// kept for FFPlayerPosition, which compares against it.
void TPlayerPanel::SliderReleased()
{
    if (!SeekDragging)
        return;
    SeekDragging = false;
    seekTarget_ = PreviewSlider::PositionFor(Slider->value(), PreviewDuration);
    player_.SeekTo(seekTarget_);
    // The rest happens when the player reports the new place (FFPlayerPosition).
    settling_ = true;
    settleLimit_->start();
}

// Called by both the timer and the first nearby position; the settling_ check makes the second
// call do nothing.
void TPlayerPanel::finishSeek()
{
    if (!settling_)
        return;
    settling_ = false;
    settleLimit_->stop();
    if (ResumeAfterSeek) {
        ResumeAfterSeek = false;
        player_.ResumePlay();
        // The buttons are set at once, matching setPlaying's pattern, rather than waiting for a
        // state event.
        setButtons(false, true, true, true);
    }
}

// The slider's 0..128 value goes to the player as it is.
void TPlayerPanel::VolumeChange() { player_.SetAudioVolume(Volume->value()); }

// The mute state is shown by UnmuteButton covering MuteButton, both at the same place; hiding it
// uncovers MuteButton.
void TPlayerPanel::SoundOnClick()
{
    UnmuteButton->show();
    UnmuteButton->raise();
    player_.SetMute(true);
}

void TPlayerPanel::SoundOffClick()
{
    UnmuteButton->hide();
    player_.SetMute(false);
}

void TPlayerPanel::ShotClick()
{
    // A frame of width 0 means there is no picture, and nothing is written.
    const TFastDIB picture = player_.CurrentFrame();
    if (picture.Width == 0)
        return;
    const int format = prefs_.SnapshotFormat();
    const std::string folder = prefs_.SnapshotFolder();
    // The default folder beside the program is made when it is first needed; a folder the user
    // chose that is gone stays an error the user is told about.
    if (Snapshot::SameFolder(folder, SetupIni::DefaultSnapshotDir()))
        QDir().mkpath(QString::fromStdString(folder));
    int number = 0;
    // The counter from the preferences is the starting point; number receives the number actually
    // used.
    const std::string path = Snapshot::NextPath(folder, player_.PlayingFile(), prefs_.SnapshotCounter(),
                                                format, Exists, &number);
    const std::string error = TFFPlayer::WritePicture(picture, path, Snapshot::FormatOf(format));
    // Any write error is reported with the missing-folder warning, and the counter keeps its old
    // value.
    if (!error.empty()) {
        SkinMessage::Warning(window(), "Can not found specified folder, picture has not been saved.");
        return;
    }
    // The counter follows the number used (names already taken were skipped).
    prefs_.SetSnapshotCounter(number);
}

// The panel's top-level window is the parent for a no-handler box.
void TPlayerPanel::OpenClick() { Desktop::OpenFolder(QString::fromStdString(prefs_.SnapshotFolder()), window()); }
