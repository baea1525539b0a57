// The main window's start command, the conversion component's events, and the tray's pause
// and exit while a run goes on.
#include "app/ui/MainWindow.h"

#include "app/ui/Forms.h"
#include "app/ui/RunFeedback.h"
#include "controls/ui/MessageBox.h"
#include "convert/HookRows.h"
#include "convert/JobBook.h"
#include "convert/RunProgress.h"
#include "convert/RunRows.h"
#include "convert/ui/Form_Convert.h"
#include "effects/Effects.h"
#include "effects/OldFilmFile.h"
#include "media/AVProbe.h"
#include "media/FFmpegVCL.h"
#include "settings/Preferences.h"
#include "tasks/TaskModel.h"
#include "tasks/ui/TaskTree.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <system_error>

namespace {

const QString kErrorID01 = QString(20, ' ') + "Error ID=01" + QString(20, ' ');
const QString kMissingFiles = "Can not find required files, please reinstall!";
const QString kTaskFailed =
    "Current file can not be conversion! Please modify its profile settings.\r"
    "Tip: If your video does not contain sound, so the video can not be conversion.";
const QString kStopQuestion =
    "Are you sure to stop converting?\rUnfinished-conversion file in some formats cannot be "
    "played properly.";

// The tray's progress pictures: 0..10 tenths of a bar under the program's mark.
QIcon trayProgressIcon(int image)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 90, 160));
    p.drawRoundedRect(QRectF(2, 2, 28, 18), 4, 4);
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(QPointF(9, 7), QPointF(23, 7));
    p.drawLine(QPointF(23, 7), QPointF(9, 16));
    p.drawLine(QPointF(9, 16), QPointF(23, 16));
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(QColor(230, 230, 230));
    p.drawRect(QRectF(2.5, 23.5, 27, 7));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(50, 170, 60));
    p.drawRect(QRectF(3, 24, 26.0 * std::clamp(image, 0, 10) / 10.0, 6));
    return QIcon(pm);
}

}  // namespace

// ---- Job bookkeeping and the component's events ----

void TForm1::CreateJobLists()
{
    JobBook = std::make_unique<TJobBook>();
    HookRows = std::make_unique<THookRows>();
    FFVCL->OnProgress = [this](TFFmpegVCL* s, const TProgressInfo& i) { FFVCLProgress(s, i); };
    FFVCL->OnTerminate = [this](TFFmpegVCL* s, const TTerminateInfo& i) { FFVCLTerminate(s, i); };
    FFVCL->OnPreviewBitmap = [this](TFFmpegVCL* s, const TPreviewInfo& i) { FFVCLPreviewBitmap(s, i); };
    FFVCL->OnCustomHook = [this](TFFmpegVCL* s, THookInfo& i) { FFVCLCustomHook(s, i); };
}

void TForm1::FreeJobLists()
{
    StopConversionForClose();
    HookRows.reset();
    JobBook.reset();
}

void TForm1::StopConversionForClose()
{
    if (!FFVCL)
        return;
    if (Timer_merge)
        Timer_merge->stop();
    if (HookRows)
        HookRows->SetActive(false);
    // Detaching waits for a hook call in progress, so nothing of this window runs afterwards.
    FFVCL->OnCustomHook = nullptr;
    FFVCL->OnProgress = nullptr;
    FFVCL->OnTerminate = nullptr;
    FFVCL->OnPreviewBitmap = nullptr;
    FFVCL->StopTasks();
    // Outputs of tasks the run never reached are empty files: they go.
    FFVCL->ClearTasks();
    // The probe the texture is read through goes with the main window.
    DropOldFilmTexture();
}

bool TForm1::ConvertShowing() const
{
    return Form_Convert && (Form_Convert->isVisible() || Form_Convert->InModalShow());
}

