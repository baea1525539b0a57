#pragma once

#include <QDialog>
#include <QImage>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QEventLoop;
struct TFastDIB;
struct TPreviewInfo;
struct TRunCounts;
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

// One line of the progress dialog for a job converting while others do: its number and output
// name, a slim gauge and its percentage. Shown from the job's start to its end.
struct TTaskLine {
    QLabel* Name = nullptr;
    QProgressBar* Bar = nullptr;
    QLabel* Percent = nullptr;
    int TaskIndex = -1;  // the job shown; -1 while the line is free
};

// The progress dialog of a conversion run ("Converting"). Created once at start-up and shown
// modally by the start command while a run goes on; its buttons start, pause, resume and stop
// the run. It shows the run's job line, gauges and job lines from the run's own reports. The
// run must outlive the dialog.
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

    // A line per job that may convert at once, under the preview and the gauges; none when
    // the run converts one job at a time (the dialog is then as it always was).
    std::vector<TTaskLine> TaskLines;
    // Makes `count` task lines (none for 1 or less) and sizes the dialog to hold them.
    void ArrangeTaskLines(int count);
    // The texts of the lines shown, top first.
    QStringList RunningTaskTexts() const;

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
    // The run is over: the first button says "Finish", takes the focus and is pressed by Enter.
    void ShowFinish();
    // The run is over: full gauges, no time left, a black preview, "Finish"; with failed jobs
    // the job line tells how many converted and failed.
    void ShowRunFinished(const TRunCounts& counts);
    // Pauses or resumes the run, as the first button does (also for the tray's command).
    void SetPaused(bool paused);
    void Button_cancelClick();
    void Button2Click();
    void Timer1Timer();
    void PREVIEW_CHECKClick();
    // A picture of the job being previewed, fitted into the preview area. A job other than the
    // one shown before starts on a black area, so two jobs' pictures never mix.
    void PreviewBitmap(const TPreviewInfo& info);

    // Gauge texts as shown.
    static void SetGauge(QProgressBar* gauge, int value, const QString& text);
    static QString GaugeText(const QProgressBar* gauge);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void taskStarted(int taskIndex, const QString& line);
    void taskProgress(int taskIndex, int percent);
    void taskEnded(int taskIndex);
    TTaskLine* lineOf(int taskIndex);
    void freeLine(TTaskLine& line);
    void placeBottomRow(int top);

    ConversionRun& run_;
    TConvertDialogHooks hooks_;
    QEventLoop* loop_ = nullptr;
    bool activated_ = false;  // FormActivate ran for this showing
    bool closing_ = false;    // inside the close question
    bool closed_ = false;     // closed during this showing
    int previewTask_ = -1;    // the job whose picture the preview area shows
};
