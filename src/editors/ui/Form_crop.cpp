/*
 * Shows a crop dialog for the current task: a band drawn on a frame of the source in the left view
 * sets the rectangle, and the right view shows the frame's pixels inside it. FormActivate opens
 * the task's source on the dialog's own probe, loads a frame, fits the edits' ranges to it and
 * places the band. From then on, band moves reach UpdateCropPreview through BandResizing, and
 * typed edges reach it through EditChange and hold. A running timer replaces the frame and redraws
 * on each tick. SyncGuard keeps the edit handlers quiet while code writes the edits, and busy_
 * makes a tick wait while a preview lets events through; OK passes the last computed rectangle,
 * the edits and the band to CropEdit::WriteCrop.
 */
#include "editors/ui/Form_crop.h"

#include "controls/ui/DialogButton.h"
#include "controls/ui/FitText.h"
#include "editors/CropEdit.h"
#include "editors/EditorState.h"
#include "editors/ui/ImageView.h"
#include "media/AVProbe.h"
#include "tasks/TaskModel.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

namespace {

// A source that never yields a frame again, not even after a rewind, must not hold the tick.
constexpr int MaxFruitlessTries = 100;

// Builds one edge edit. Its range stays 0..0 until FormActivate sets the maxima from the frame. A
// label, when given, becomes its buddy and lends its text without the colon as the accessible
// name, so "Left:" gives "Left".
QSpinBox* MakeEdit(QWidget* parent, const char* name, QLabel* label, QRect geometry)
{
    auto* e = new QSpinBox(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(geometry);
    e->setRange(0, 0);
    e->setSingleStep(1);
    // A typed edge is judged whole, when the edit is finished (Enter, leaving it, an arrow, OK),
    // not digit by digit.
    e->setKeyboardTracking(false);
    if (label) {
        label->setBuddy(e);
        QString text = label->text();
        text.remove(':');
        e->setAccessibleName(text);
    }
    return e;
}

}  // namespace

TForm_crop::TForm_crop(QWidget* parent) : TEditorDialog(parent)
{
    setObjectName("Form_crop");
    setWindowTitle("Crop");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(615, 365);
    FitText::UseCompactButtons(this);
    buildControls();
    // FormCreate comes after the controls, so the probe exists before any showing opens media on
    // it.
    FormCreate();
}

TForm_crop::~TForm_crop()
{
    // The timer goes first, so no tick decodes from a probe that is being closed.
    Timer1->stop();
    if (probe_)
        probe_->CloseMedia();
}

void TForm_crop::buildControls()
{
    Image32 = new TBandView(this);
    Image32->setObjectName("Image32");
    Image32->setGeometry(7, 8, 280, 209);
    Image32->setAccessibleName("Source Picture");
    Image = new TImageView(this);
    Image->setObjectName("Image");
    Image->setGeometry(327, 8, 280, 209);
    Image->setAccessibleName("Cropped Picture");

    PREVIEW_CHECK = new QCheckBox("Preview", this);
    PREVIEW_CHECK->setObjectName("PREVIEW_CHECK");
    PREVIEW_CHECK->setGeometry(210, 223, 90, 22);
    PREVIEW_CHECK->setChecked(true);

    auto label = [this](const char* name, const char* text, QPoint at) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        l->move(at);
        l->adjustSize();
        return l;
    };
    edit1 = MakeEdit(this, "edit1", label("Label2", "Left:", {12, 262}), QRect(48, 259, 80, 22));
    edit2 = MakeEdit(this, "edit2", label("Label3", "Right:", {12, 290}), QRect(48, 288, 80, 22));
    edit3 = MakeEdit(this, "edit3", label("Label4", "Top:", {148, 262}), QRect(192, 259, 80, 22));
    edit4 = MakeEdit(this, "edit4", label("Label1", "Bottom:", {148, 291}), QRect(192, 288, 80, 22));
    auto* sizeLabel = label("Label5", "Cropped area size:", {337, 276});
    edit_x = MakeEdit(this, "edit_x", nullptr, QRect(432, 272, 70, 22));
    auto* times = label("Label6", "X", {508, 276});
    edit_y = MakeEdit(this, "edit_y", nullptr, QRect(528, 272, 70, 22));
    // The labels keep their places where their texts fit before their edits in the desktop's
    // font, and move left where they do not.
    struct Before {
        QLabel* label;
        QWidget* control;
        int x;
    };
    // The edge labels are found again by object name, so these names must match the ones given
    // just above.
    const Before before[] = {{findChild<QLabel*>("Label2"), edit1, 12}, {findChild<QLabel*>("Label3"), edit2, 12},
                             {findChild<QLabel*>("Label4"), edit3, 148}, {findChild<QLabel*>("Label1"), edit4, 148},
                             {sizeLabel, edit_x, 337},                   {times, edit_y, 508}};
    for (const Before& b : before)
        FitText::PlaceBefore(b.label, b.control, b.x);
    sizeLabel->setBuddy(edit_x);
    edit_x->setAccessibleName("Cropped Width");
    edit_y->setAccessibleName("Cropped Height");
    // Only showRect writes the size edits. Without this wide range, the 0..0 range MakeEdit set
    // would hold every width and height at 0.
    for (QSpinBox* e : {edit_x, edit_y}) {
        e->setReadOnly(true);
        e->setButtonSymbols(QAbstractSpinBox::NoButtons);
        e->setRange(-100000, 100000);
    }