void TForm1::RaiseModalWindows()
{
    if (ConvertShowing()) {
        Form_Convert->raise();
        Form_Convert->activateWindow();
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != this) {
        modal->raise();
        modal->activateWindow();
    }
}

void TForm1::SetTrayProgress(int image, const QString& hint)
{
    if (image != TrayImage) {
        TrayImage = image;
        TrayIcon1->setIcon(trayProgressIcon(image));
    }
    TrayIcon1->setToolTip(hint);
}

// ---- Start command ----

void TForm1::SorbButton_RUNClick()
{
    if (!FFVCL->ClearTasks() || FFVCL->TaskCount() > 0)
        return;
    JobBook->TaskIDList.clear();
    JobBook->MergeTemp.clear();
    JobBook->Merge_ID_LIST.clear();

    // The installation is checked before any output file is created, so a refusal leaves
    // nothing behind. The Old Film effect reads its texture from this open file during the run.
    if (!OpenOldFilmTexture(*AVProbe1)) {
        SkinMessage::Warning(this, kMissingFiles);
        return;
    }

    TJobSettings settings;
    settings.OutputFolder = video_name1->text().toStdString();
    settings.MergeFolder = DefaultMergeFolder();
    settings.ClipAccuracy = Prefs().Accuracy();
    // The default output folder of a new installation may not exist yet.
    if (!settings.OutputFolder.empty())
        QDir().mkpath(QString::fromStdString(settings.OutputFolder));
    // The pieces of merge groups need their folder; a missing one is made, not a failed start.
    QDir().mkpath(QString::fromStdString(settings.MergeFolder));

    // A start that cannot add all its jobs ends here, and takes back the (still empty) outputs
    // it already created.
    auto abortStart = [this](const std::string& file) {
        // The box's text stays as it always was; its details say which file and why.
        std::string reason = JobBook->LastError;
        if (reason.empty())
            reason = "the job could not be set up";
        if (reason.front() != '/')  // the engine's reasons usually start with the file they concern
            reason = file + ": " + reason;
        SkinMessage::Warning(this, kErrorID01, QString::fromStdString(reason));
        FFVCL->ClearTasks();
        JobBook->TaskIDList.clear();
        JobBook->MergeTemp.clear();
        JobBook->Merge_ID_LIST.clear();
    };
    TaskModel* model = Tasks();
    for (int i = 0; i < model->TopLevelCount(); ++i) {
        TaskRow* row = model->TopLevel(i);
        if (!RowToConvert(*row))
            continue;
        TJobResult result;
        if (row->data.IsMerge) {
            std::vector<const TTree*> children;
            for (int c = 0; c < row->ChildCount(); ++c)
                children.push_back(&row->Child(c)->data);
            result = AddMergeJobs(*FFVCL, *JobBook, settings, row->data, children);
            if (result == TJobResult::OutputFailed) {
                abortStart(row->data.FilePath);
                return;
            }
        } else {
            result = AddTaskJob(*FFVCL, *JobBook, settings, row->data);
            if (result == TJobResult::InputFailed || result == TJobResult::OutputFailed) {
                abortStart(row->data.FilePath);
                return;
            }
            // Settings the encoders cannot take were changed: the log says to what.
            if (const std::string note = FFVCL->LastError(); result == TJobResult::Added && !note.empty())
                qWarning("Zandoval: %s: %s", row->data.FilePath.c_str(), note.c_str());
        }
        model->RowChanged(row);
    }

    SorbButton_RUN->setEnabled(false);
    Form_Convert->SetGauge(Form_Convert->Gauge, 0, QString());
    Form_Convert->SetGauge(Form_Convert->Main_Gauge, 0, QString());
    Form_Convert->Button_SP->setText("Start");

    if (FFVCL->TaskCount() < 1)
        return;
    SetTrayProgress(0, "Converting...");
    // "Idle" .. "Highest" in the order of the preference; none chosen is "Normal".
    const int priority = Prefs().ThreadPriority();
    FFVCL->ThreadPriority = priority >= 0 && priority <= 5 ? static_cast<TThreadPriority>(priority)
                                                           : TThreadPriority::Normal;
    QCoreApplication::processEvents();
    Form_Convert->ShowModal();

    if (InTray()) {
        close();
        return;
    }
    ResetUnfinishedRows(*model);
    Tree1->viewport()->update();
}

