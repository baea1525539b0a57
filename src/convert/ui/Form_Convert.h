#pragma once

#include <QDialog>
#include <QImage>

#include <cstdint>
#include <functional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QEventLoop;
struct TFastDIB;
class ConversionRun;

// The preview area of the progress dialog: keeps its picture, black when idle.
class TPreviewBox : public QWidget {
public:
    explicit TPreviewBox(QWidget* parent = nullptr);
    void PaintBlack();
    // Draws `picture` stretched into `target` (box coordinates); the rest keeps what it showed.
    void StretchDraw(const QImage& picture, const QRect& target);
    const QImage& Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};

// A bottom-up BGR picture of the media layer as an image (top row first).
QImage ImageOfDIB(const TFastDIB& dib);

// What the progress dialog needs of the window that starts the runs.
struct TConvertDialogHooks {
    // The task list must not change while a run reads it: the window is locked during a showing.
    std::function<void(bool enabled)> setWindowEnabled;
    // "Background": the program goes to the tray; true when it is there now.
    std::function<bool()> toTray;
    // Whether the program is in the tray.
    std::function<bool()> inTray;
};

// The progress dialog of a conversion run ("Converting"). Created once at start-up and shown
// modally by the start command while a run goes on; its buttons start, pause, resume and stop
// the run. The run must outlive the dialog.
class TForm_Convert : public QDialog {
    Q_OBJECT

public:
    TForm_Convert(ConversionRun& run, TConvertDialogHooks hooks, QWidget* parent = nullptr);
    ~TForm_Convert() override;

    // Centres the dialog and shows it modally until it closes. It stays "showing" while it is
    // hidden with the program in the tray.
    void ShowModal();
    bool InModalShow() const { return loop_ != nullptr; }

    // ---- Controls, by their designer names ----
    TPreviewBox* Image_preview;
    QLabel* Label1;          // the job line
    QProgressBar* Gauge;       // "Current Progress:"
    QProgressBar* Main_Gauge;  // "Total Progress:"
    QLabel* Label5;          // elapsed time
    QLabel* Label7;          // remaining time
    QPushButton* Button_SP;      // "Start" / "Pause" / "Resume" / "Finish"
    QPushButton* Button_cancel;  // "Cancel"
    QPushButton* Button2;        // "Background"
    QCheckBox* PREVIEW_CHECK;    // "Show Preview"
    QTimer* Timer1;              // 1000 ms clock

    // ---- Run state ----
    int64_t ElapsedTime = 0;     // microseconds
    int64_t RemainingTime = -1;  // microseconds; negative: unknown
    int DotCount = 1;

    // ---- Handlers, callable as if the control had been used ----
    void FormCreate();
    void FormActivate();
    // Whether the dialog may close now (asks while a run goes on).
    bool FormCloseQuery();
    void FormClose();
    void Button_SPClick();
    void Button_cancelClick();
    void Button2Click();
    void Timer1Timer();
    void PREVIEW_CHECKClick();

    // Gauge texts as shown.
    static void SetGauge(QProgressBar* gauge, int value, const QString& text);
    static QString GaugeText(const QProgressBar* gauge);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    ConversionRun& run_;
    TConvertDialogHooks hooks_;
    QEventLoop* loop_ = nullptr;
    bool activated_ = false;  // FormActivate ran for this showing
    bool closing_ = false;    // inside the close question
    bool closed_ = false;     // closed during this showing
};