    bsSkinButton14 = MakeDialogButton(this, "bsSkinButton14", "Default", QRect(385, 325, 70, 25));
    Button_OK = MakeDialogButton(this, "Button_OK", "OK", QRect(461, 325, 70, 25));
    Button_OK->setDefault(true);  // Enter, wherever the focus is
    button_cancel = MakeDialogButton(this, "button_cancel", "Cancel", QRect(537, 325, 70, 25));

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(50);
    // However the dialog closes (Cancel, Esc, the window's close button), its preview stops.
    connect(this, &QDialog::finished, Timer1, &QTimer::stop);

    connect(Image32, &TBandView::bandResizing, this, &TForm_crop::BandResizing);
    const QSpinBox* edits[] = {edit1, edit2, edit3, edit4};
    // Each edit passes its 1-based number, which EditChange turns into an edge: 1 left, 2 right, 3
    // top, 4 bottom.
    for (int i = 0; i < 4; ++i)
        connect(edits[i], &QSpinBox::valueChanged, this, [this, i] { EditChange(i + 1); });
    connect(PREVIEW_CHECK, &QCheckBox::toggled, this, &TForm_crop::PREVIEW_CHECKClick);
    connect(bsSkinButton14, &QPushButton::clicked, this, &TForm_crop::bsSkinButton14Click);
    connect(Button_OK, &QPushButton::clicked, this, &TForm_crop::Button_OKClick);
    connect(button_cancel, &QPushButton::clicked, this, &TForm_crop::button_cancelClick);
    connect(Timer1, &QTimer::timeout, this, &TForm_crop::Timer1Timer);
}

void TForm_crop::FormCreate()
{
    probe_ = CreateSourceProbe();
}

void TForm_crop::ShowStarting()
{
    // Each showing starts with nothing written, so Written reports only this showing's OK.
    written_ = false;
}