bool TForm1::StartConversionTasks()
{
    // The hook reads this copy of the rows on the conversion thread, never the live list.
    HookRows->Take(*Tasks());
    RunStopped = false;
    FFVCL->Tag = 1;
    HookRows->SetActive(true);
    return FFVCL->StartTask(1);
}

void TForm1::StopConversionRun()
{
    // No join step follows a stopped run; its end is delivered while StopTasks waits.
    JobBook->FinalPass = true;
    RunStopped = true;
    FFVCL->StopTasks();
}

void TForm1::ConversionDialogClosed()
{
    // No join may start after the dialog has gone.
    if (Timer_merge)
        Timer_merge->stop();
    FFVCL->Tag = 0;
    HookRows->SetActive(false);
    // A run stopped early leaves the outputs of the tasks it never reached empty.
    FFVCL->ClearTasks();
    for (const std::string& piece : JobBook->MergeTemp) {
        if (piece == kMergeGroupEnd)
            continue;
        std::error_code ec;
        std::filesystem::remove(piece, ec);
    }
    JobBook->MergeTemp.clear();
    JobBook->Merge_ID_LIST.clear();
    JobBook->FinalPass = false;
    Feedback->Finished(0, 0, false);
}

// ---- Events of the conversion component ----

void TForm1::FFVCLProgress(TFFmpegVCL* /*sender*/, const TProgressInfo& info)
{
    if (FFVCL->Tag == 0)
        return;
    const int i = info.TaskIndex;
    const int n = FFVCL->TaskCount();
    const QString line = QString::fromStdString(JobLine(i, n, FFVCL->GetOutputOptions(i).FileName));
    if (TaskRow* row = RowOfTask(*Tasks(), JobBook->TaskIDList, i)) {
        if (row->data.State != "Converting") {
            row->data.State = "Converting";
            Tasks()->RowChanged(row);
        }
    }
    Form_Convert->Label1->setText(line);
    const int p = TaskPercent(info.CurrentDuration, info.TotalDuration);
    if (p < 0)
        return;  // no total duration: nothing to measure against
    Form_Convert->SetGauge(Form_Convert->Gauge, p, QString("%1 %").arg(p));
    const int t = TotalPercent(p, i, n);
    Form_Convert->SetGauge(Form_Convert->Main_Gauge, t, QString("%1 %").arg(t));
    SetTrayProgress(TrayImageIndex(t), line + "\rElapsed time:" + Form_Convert->Label5->text() +
                                           "\rRemaining time:" + Form_Convert->Label7->text() +
                                           "\r" + QString::number(t) + " % Processed");
    Feedback->Percent(t);
}

void TForm1::FFVCLTerminate(TFFmpegVCL* /*sender*/, const TTerminateInfo& info)
{
    if (FFVCL->Tag == 0)
        return;
    TForm_Convert* dialog = Form_Convert;
    if (info.TaskIndex >= 0) {
        if (info.Finished) {
            dialog->SetGauge(dialog->Gauge, dialog->Gauge->maximum(), "100 %");
            dialog->Gauge->repaint();
            dialog->Image_preview->PaintBlack();
            if (TaskRow* row = RowOfTask(*Tasks(), JobBook->TaskIDList, info.TaskIndex)) {
                row->data.State = FinishedTaskState(row->data.IsMerge, JobBook->FinalPass);
                Tasks()->RowChanged(row);
            }
            Tree1->viewport()->update();
            PlayCompletionSound();
        }
    } else if (!JobBook->MergeTemp.empty() && !JobBook->FinalPass) {
        StartMergeStep();
    } else {
        ShowRunFinished();
        // The dialog's "Finish" (or a box open over it) is what the user answers next.
        RaiseModalWindows();
        // A run the user stopped is no finished batch: no exit, folder or shutdown follows.
        if (!RunStopped)
            RunAfterDoneAction();
    }
    // The main window takes no input during a run: the dialog owns the box, even from the tray.
    if (info.Exception)
        SkinMessage::Warning(dialog, kTaskFailed);
}

