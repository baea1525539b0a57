#pragma once

#include "editors/CropEdit.h"
#include "editors/EffectEdit.h"
#include "editors/ViewGeometry.h"
#include "editors/ui/EditorDialog.h"
#include "media/FastDIB.h"

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;
class TAVProbe;
class TBandView;
class TImageView;

// The crop dialog of one task (CurrentTask): a frame of the source with a band on the left,
// the part inside the band on the right, and the band's edges in frame pixels in four edits.
// Nothing is written into the task before OK; an OK with an empty rectangle writes nothing.
// Created once at start-up (after the main window) and shown modally when needed; it keeps its
// own media probe on the source.
class TForm_crop : public TEditorDialog {
    Q_OBJECT

public:
    explicit TForm_crop(QWidget* parent = nullptr);
    ~TForm_crop() override;

    // ---- Controls (designer names) ----
    TBandView* Image32 = nullptr;
    TImageView* Image = nullptr;
    QCheckBox* PREVIEW_CHECK = nullptr;
    QSpinBox* edit1 = nullptr;  // left
    QSpinBox* edit2 = nullptr;  // right
    QSpinBox* edit3 = nullptr;  // top
    QSpinBox* edit4 = nullptr;  // bottom
    QSpinBox* edit_x = nullptr;  // width, read only
    QSpinBox* edit_y = nullptr;  // height, read only
    QPushButton* bsSkinButton14 = nullptr;  // "Default"
    QPushButton* Button_OK = nullptr;
    QPushButton* button_cancel = nullptr;
    QTimer* Timer1 = nullptr;

    // ---- Handlers ----
    void FormCreate();
    void FormActivate() override;
    void FormClose();
    void UpdateCropPreview();
    void BandResizing();
    void EditChange(int edit);  // edit1Change .. edit4Change (1 .. 4)
    void Timer1Timer();
    void bsSkinButton14Click();
    void PREVIEW_CHECKClick();
    void Button_OKClick();
    void button_cancelClick();

    // ---- State ----
    const TFastDIB& FrameBitmap() const { return frame_; }
    TIntRect Rect() const { return rect_; }  // as UpdateCropPreview last computed it
    TScale Scale() const { return scale_; }
    bool CropBusy() const { return busy_; }
    // Whether OK wrote the task (false when the rectangle was empty).
    bool Written() const { return written_; }

protected:
    void ShowStarting() override;
    void Closing(int result) override;

private:
    void buildControls();
    void setEdit(QSpinBox* edit, int value);
    // The four edges and the size in the edits, without their change handlers answering.
    void showRect(const TIntRect& r);
    // The band goes where the typed rectangle `r` puts it; the edits show `r` while it stays there.
    void hold(const TIntRect& r);

    std::unique_ptr<TAVProbe> probe_;
    TFastDIB frame_;
    TFastDIB next_;
    TIntRect picture_;
    TScale scale_;
    TIntRect rect_;
    std::optional<CropEdit::Held> held_;
    bool busy_ = false;
    bool written_ = false;
};
