/*
 * Shows the effect dialog for the current task: the source's frame with a band on the left, and on
 * the right the effect chain applied to the region the band chooses, with twelve levels set on
 * tabs. FormActivate copies the task into edited_, opens its effect source on the dialog's own
 * probe, loads a frame, seeks the texture to its start, and sets the band and the sliders from the
 * copy. Each slider and its edit keep each other in step through SliderChange and EditChange, with
 * SyncGuard stopping the echo. UpdatePreview writes the band into edited_, recomputes the region
 * and renders PreviewPicture from the slider levels and effects_, and the timer feeds it new
 * frames through nextFramePair. Only OK writes into CurrentTask, through currentSettings and
 * WriteEffectSettings.
 */
#include "editors/ui/Form_effect.h"

#include "controls/ui/DialogButton.h"
#include "editors/EditorState.h"
#include "editors/ui/ImageView.h"
#include "effects/OldFilm.h"
#include "media/AVProbe.h"
#include "tasks/TaskModel.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabWidget>
#include <QTimer>
#include <utility>

namespace {

// Slider index 8, the Old Film level in the header's order. Its changes also reset the effect
// state's scratch lines.
constexpr int OldFilmSlider = 8;

// Designer names by slider number - 1.
constexpr const char* kSliderNames[EffectLevelCount] = {
    "bsSkinSlider1", "bsSkinSlider2", "bsSkinSlider3", "bsSkinSlider4", "bsSkinSlider5", "bsSkinSlider6",
    "bsSkinSlider7", "bsSkinSlider8", "bsSkinSlider9", "bsSkinSlider10", "bsSkinSlider11", "bsSkinSlider12"};
// Edit names by slider number - 1.
constexpr const char* kEditNames[EffectLevelCount] = {
    "Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "edit6", "edit7", "edit8", "edit9", "edit10", "edit11", "edit12"};
// bsSkinButton6 is absent here because it is the "Restore" under the left view.
constexpr const char* kRestoreNames[EffectLevelCount] = {
    "bsSkinButton1", "bsSkinButton2", "bsSkinButton3", "bsSkinButton4", "bsSkinButton5", "bsSkinButton7",
    "bsSkinButton8", "bsSkinButton9", "bsSkinButton10", "bsSkinButton11", "bsSkinButton12", "bsSkinButton13"};

// The dialog's buttons are smaller than the skin's default ones.
constexpr const char* kLocalStyle =
    "QPushButton { padding: 2px 6px; min-width: 0px; min-height: 0px; }"
    "QTabBar::tab { padding: 3px 3px; margin-right: 1px; font-size: 11px; }";

// A slider that draws its tick points itself: a styled groove leaves them out.
class TTickSlider : public QSlider {
public:
    using QSlider::QSlider;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QSlider::paintEvent(event);
        // Nothing is drawn without ticks, with a non-positive interval or with an empty range. A
        // non-positive interval would also keep the loop below from ever advancing.
        if (tickPosition() == NoTicks || tickInterval() <= 0 || maximum() <= minimum())
            return;
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        const QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
        // Ticks sit where the handle's centre would be. With a 330-pixel slider and a 20-pixel
        // handle, half is 10 and span is 310, so on a 0..100 range, value 50 draws at x = 10 + 155
        // = 165, as a short line starting 5 pixels above the bottom.
        const int half = handle.width() / 2;
        const int span = width() - handle.width();
        QPainter p(this);
        p.setPen(palette().color(QPalette::Mid));
        const int y = height() - 5;
        for (int v = minimum(); v <= maximum(); v += tickInterval()) {
            const int x = half + QStyle::sliderPositionFromValue(minimum(), maximum(), v, span);
            p.drawLine(x, y, x, y + 3);
        }
    }
};

// A source that never yields a frame again, not even after a rewind, must not hold the tick.
constexpr int MaxFruitlessTries = 100;

}  // namespace

TForm_effect::TForm_effect(QWidget* parent) : TEditorDialog(parent)
{
    setObjectName(QStringLiteral("Form_effect"));
    setWindowTitle(QStringLiteral("Effect"));
    // No caption buttons: OK and Cancel close it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(615, 375);
    setStyleSheet(QString::fromLatin1(kLocalStyle));
    buildControls();
    FormCreate();
}

TForm_effect::~TForm_effect()
{
    Timer1->stop();
    if (probe_)
        probe_->CloseMedia();
}

