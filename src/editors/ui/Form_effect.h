#pragma once

#include "editors/EffectEdit.h"
#include "editors/ui/EditorDialog.h"
#include "effects/EffectState.h"
#include "effects/OldFilmFile.h"
#include "media/FastDIB.h"
#include "tasks/TaskRecord.h"

#include <array>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class QTimer;
class TAVProbe;
class TBandView;
class TImageView;

// The effect dialog of one task (CurrentTask): the source before and after the effect chain side
// by side, a band on the left picture choosing the region, and the twelve levels on tabs.
// Created once at start-up (after the main window) and shown modally when needed. The opener
// opens the dialog's Old Film texture first (OpenTexture); closing the dialog closes it again.
// The preview keeps its own effect state (texture, scratch lines, generator) on the window's
// thread; conversions never share it.
//
// The dialog works on a copy of the task: OK writes the levels, the region, the band and
// whether the region covers the whole frame into CurrentTask; Cancel leaves it as it was.
class TForm_effect : public TEditorDialog {
    Q_OBJECT

public:
    explicit TForm_effect(QWidget* parent = nullptr);
    ~TForm_effect() override;

    // ---- Controls (designer names) ----
    TBandView* Image32 = nullptr;  // the unprocessed frame, with the band
    TImageView* Image = nullptr;   // the processed frame
    QPushButton* bsSkinButton6 = nullptr;  // "Restore": the band over the whole view
    QCheckBox* PREVIEW_CHECK = nullptr;
    QTabWidget* bsSkinPageControl1 = nullptr;
    QPushButton* bsSkinButton14 = nullptr;  // "Default"
    QPushButton* Button_OK = nullptr;
    QPushButton* button_cancel = nullptr;
    QTimer* Timer1 = nullptr;
    // Per level, by slider number - 1 (Brightness, Mosaic, Contrast, Saturation, Blur, Sharpen,
    // Emboss, Noise, Old Film, Red, Green, Blue): bsSkinSlider1 .. 12, their edits (Edit1 ..
    // edit12), labels and "Restore" buttons.
    std::array<QSlider*, EffectLevelCount> Sliders{};
    std::array<QLineEdit*, EffectLevelCount> Edits{};
    std::array<QLabel*, EffectLevelCount> Labels{};
    std::array<QPushButton*, EffectLevelCount> RestoreButtons{};

    // The preview's Old Film texture, on a probe of the dialog's own; false when the file cannot
    // be opened or holds no video.
    bool OpenTexture();
    const TOldFilmTexture& Texture() const { return texture_; }
    // The preview's effect state.
    const TEffectState& Effects() const { return effects_; }

    // ---- Handlers ----
    void FormCreate();
    // Every showing: loads the first frame, the band and the levels of CurrentTask.
    void FormActivate() override;
    // However the dialog closes.
    void FormClose();
    void UpdatePreview();
    void BandResizing();
    void Timer1Timer();
    void SliderChange(int slider);  // bsSkinSlider1Change .. bsSkinSlider12Change
    void EditChange(int slider);    // Edit1Change .. edit12Change
    void RestoreClick(int slider);  // the tab's "Restore": its slider to 0
    void bsSkinButton14Click();     // "Default": every slider to 0
    void bsSkinButton6Click();      // "Restore" under the left view
    void PREVIEW_CHECKClick();
    void Button_OKClick();
    void button_cancelClick();

    // ---- State ----
    bool PreviewBusy() const { return previewBusy_; }
    bool DialogActive() const { return dialogActive_; }
    TEffectLevels SliderLevels() const;
    // The frame last read from the source, and the region as last computed by UpdatePreview.
    const TFastDIB& FrameBitmap() const { return frame_; }
    TIntRect Region() const { return region_; }
    TScale Scale() const { return scale_; }
    // The task as the dialog has it (the band and the whole-frame flag follow every preview).
    const TTree& EditedTask() const { return edited_; }

protected:
    void Closing(int result) override;

private:
    void buildControls();
    void setLevelSlider(int slider, int32_t value);
    // Reads the next source frame the way the preview plays it; false when none came.
    bool nextFramePair();
    TEffectSettings currentSettings() const;

    std::unique_ptr<TAVProbe> probe_;  // the dialog's own probe, on the task's source
    TOldFilmTexture texture_;          // the preview's Old Film texture, while the dialog is open
    TEffectState effects_;             // the preview's effect state
    TFastDIB frame_;                   // the last frame read from it
    TFastDIB next_;                    // the frame a tick is reading
    TIntRect picture_;                 // where the frame sits in the left view
    TScale scale_;
    TIntRect region_;
    TTree edited_;
    bool previewBusy_ = false;
    bool previewAgain_ = false;
    bool dialogActive_ = false;
};
