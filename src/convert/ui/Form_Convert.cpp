#include "convert/ui/Form_Convert.h"

#include "controls/ui/DialogButton.h"
#include "controls/ui/MessageBox.h"
#include "convert/ConversionRun.h"
#include "convert/RunProgress.h"
#include "media/FastDIB.h"
#include "platform/DesktopNotify.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kPreviewWidth = 278;
constexpr int kPreviewHeight = 210;
// The dialog as it always was, and the row of buttons at its foot.
constexpr int kDialogWidth = 640;
constexpr int kDialogHeight = 262;
constexpr int kBottomRowTop = 222;
// The lines of jobs converting at once, between the gauges and the buttons.
constexpr int kTaskLineHeight = 24;
constexpr int kTaskLinesPadding = 8;

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, QRect geometry)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(geometry);
    return l;
}

QProgressBar* makeGauge(QWidget* parent, const char* name, QRect geometry)
{
    auto* g = new QProgressBar(parent);
    g->setObjectName(name);
    g->setGeometry(geometry);
    g->setRange(0, 100);
    g->setValue(0);
    g->setTextVisible(true);
    g->setAlignment(Qt::AlignCenter);
    g->setFormat(QString());
    return g;
}

}  // namespace

// ---- Preview area ----

TPreviewBox::TPreviewBox(QWidget* parent) : QWidget(parent)
{
    setFixedSize(kPreviewWidth, kPreviewHeight);
    picture_ = QImage(kPreviewWidth, kPreviewHeight, QImage::Format_RGB32);
    picture_.fill(Qt::black);
}

void TPreviewBox::PaintBlack()
{
    picture_.fill(Qt::black);
    update();
}

void TPreviewBox::StretchDraw(const QImage& picture, const QRect& target)
{
    QPainter p(&picture_);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, picture);
    p.end();
    update();
}

void TPreviewBox::paintEvent(QPaintEvent* /*event*/)
{
    QPainter p(this);
    p.drawImage(0, 0, picture_);
}

QImage ImageOfDIB(const TFastDIB& dib)
{
    if (dib.Width <= 0 || dib.Height <= 0 || dib.BytesPerPixel < 3 ||
        dib.Bits.size() < static_cast<size_t>(dib.RowBytes()) * static_cast<size_t>(dib.Height))
        return {};
    QImage image(dib.Width, dib.Height, QImage::Format_RGB32);
    for (int y = 0; y < dib.Height; ++y) {
        const uint8_t* src = dib.Row(dib.Height - 1 - y);  // stored bottom row first
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < dib.Width; ++x, src += dib.BytesPerPixel)
            dst[x] = qRgb(src[2], src[1], src[0]);
    }
    return image;
}

// ---- Dialog ----