void TForm_effect::buildControls()
{
    Image32 = new TBandView(this);
    Image32->setObjectName(QStringLiteral("Image32"));
    Image32->setGeometry(7, 8, 280, 209);
    Image = new TImageView(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setGeometry(327, 8, 280, 209);

    bsSkinButton6 = MakeDialogButton(this, "bsSkinButton6", "Restore", QRect(7, 223, 70, 25));
    PREVIEW_CHECK = new QCheckBox(QStringLiteral("Preview"), this);
    PREVIEW_CHECK->setObjectName(QStringLiteral("PREVIEW_CHECK"));
    PREVIEW_CHECK->setGeometry(87, 225, 90, 22);
    PREVIEW_CHECK->setChecked(true);

    bsSkinPageControl1 = new QTabWidget(this);
    bsSkinPageControl1->setObjectName(QStringLiteral("bsSkinPageControl1"));
    bsSkinPageControl1->setGeometry(3, 254, 609, 75);
    bsSkinPageControl1->setUsesScrollButtons(true);
    // Tabs follow TabOrder, but every array is filled by slider index, so a tab's position and its
    // slider number can differ.
    for (int slider : TabOrder()) {
        const TLevelControl& c = LevelControl(slider);
        auto* page = new QWidget;
        Labels[slider] = new QLabel(QString::fromUtf8(c.Label), page);
        Labels[slider]->setGeometry(10, 12, 86, 22);
        auto* edit = new QLineEdit(page);
        edit->setObjectName(QString::fromLatin1(kEditNames[slider]));
        edit->setGeometry(98, 11, 56, 24);
        edit->setValidator(new QIntValidator(EditMin, EditMax, edit));
        edit->setText(QStringLiteral("0"));
        Edits[slider] = edit;
        auto* s = new TTickSlider(Qt::Horizontal, page);
        s->setObjectName(QString::fromLatin1(kSliderNames[slider]));
        s->setGeometry(166, 8, 330, 30);
        s->setRange(c.Min, c.Max);
        s->setValue(0);
        s->setTickPosition(QSlider::TicksBelow);
        // A tenth of the range, at least 1: a range of -100..100 gives ticks and page steps of 20,
        // and a range of 5 gives 1.
        s->setTickInterval(std::max(1, (c.Max - c.Min) / 10));
        s->setSingleStep(1);
        s->setPageStep(std::max(1, (c.Max - c.Min) / 10));
        Sliders[slider] = s;
        RestoreButtons[slider] = MakeDialogButton(page, kRestoreNames[slider], "Restore", QRect(510, 10, 80, 25));
        bsSkinPageControl1->addTab(page, QString::fromUtf8(c.TabCaption));

        // A slider's change sets its edit through SliderChange under SyncGuard, so EditChange does
        // not send the value back.
        connect(s, &QSlider::valueChanged, this, [this, slider] { SliderChange(slider); });
        connect(edit, &QLineEdit::textChanged, this, [this, slider] { EditChange(slider); });
        // Leaving the edit shows the level the slider took (a typed value may lie outside it).
        connect(edit, &QLineEdit::editingFinished, this, [this, slider] {
            SyncGuard = true;
            Edits[slider]->setText(QString::number(Sliders[slider]->value()));
            SyncGuard = false;
        });
        connect(RestoreButtons[slider], &QPushButton::clicked, this, [this, slider] { RestoreClick(slider); });
    }

    bsSkinButton14 = MakeDialogButton(this, "bsSkinButton14", "Default", QRect(385, 333, 70, 25));
    Button_OK = MakeDialogButton(this, "Button_OK", "OK", QRect(461, 333, 70, 25));
    Button_OK->setDefault(true);  // Enter, wherever the focus is
    button_cancel = MakeDialogButton(this, "button_cancel", "Cancel", QRect(537, 333, 70, 25));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(50);
    // However the dialog closes (Cancel, Esc, the window's close button), its preview stops.
    connect(this, &QDialog::finished, Timer1, &QTimer::stop);

    connect(Image32, &TBandView::bandResizing, this, &TForm_effect::BandResizing);
    connect(bsSkinButton6, &QPushButton::clicked, this, &TForm_effect::bsSkinButton6Click);
    connect(PREVIEW_CHECK, &QCheckBox::toggled, this, &TForm_effect::PREVIEW_CHECKClick);
    connect(bsSkinButton14, &QPushButton::clicked, this, &TForm_effect::bsSkinButton14Click);
    connect(Button_OK, &QPushButton::clicked, this, &TForm_effect::Button_OKClick);
    connect(button_cancel, &QPushButton::clicked, this, &TForm_effect::button_cancelClick);
    connect(Timer1, &QTimer::timeout, this, &TForm_effect::Timer1Timer);
}

bool TForm_effect::OpenTexture()
{
    // Texture is null whenever the texture failed to open, and effects_ carries that pointer into
    // every preview.
    effects_.Texture = texture_.Open() ? texture_.Source() : nullptr;
    return effects_.Texture != nullptr;
}

void TForm_effect::FormCreate()
{
    // One probe serves every showing; FormActivate reopens it on each task's source.
    probe_ = CreateSourceProbe();
}

void TForm_effect::FormActivate()
{
    ActivationStarted();
    // Until loading ends, previews started by setting the sliders leave the copy's
    // EffectWholeFrame alone.
    dialogActive_ = false;
    QCoreApplication::processEvents();

    TaskRow* task = CurrentTask;
    if (!task) {
        reject();
        return;
    }
    // The dialog edits this copy; CurrentTask changes only on OK.
    edited_ = task->data;

    // A fresh bitmap takes the source's own size.
    frame_ = TFastDIB{};
    // No openable source or no video stream rejects the dialog before anything is shown.
    if (!probe_->OpenMedia(EffectSourceFile(task)) || probe_->VideoStreamCount() <= 0) {
        reject();
        return;
    }
    probe_->DecodeNextFrame();
    probe_->CopyFrameTo(frame_);
    // The decode after the copy tells whether the source holds a second frame. The dialog is fully
    // set up before that answer can reject it below.
    const bool second = probe_->DecodeNextFrame();
    if (frame_.Width <= 0 || frame_.Height <= 0) {
        reject();
        return;
    }
    Image32->SetPicture(frame_);
    Image->SetPicture(frame_);

    // When a texture is open, it plays from its start with each showing.
    if (TTextureSource* texture = texture_.Source())
        texture->SeekMedia(0);

    picture_ = Image32->PictureRect();
    scale_ = ScaleOf(frame_.Width, frame_.Height, picture_);
    Image32->SetBand(InitialBand(edited_, Image32->width(), Image32->height()));
    // region_ is ready before the sliders are set, since each slider change can run a preview.
    region_ = EffectRegion(RoundRect(Image32->Band()), picture_, scale_);

    const TEffectLevels levels = edited_.Levels();
    for (int i = 0; i < EffectLevelCount; ++i)
        setLevelSlider(i, LevelAt(levels, i));

    if (PREVIEW_CHECK->isChecked()) {
        Timer1->start();
    } else {
        Timer1->stop();
        // With the timer running, its ticks draw the preview; with it stopped, the preview is
        // drawn once here.
        UpdatePreview();
    }
    dialogActive_ = true;
    if (!second) {
        // A source with a single picture cannot be played.
        reject();
        return;
    }
    emit activated();
}

void TForm_effect::setLevelSlider(int slider, int32_t value)
{
    if (Sliders[slider]->value() == value) {
        // No change event: the edit still shows the level.
        SyncGuard = true;
        Edits[slider]->setText(QString::number(value));
        SyncGuard = false;
    }
    Sliders[slider]->setValue(value);
}

void TForm_effect::Closing(int /*result*/)
{
    // Every close goes through FormClose.
    FormClose();
}

void TForm_effect::FormClose()
{
    Timer1->stop();
    dialogActive_ = false;
    // The texture is open only while the dialog is.
    texture_.Close();
    // The pointer is cleared with the close, so effects_ keeps no texture of a closed source.
    effects_.Texture = nullptr;
    probe_->CloseMedia();
}

TEffectLevels TForm_effect::SliderLevels() const
{
    TEffectLevels levels;
    for (int i = 0; i < EffectLevelCount; ++i)
        SetLevelAt(levels, i, Sliders[i]->value());
    return levels;
}

void TForm_effect::UpdatePreview()
{
    // The effect chain must not run inside itself: a request that arrives while a preview is
    // letting messages through is served by that preview once more.
    if (previewBusy_) {
        previewAgain_ = true;
        return;
    }
    previewBusy_ = true;
    // For example, a slider moved during processEvents sets previewAgain_, and this loop renders
    // once more with the new levels instead of nesting a second run.
    do {
        previewAgain_ = false;
        QCoreApplication::processEvents();
        if (frame_.Width <= 0 || frame_.Height <= 0)
            break;
        const TIntRect band = RoundRect(Image32->Band());
        // The band is stored in the copy on every preview, so EditedTask follows the band as it
        // moves.
        edited_.EffectBandLeft = band.Left;
        edited_.EffectBandTop = band.Top;
        edited_.EffectBandRight = band.Right;
        edited_.EffectBandBottom = band.Bottom;
        region_ = EffectRegion(band, picture_, scale_);
        Image->SetPicture(PreviewPicture(frame_, region_, SliderLevels(), effects_));
        // Whole-frame coverage is recorded only once FormActivate has finished.
        if (dialogActive_)
            edited_.EffectWholeFrame = CoversFrame(region_, frame_.Width, frame_.Height);
    } while (previewAgain_);
    previewBusy_ = false;
}

void TForm_effect::BandResizing()
{
    QCoreApplication::processEvents();
    if (!Timer1->isActive())
        UpdatePreview();
}

bool TForm_effect::nextFramePair()
{
    // Into a copy first: a tick that meets the end shows nothing new, and the frame bitmap stays
    // the picture the left view shows.
    next_.SetSize(frame_.Width, frame_.Height, frame_.BytesPerPixel);
    probe_->DecodeNextFrame();
    probe_->CopyFrameTo(next_);
    if (probe_->DecodeNextFrame()) {
        std::swap(frame_, next_);
        return true;
    }
    // The end of the source: start it again for the next tick.
    bool rewound = false;
    // Otherwise up to MaxFruitlessTries decodes are tried, rewinding once with SeekMedia(0) at the
    // end. A second end or a failed seek ends the loop, and returning false leaves frame_ as it
    // was.
    for (int tries = 0; !probe_->DecodeNextFrame() && tries < MaxFruitlessTries; ++tries) {
        QCoreApplication::processEvents();
        if (probe_->AtEnd()) {
            if (rewound || !probe_->SeekMedia(0))
                break;
            rewound = true;
        }
        probe_->DecodeNextFrame();
    }
    return false;
}

void TForm_effect::Timer1Timer()
{
    // Ticks that arrive while a preview lets events through, or before any frame was loaded, are
    // dropped; only a tick that got a new frame redraws.
    if (previewBusy_ || frame_.Width <= 0)
        return;
    if (nextFramePair()) {
        Image32->SetPicture(frame_);
        UpdatePreview();
    }
}

void TForm_effect::SliderChange(int slider)
{
    const int value = Sliders[slider]->value();
    SyncGuard = true;
    Edits[slider]->setText(QString::number(value));
    SyncGuard = false;
    if (slider == OldFilmSlider)
        ResetOldFilmLines(effects_, value, RoundHalfEven(Image32->Band().width()));
    UpdatePreview();
}

void TForm_effect::EditChange(int slider)
{
    if (SyncGuard)
        return;
    // Text that yields no level changes nothing. A level outside the slider's range is clamped by
    // setValue, and the edit shows the clamped value when editing ends.
    if (const auto level = LevelFromEditText(Edits[slider]->text().toStdString()))
        Sliders[slider]->setValue(*level);  // the slider holds it to its own range
}

void TForm_effect::RestoreClick(int slider)
{
    // Setting 0 runs SliderChange, which updates the edit and the preview; a slider already at 0
    // emits nothing.
    Sliders[slider]->setValue(0);
}

void TForm_effect::bsSkinButton14Click()
{
    for (int i = 0; i < EffectLevelCount; ++i)
        Sliders[i]->setValue(0);
}

void TForm_effect::bsSkinButton6Click()
{
    Image32->ResetBand();
    // The preview is redrawn at once with the reset band, even while the timer runs.
    UpdatePreview();
}

void TForm_effect::PREVIEW_CHECKClick()
{
    if (PREVIEW_CHECK->isChecked())
        Timer1->start();
    else
        Timer1->stop();
}

TEffectSettings TForm_effect::currentSettings() const
{
    TEffectSettings s;
    s.Levels = SliderLevels();
    s.Band = RoundRect(Image32->Band());
    s.Scale = scale_;
    // From the band as it is now, also when no preview has run since it last moved.
    s.Region = EffectRegion(s.Band, picture_, scale_);
    s.WholeFrame = CoversFrame(s.Region, frame_.Width, frame_.Height);
    return s;
}

void TForm_effect::Button_OKClick()
{
    // The timer stops before the settings are read, so no tick replaces the frame between reading
    // and writing.
    Timer1->stop();
    if (CurrentTask && frame_.Width > 0 && frame_.Height > 0) {
        const TEffectSettings s = currentSettings();
        // region_ takes the written region, so Region() matches what OK stored.
        region_ = s.Region;
        WriteEffectSettings(CurrentTask->data, s);
    }
    accept();
}

void TForm_effect::button_cancelClick()
{
    Timer1->stop();
    reject();
}