void TForm1::ShowRunFinished()
{
    TForm_Convert* dialog = Form_Convert;
    dialog->SetGauge(dialog->Gauge, dialog->Gauge->maximum(), "100 %");
    dialog->SetGauge(dialog->Main_Gauge, dialog->Main_Gauge->maximum(), "100 %");
    dialog->Gauge->repaint();
    dialog->Main_Gauge->repaint();
    dialog->Image_preview->PaintBlack();
    dialog->Button_SP->setText("Finish");
    dialog->Button_cancel->setEnabled(false);
    dialog->Timer1->stop();
    dialog->Label7->setText("00:00:00");
    FFVCL->Tag = 0;
    HookRows->SetActive(false);
    SetTrayProgress(10, "100 % Processed");
    const RunResults results = CountRunResults(*Tasks(), JobBook->TaskIDList);
    Feedback->Finished(results.converted, results.failed, !RunStopped);
    Pause1->setEnabled(false);
    dialog->Button2->setEnabled(false);
    Tree1->viewport()->update();
}

void TForm1::FFVCLCustomHook(TFFmpegVCL* sender, THookInfo& info)
{
    // Conversion thread. The rows are the copy taken when the run started.
    if (!HookRows || !HookRows->Active() || !info.Bitmap)
        return;
    if (TTree* row = HookRows->EffectRowFor(sender->GetOutputOptions(info.TaskIndex).Tag))
        ApplyEffects(*info.Bitmap, *row);
}

void TForm1::FFVCLPreviewBitmap(TFFmpegVCL* /*sender*/, const TPreviewInfo& info)
{
    if (FFVCL->Tag == 0 || !Form_Convert)
        return;
    try {
        if (info.Bitmap.Width <= 0 || info.Bitmap.Height <= 0)
            return;
        TPreviewBox* box = Form_Convert->Image_preview;
        const TRunRect fit =
            FitRect({0, 0, info.Bitmap.Width, info.Bitmap.Height}, {0, 0, box->width(), box->height()});
        const QImage picture = ImageOfDIB(info.Bitmap);
        if (!picture.isNull())
            box->StretchDraw(picture, QRect(fit.Left, fit.Top, fit.Width(), fit.Height()));
    } catch (...) {
        // A picture that cannot be drawn is passed over.
    }
}

// ---- Tray during a run ----

void TForm1::Pause1Click()
{
    if (!Form_Convert)
        return;
    if (Pause1->text() == "Pause") {
        Pause1->setText("Resume");
        FFVCL->PauseTasks();
        Form_Convert->Button_SP->setText("Resume");
        Form_Convert->Timer1->stop();
    } else {
        Pause1->setText("Pause");
        FFVCL->ResumeTasks();
        Form_Convert->Button_SP->setText("Pause");
        Form_Convert->Timer1->start();
    }
}

void TForm1::Exit2Click()
{
    if (FFVCL->Tag != 1) {
        close();
        return;
    }
    const bool wasPaused = FFVCL->IsPaused();
    FFVCL->PauseTasks();
    if (!SkinMessage::Question(Form_Convert, kStopQuestion)) {
        // A run the user had paused stays paused.
        if (!wasPaused)
            FFVCL->ResumeTasks();
        return;
    }
    Form_Convert->Timer1->stop();
    StopConversionRun();
    // With the program in the tray the start command then closes the main window.
    Form_Convert->close();
}