TForm_Convert::TForm_Convert(ConversionRun& run, TConvertDialogHooks hooks, QWidget* parent)
    : QDialog(parent), run_(run), hooks_(std::move(hooks))
{
    setObjectName("Form_Convert");
    setWindowTitle("Converting");
    // Fixed dialog border, no border icons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(kDialogWidth, kDialogHeight);

    Image_preview = new TPreviewBox(this);
    Image_preview->setObjectName("Image_preview");
    Image_preview->move(10, 10);

    const int x = 300, w = 330;
    Label1 = makeLabel(this, "Label1", "Current Clip [1/1]:", QRect(x, 10, w, 34));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    makeLabel(this, "Label2", "Current Progress:", QRect(x, 48, w, 18));
    Gauge = makeGauge(this, "Gauge", QRect(x, 68, w, 22));
    makeLabel(this, "Label3", "Total Progress:", QRect(x, 96, w, 18));
    Main_Gauge = makeGauge(this, "Main_Gauge", QRect(x, 116, w, 22));
    makeLabel(this, "Label4", "Elapsed time:", QRect(x, 148, 110, 18));
    Label5 = makeLabel(this, "Label5", "00:00:00", QRect(x + 112, 148, 90, 18));
    makeLabel(this, "Label6", "Remaining time:", QRect(x, 170, 110, 18));
    Label7 = makeLabel(this, "Label7", "00:00:00", QRect(x + 112, 170, 90, 18));
    PREVIEW_CHECK = new QCheckBox("Show Preview", this);
    PREVIEW_CHECK->setObjectName("PREVIEW_CHECK");
    Button_SP = MakeDialogButton(this, "Button_SP", "Start", QRect(x, kBottomRowTop, 104, 30));
    Button_cancel = MakeDialogButton(this, "Button_cancel", "Cancel", QRect(x + 113, kBottomRowTop, 104, 30));
    Button2 = MakeDialogButton(this, "Button2", "Background", QRect(x + 226, kBottomRowTop, 104, 30));
    placeBottomRow(kBottomRowTop);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1000);

    connect(Button_SP, &QPushButton::clicked, this, [this] { Button_SPClick(); });
    connect(Button_cancel, &QPushButton::clicked, this, [this] { Button_cancelClick(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(PREVIEW_CHECK, &QCheckBox::clicked, this, [this] { PREVIEW_CHECKClick(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(&run_, &ConversionRun::taskStarted, this, &TForm_Convert::taskStarted);
    connect(&run_, &ConversionRun::taskProgress, this, &TForm_Convert::taskProgress);
    connect(&run_, &ConversionRun::taskEnded, this, &TForm_Convert::taskEnded);
    connect(&run_, &ConversionRun::previewPicture, this, &TForm_Convert::PreviewBitmap);
    connect(&run_, &ConversionRun::jobLine, Label1, &QLabel::setText);
    connect(&run_, &ConversionRun::taskPercent, this, [this](int p) { SetGauge(Gauge, p, QString("%1 %").arg(p)); });
    connect(&run_, &ConversionRun::totalPercent, this,
            [this](int t) { SetGauge(Main_Gauge, t, QString("%1 %").arg(t)); });
    connect(&run_, &ConversionRun::taskFinished, this, [this](int taskIndex) {
        // The task gauge and the preview follow the job that started last; one that started
        // earlier and ends beside it leaves them to that job.
        if (run_.Simultaneous() == 1 || taskIndex == run_.LatestTask()) {
            SetGauge(Gauge, Gauge->maximum(), "100 %");
            Gauge->repaint();
            Image_preview->PaintBlack();
        }
    });
    connect(&run_, &ConversionRun::joinStarted, this, [this] { PREVIEW_CHECK->setEnabled(false); });
    // A run of one job that others joined may now convert several at once: they get lines.
    connect(&run_, &ConversionRun::queueChanged, this, [this] {
        if (const int wanted = std::min(run_.Simultaneous(), run_.JobCount()); TaskLines.empty() && wanted > 1)
            ArrangeTaskLines(wanted);
    });

    FormCreate();
}

TForm_Convert::~TForm_Convert()
{
    if (loop_)
        loop_->quit();
}

void TForm_Convert::SetGauge(QProgressBar* gauge, int value, const QString& text)
{
    gauge->setValue(std::clamp(value, gauge->minimum(), gauge->maximum()));
    // Our texts hold no "%p", "%v" or "%m", so the gauge shows them as they are.
    gauge->setFormat(text);
}

QString TForm_Convert::GaugeText(const QProgressBar* gauge)
{
    return gauge->format();
}

void TForm_Convert::FormCreate()
{
    Image_preview->PaintBlack();
    PREVIEW_CHECK->setChecked(true);
    run_.SetPreview(true);
    Image_preview->show();
}

void TForm_Convert::placeBottomRow(int top)
{
    PREVIEW_CHECK->move(10, top + 6);
    for (QPushButton* b : {Button_SP, Button_cancel, Button2})
        b->move(b->x(), top);
}

void TForm_Convert::ArrangeTaskLines(int count)
{
    for (TTaskLine& line : TaskLines) {
        delete line.Name;
        delete line.Bar;
        delete line.Percent;
    }
    TaskLines.clear();
    if (count <= 1) {
        placeBottomRow(kBottomRowTop);
        setFixedSize(kDialogWidth, kDialogHeight);
        return;
    }
    TaskLines.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        TTaskLine& line = TaskLines[static_cast<size_t>(i)];
        const int top = kBottomRowTop + kTaskLinesPadding / 2 + i * kTaskLineHeight;
        const QString n = QString::number(i + 1);
        line.Name = makeLabel(this, qPrintable("TaskLine" + n), QString(), QRect(10, top, 430, 20));
        line.Bar = makeGauge(this, qPrintable("TaskGauge" + n), QRect(450, top + 2, 120, 16));
        line.Bar->setTextVisible(false);
        line.Percent = makeLabel(this, qPrintable("TaskPercent" + n), QString(), QRect(578, top, 52, 20));
        line.Percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        freeLine(line);
    }
    const int grown = count * kTaskLineHeight + kTaskLinesPadding;
    placeBottomRow(kBottomRowTop + grown);
    setFixedSize(kDialogWidth, kDialogHeight + grown);
}

QStringList TForm_Convert::RunningTaskTexts() const
{
    QStringList texts;
    for (const TTaskLine& line : TaskLines)
        if (line.TaskIndex >= 0)
            texts << line.Name->text() + " " + line.Percent->text();
    return texts;
}

TTaskLine* TForm_Convert::lineOf(int taskIndex)
{
    for (TTaskLine& line : TaskLines)
        if (line.TaskIndex == taskIndex)
            return &line;
    return nullptr;
}

void TForm_Convert::taskStarted(int taskIndex, const QString& /*jobLine*/)
{
    if (taskIndex < 0)
        return;
    TTaskLine* line = lineOf(taskIndex);
    if (!line)
        line = lineOf(-1);
    if (!line)
        return;  // more jobs at once than lines: the job line and the gauges still follow it
    line->TaskIndex = taskIndex;
    // The job line is cut to its length; this line shows the whole name, shortened to fit.
    const QString text =
        QString::fromStdString(RunningTaskText(taskIndex, run_.JobCount(), run_.OutputOf(taskIndex)));
    line->Name->ensurePolished();
    // A name too long for its line loses its middle, never its number or its extension.
    line->Name->setText(line->Name->fontMetrics().elidedText(text, Qt::ElideMiddle, line->Name->contentsRect().width()));
    line->Name->setToolTip(text);
    line->Bar->setAccessibleName(text);
    SetGauge(line->Bar, 0, QString());
    line->Percent->clear();
    line->Name->show();
    line->Bar->show();
    line->Percent->show();
}

void TForm_Convert::taskProgress(int taskIndex, int percent)
{
    TTaskLine* line = taskIndex >= 0 ? lineOf(taskIndex) : nullptr;
    if (!line || percent < 0)
        return;
    SetGauge(line->Bar, percent, QString());
    line->Percent->setText(QStringLiteral("%1 %").arg(percent));
}

void TForm_Convert::taskEnded(int taskIndex)
{
    if (TTaskLine* line = taskIndex >= 0 ? lineOf(taskIndex) : nullptr)
        freeLine(*line);
}

void TForm_Convert::freeLine(TTaskLine& line)
{
    line.TaskIndex = -1;
    line.Name->hide();
    line.Bar->hide();
    line.Percent->hide();
}

void TForm_Convert::PreviewBitmap(const TPreviewInfo& info)
{
    try {
        if (info.Bitmap.Width <= 0 || info.Bitmap.Height <= 0)
            return;
        if (info.TaskIndex != previewTask_) {
            previewTask_ = info.TaskIndex;
            Image_preview->PaintBlack();
        }
        const TRunRect fit = FitRect({0, 0, info.Bitmap.Width, info.Bitmap.Height},
                                     {0, 0, Image_preview->width(), Image_preview->height()});
        const QImage picture = ImageOfDIB(info.Bitmap);
        if (!picture.isNull())
            Image_preview->StretchDraw(picture, QRect(fit.Left, fit.Top, fit.Width(), fit.Height()));
    } catch (...) {
        // A picture that cannot be drawn is passed over.
    }
}

void TForm_Convert::ShowModal()
{
    if (loop_)
        return;
    SetGauge(Gauge, 0, QString());
    SetGauge(Main_Gauge, 0, QString());
    Button_SP->setText("Start");
    activated_ = false;
    // With several jobs at once, a line for each that can run; the dialog grows to hold them.
    ArrangeTaskLines(std::min(run_.Simultaneous(), run_.JobCount()));
    setWindowModality(Qt::ApplicationModal);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QEventLoop loop;
    loop_ = &loop;
    closed_ = false;
    show();
    if (!closed_)  // a close while showing already ended it
        loop.exec(QEventLoop::DialogExec);
    loop_ = nullptr;
}

void TForm_Convert::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Activation starts the run once per modal showing; coming back from the tray only shows.
    if (loop_ && !activated_) {
        activated_ = true;
        FormActivate();
    }
}

void TForm_Convert::FormActivate()
{
    DotCount = 1;
    // The task list must not change while the run reads it. Disabling the main window also
    // disables its child windows, this one among them, which must stay usable.
    if (hooks_.setWindowEnabled)
        hooks_.setWindowEnabled(false);
    setEnabled(true);
    Label1->setText(run_.FirstJobLine());
    ElapsedTime = 0;
    Label5->setText("00:00:00");
    Label7->setText("00:00:00");
    Image_preview->PaintBlack();
    previewTask_ = -1;
    for (TTaskLine& line : TaskLines)
        freeLine(line);
    Button_SP->setDefault(false);
    Button_SPClick();
    // Space and Enter reach the run's own button, not the preview's switch.
    Button_SP->setFocus(Qt::OtherFocusReason);
    Button_cancel->setEnabled(true);
    if (PREVIEW_CHECK->isChecked())
        run_.SetPreview(true);
}

void TForm_Convert::Button_SPClick()
{
    const QString state = Button_SP->text();
    try {
        if (state == "Start") {
            Button_SP->setText("Pause");
            run_.Begin();
            Button2->setEnabled(true);
            Timer1->start();
        } else if (state == "Pause") {
            SetPaused(true);
        } else if (state == "Resume") {
            SetPaused(false);
        } else if (state == "Finish") {
            Timer1->stop();
            close();
        }
    } catch (...) {
        Timer1->stop();
    }
}

void TForm_Convert::ShowFinish()
{
    Button_SP->setText("Finish");
    Button_SP->setDefault(true);
    Button_SP->setFocus(Qt::OtherFocusReason);
}

void TForm_Convert::SetPaused(bool paused)
{
    if (paused) {
        run_.Pause();
        Timer1->stop();
    } else {
        run_.Resume();
        Timer1->start();
    }
    Button_SP->setText(paused ? "Resume" : "Pause");
}

void TForm_Convert::ShowRunFinished(const TRunCounts& counts)
{
    SetGauge(Gauge, Gauge->maximum(), "100 %");
    SetGauge(Main_Gauge, Main_Gauge->maximum(), "100 %");
    Gauge->repaint();
    Main_Gauge->repaint();
    Image_preview->PaintBlack();
    ShowFinish();
    Button_cancel->setEnabled(false);
    Timer1->stop();
    Label7->setText("00:00:00");
    Button2->setEnabled(false);
    // A run that ends at 100 % with failed tasks says so where the job line was.
    if (counts.Failed > 0)
        Label1->setText(DesktopNotify::RunFinishedBody(counts.Converted, counts.Failed));
}

void TForm_Convert::Button_cancelClick()
{
    close();
}

void TForm_Convert::Button2Click()
{
    // The run goes on behind the tray icon; "Open Window" brings both windows back.
    if (hooks_.toTray && hooks_.toTray())
        hide();
    else
        showMinimized();
}

void TForm_Convert::Timer1Timer()
{
    ElapsedTime += 1000000;
    Label5->setText(QString::fromStdString(RunTimeText(ElapsedTime)));
    if (Main_Gauge->value() < Main_Gauge->maximum()) {
        // From the media converted so far: the whole percent of the total gauge stands still
        // for long stretches of a large batch while the clock goes on.
        RemainingTime = RunRemainingTime(run_.WorkDone(), Main_Gauge->value(), Main_Gauge->maximum(), ElapsedTime);
        Label7->setText(QString::fromStdString(RemainingTimeText(RemainingTime)));
    }
    if (WaitingAnimationRuns(GaugeText(Gauge).toStdString())) {
        const QString text = QString::fromStdString(ConvertingText(DotCount));
        SetGauge(Gauge, NextWaitingGaugeValue(Gauge->value()), text);
        SetGauge(Main_Gauge, Main_Gauge->value(), text);
        DotCount = NextDotCount(DotCount);
    }
}

void TForm_Convert::PREVIEW_CHECKClick()
{
    if (PREVIEW_CHECK->isChecked()) {
        run_.SetPreview(true);
        Image_preview->show();
    } else {
        Image_preview->hide();
        run_.SetPreview(false);
    }
}

bool TForm_Convert::FormCloseQuery()
{
    try {
        Button2->setEnabled(false);
        if (hooks_.inTray && hooks_.inTray()) {
            Timer1->stop();
            return true;
        }
        const QString state = Button_SP->text();
        if (state == "Finish") {
            Timer1->stop();
            return true;
        }
        if (state == "Start")
            return true;
        // The program is ending (a signal, a logout) and its run already stopped: nothing to ask.
        if (!run_.Active()) {
            Timer1->stop();
            return true;
        }
        if (closing_)
            return false;  // the question is already up
        closing_ = true;
        // The jobs wait for the answer: nothing more is converted that the user may be stopping.
        const bool wasPaused = run_.Paused();
        if (!wasPaused)
            run_.Pause();
        const bool stop = SkinMessage::Question(
            this, "Are you sure to stop converting?\rUnfinished-conversion file in some formats "
                  "cannot be played properly.");
        closing_ = false;
        if (!stop) {
            // A run the user had paused stays paused.
            if (!wasPaused && run_.Active())
                run_.Resume();
            return false;
        }
        run_.Stop();
        Timer1->stop();
        return true;
    } catch (...) {
        closing_ = false;
        Timer1->stop();
        return true;
    }
}

void TForm_Convert::FormClose()
{
    run_.Close();
    if (hooks_.setWindowEnabled)
        hooks_.setWindowEnabled(true);
    PREVIEW_CHECK->setEnabled(true);
}

void TForm_Convert::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
    closed_ = true;
    if (loop_)
        loop_->quit();
}

void TForm_Convert::reject()
{
    // Esc is the Cancel button.
    close();
}