void TForm_crop::FormActivate()
{
    ActivationStarted();
    // Lets pending events finish before the source is opened and decoded.
    QCoreApplication::processEvents();
    TaskRow* task = CurrentTask;
    // An empty bitmap, so the copied frame brings the source's own size.
    frame_ = TFastDIB{};
    // With no task, no openable source or no video stream, the dialog is rejected and activated is
    // still emitted.
    if (!task || !probe_->OpenMedia(task->data.FilePath) || probe_->VideoStreamCount() <= 0) {
        reject();
        emit activated();
        return;
    }
    probe_->DecodeNextFrame();
    probe_->CopyFrameTo(frame_);
    // The decode after the copy reports whether the source yields more than one frame. When it
    // does not, the dialog is still set up and then rejected below.
    const bool second = probe_->DecodeNextFrame();
    if (frame_.Width <= 0 || frame_.Height <= 0) {
        reject();
        emit activated();
        return;
    }
    Image32->SetPicture(frame_);
    Image->SetPicture(frame_);
    picture_ = Image32->PictureRect();
    scale_ = ScaleOf(frame_.Width, frame_.Height, picture_);

    // setMaximum can clamp a value and emit valueChanged; the guard keeps EditChange from
    // answering while the frame is still being set up.
    SyncGuard = true;
    edit1->setMaximum(frame_.Width);
    edit2->setMaximum(frame_.Width);
    edit3->setMaximum(frame_.Height);
    edit4->setMaximum(frame_.Height);
    SyncGuard = false;

    Image32->SetBand(CropEdit::InitialBand(task->data, Image32->width(), Image32->height(), picture_, false));
    // A task's crop shows as it was written while its band is left where it was.
    held_.reset();
    if (CropEdit::HasCrop(task->data)) {
        const TTree& t = task->data;
        const TIntRect crop{t.CropLeft, t.CropTop, t.CropRight, t.CropBottom};
        // Only a non-empty crop that fits inside this frame is held. Any other crop leaves the
        // band's own rectangle to be shown.
        if (crop.Width() > 0 && crop.Height() > 0 && crop.Right <= frame_.Width && crop.Bottom <= frame_.Height)
            held_ = CropEdit::Held{crop, Image32->Band()};
    }
    if (PREVIEW_CHECK->isChecked()) {
        Timer1->start();
    } else {
        Timer1->stop();
    }
    // The edits and the right view show the band at once, also while the timer runs.
    UpdateCropPreview();
    if (!second)
        reject();
    emit activated();
}

// Writing an unchanged value would also put back a text being typed into the edit.
void TForm_crop::setEdit(QSpinBox* edit, int value)
{
    if (edit->value() != value)
        edit->setValue(value);
}

void TForm_crop::showRect(const TIntRect& r)
{
    SyncGuard = true;
    setEdit(edit1, r.Left);
    setEdit(edit2, r.Right);
    setEdit(edit3, r.Top);
    setEdit(edit4, r.Bottom);
    edit_x->setValue(r.Width());
    edit_y->setValue(r.Height());
    SyncGuard = false;
}

void TForm_crop::UpdateCropPreview()
{
    // busy_ tells Timer1Timer to drop the ticks that processEvents below lets through while this
    // preview runs.
    busy_ = true;
    QCoreApplication::processEvents();
    if (frame_.Width > 0 && frame_.Height > 0) {
        // ShownRect gets the held rectangle only while held_ is set, so a typed crop keeps showing
        // as typed until the band is moved.
        rect_ = CropEdit::ShownRect(Image32->Band(), held_ ? &*held_ : nullptr, picture_, scale_, frame_.Width,
                                    frame_.Height);
        showRect(rect_);

        // The part inside the rectangle, at least one pixel each way.
        const int w = std::max(1, rect_.Width()), h = std::max(1, rect_.Height());
        TFastDIB part;
        part.SetSize(w, h, frame_.BytesPerPixel);
        const int bpp = frame_.BytesPerPixel;
        // Rows are addressed from the bottom: frame row fy is Row(Height - 1 - fy) and part row y
        // is Row(h - 1 - y). With a 480-row frame and a rectangle at top 10, y = 0 reads Row(469).
        // Clamping keeps every read inside the frame, so an empty or overhanging rectangle still
        // yields a one-pixel part.
        for (int y = 0; y < h; ++y) {
            const int fy = std::clamp(rect_.Top + y, 0, frame_.Height - 1);
            const uint8_t* src = frame_.Row(frame_.Height - 1 - fy);
            uint8_t* dst = part.Row(h - 1 - y);
            for (int x = 0; x < w; ++x) {
                const int fx = std::clamp(rect_.Left + x, 0, frame_.Width - 1);
                std::copy_n(src + static_cast<ptrdiff_t>(fx) * bpp, bpp, dst + static_cast<ptrdiff_t>(x) * bpp);
            }
        }
        Image->SetPicture(part);
    }
    busy_ = false;
}

void TForm_crop::BandResizing()
{
    QCoreApplication::processEvents();
    // While the timer runs, its next tick redraws with the moved band.
    if (!Timer1->isActive())
        UpdateCropPreview();
}

