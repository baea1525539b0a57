#pragma once

#include "editors/ui/EditorDialog.h"
#include "media/PlayerInfo.h"


#include <cstdint>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QToolButton;
class TFFPlayer;
class TSorbButton;
class TVideoPanel;

// The clip dialog: trims one task (CurrentTask). It borrows the main window's preview player,
// which draws into `display` while the dialog shows; the player's events come here then
// (through the main window's player area). The selection shows on a 399-pixel scale with two
// draggable markers and the bar between them, and as typed times.
//
// The edits write the selection through into the task's ClipStart and ClipEnd as they change;
// Cancel puts both back as they were when the dialog opened. OK leaves them; the opener then
// sets ClipOn and the "Clip" rows.
// Created once at start-up (after the main window) and shown modally when needed.
class TForm_clip : public TEditorDialog {
    Q_OBJECT

public:
    // `player` is the preview player, which the dialog borrows while it is open; it outlives the dialog.
    explicit TForm_clip(TFFPlayer& player, QWidget* parent = nullptr);
    ~TForm_clip() override;

    // ---- Controls (designer names) ----
    TVideoPanel* display = nullptr;
    QLabel* Label8 = nullptr;  // position
    QLabel* Label9 = nullptr;  // "/"
    QLabel* Label7 = nullptr;  // duration
    QToolButton* SOUND_ON = nullptr;
    QToolButton* SOUND_OFF = nullptr;
    QSlider* SOUND_VOL = nullptr;
    QSlider* bsSkinSlider2 = nullptr;
    QLabel* PLAY_BAR = nullptr;
    QLabel* Image_clip = nullptr;
    TSorbButton* SorbButton_start = nullptr;
    TSorbButton* SorbButoon_end = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* bsSkinButton1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* bsSkinButton2 = nullptr;
    QLabel* Label3 = nullptr;  // selection length
    QPushButton* bsSkinButton3 = nullptr;  // "Reset"
    TSorbButton* SorbButton_play = nullptr;
    TSorbButton* SorbButton_pause = nullptr;
    TSorbButton* SorbButton_stop = nullptr;
    TSorbButton* SorbButton_play1 = nullptr;  // play the selection
    TSorbButton* SorbButton1 = nullptr;       // set start at the position
    TSorbButton* SorbButton2 = nullptr;       // set end at the position
    QPushButton* Button_OK = nullptr;
    QPushButton* button_cancel = nullptr;

    // ---- State ----
    std::string ClipFile;
    int64_t ClipDuration = 0;
    int64_t SelStart = 0;
    int64_t SelEnd = 0;
    bool Dragging = false;
    int LastCursorX = 0;
    bool PlayingSelection = false;
    bool SeekDragging = false;
    bool ResumeAfterSeek = false;

    // ---- Handlers ----
    void FormActivate() override;
    void FormClose();
    void Edit1Change();
    void Edit2Change();
    // A marker pressed, moved or released with the cursor at screen x `x`.
    void MarkerMouseDown(int x);
    void MarkerMouseUp();
    void SorbButton_startMouseMove(int x);
    void SorbButoon_endMouseMove(int x);
    void bsSkinButton1Click();
    void bsSkinButton2Click();
    // OK: keeps the times the boxes show, also typed ones not yet applied.
    void Button_OKClick();
    void SorbButton1Click();
    void SorbButton2Click();
    void bsSkinButton3Click();
    void SorbButton_playClick();
    void SorbButton_pauseClick();
    void SorbButton_stopClick();
    void SorbButton_play1Click();
    void SOUND_ONClick();
    void SOUND_OFFClick();
    void SOUND_VOLChange();
    void bsSkinSlider2Change();
    void bsSkinSlider2MouseUp();

    // The player's events while the dialog shows.
    void FFPlayerFileOpen(int64_t duration);
    void FFPlayerPosition(int64_t pts);
    void FFPlayerState(TPlayState state);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ShowStarting() override;
    void Closing(int result) override;

private:
    TFFPlayer& player_;
    void buildControls();
    void fitTexts(QLabel* startLabel, QLabel* endLabel, QLabel* selectionLabel);
    TFFPlayer* player() const;
    void placeBar();
    void showLength();
    // The selection's start (end) becomes `t`; its box, its marker, the bar and the length follow.
    void applyStart(int64_t t);
    void applyEnd(int64_t t);
    void updatePlaySelection();
    void showTime(QLineEdit* edit, int64_t t);
    void setStartText(int64_t t);
    void setEndText(int64_t t);
    void wholeFile();
    void openForPlay();
    void playControls();

    int64_t savedStart_ = 0;
    int64_t savedEnd_ = 0;
    bool activeShowing_ = false;
};