void TForm_crop::EditChange(int edit)
{
    // SyncGuard drops the changes that showRect and FormActivate make themselves, and a number
    // outside 1..4 has no edge.
    if (SyncGuard || edit < 1 || edit > 4)
        return;
    using CropEdit::Edge;
    const Edge edges[] = {Edge::Left, Edge::Right, Edge::Top, Edge::Bottom};
    // TIntRect takes left, top, right, bottom, so the edits are read in the order 1, 3, 2, 4.
    const TIntRect typed{edit1->value(), edit3->value(), edit2->value(), edit4->value()};
    // FixTypedRect gets the edge just typed along with the frame's size; for edit 2 that edge is
    // Edge::Right.
    const TIntRect r = CropEdit::FixTypedRect(edges[edit - 1], typed, frame_.Width, frame_.Height);
    // The size follows at once, not only with the preview's next picture.
    showRect(r);
    // The preview follows the held rectangle at once when the timer is idle, and at the next tick
    // when it runs.
    hold(r);
    if (!Timer1->isActive())
        UpdateCropPreview();
}

void TForm_crop::hold(const TIntRect& r)
{
    // The band is placed from the frame rectangle through picture_ and scale_, then held together
    // with that rectangle, so ShownRect can tell whether the band has moved since.
    Image32->SetBand(CropEdit::BandForRect(r, picture_, scale_));
    held_ = CropEdit::Held{r, Image32->Band()};
}

void TForm_crop::Timer1Timer()
{
    // Ticks that arrive while a preview runs processEvents, or before a frame was loaded, are
    // dropped.
    if (busy_ || frame_.Width <= 0)
        return;
    next_.SetSize(frame_.Width, frame_.Height, frame_.BytesPerPixel);
    probe_->DecodeNextFrame();
    probe_->CopyFrameTo(next_);
    // The decode after the copy tells whether the source still yields frames; only then does the
    // copied frame replace the shown one.
    if (probe_->DecodeNextFrame()) {
        std::swap(frame_, next_);
        Image32->SetPicture(frame_);
        UpdateCropPreview();
        return;
    }
    bool rewound = false;
    // Otherwise decoding is retried up to MaxFruitlessTries times, rewinding once with
    // SeekMedia(0) at the end. A second end or a failed seek stops the loop, and the left view is
    // only repainted.
    for (int tries = 0; !probe_->DecodeNextFrame() && tries < MaxFruitlessTries; ++tries) {
        QCoreApplication::processEvents();
        if (probe_->AtEnd()) {
            if (rewound || !probe_->SeekMedia(0))
                break;
            rewound = true;
        }
        probe_->DecodeNextFrame();
    }
    Image32->update();
}

void TForm_crop::bsSkinButton14Click()
{
    TTree none;
    Image32->SetBand(CropEdit::InitialBand(none, Image32->width(), Image32->height(), picture_, true));
}

void TForm_crop::PREVIEW_CHECKClick()
{
    if (PREVIEW_CHECK->isChecked())
        Timer1->start();
    else
        Timer1->stop();
}

void TForm_crop::Button_OKClick()
{
    // Stopping the timer first keeps the frame and rect_ still during the write. It also means any
    // value interpretText commits reaches EditChange, which, with the timer idle, runs
    // UpdateCropPreview at once.
    Timer1->stop();
    // An edge still being typed counts (OK pressed without leaving its edit, as a screen reader does).
    for (QSpinBox* e : {edit1, edit2, edit3, edit4})
        e->interpretText();
    // written_ stays false when there is no task or no frame.
    written_ = false;
    if (CurrentTask && frame_.Width > 0 && frame_.Height > 0) {
        const TIntRect edits{edit1->value(), edit3->value(), edit2->value(), edit4->value()};
        // WriteCrop gets rect_ as the preview last computed it, the edits' values, and the band
        // rounded to whole pixels.
        written_ = CropEdit::WriteCrop(CurrentTask->data, scale_, rect_, edits, RoundRect(Image32->Band()),
                                       frame_.Width, frame_.Height);
    }
    accept();
}

void TForm_crop::button_cancelClick()
{
    Timer1->stop();
    reject();
}

void TForm_crop::Closing(int /*result*/)
{
    // Every close, however it comes, stops the preview and releases the source.
    FormClose();
}

void TForm_crop::FormClose()
{
    Timer1->stop();
    probe_->CloseMedia();
}
