// The main window's start command, the conversion component's events, and the tray's pause
// and exit while a run goes on.
#include "app/ui/MainWindow.h"

#include "app/ui/Forms.h"
#include "app/ui/RunFeedback.h"
#include "controls/ui/MessageBox.h"
#include "convert/ConversionRun.h"
#include "convert/RunProgress.h"
#include "convert/RunRows.h"
#include "convert/ui/Form_Convert.h"
#include "effects/OldFilmFile.h"
#include "media/AVProbe.h"
#include "media/FFmpegVCL.h"
#include "settings/Preferences.h"
#include "tasks/TaskListKeeper.h"
#include "tasks/TaskModel.h"
#include "tasks/ui/TaskTree.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QSystemTrayIcon>
#include <QTimer>

#include <memory>

namespace {

const QString kErrorID01 = QString(20, ' ') + "Error ID=01" + QString(20, ' ');
const QString kMissingFiles = "Can not find required files, please reinstall!";
const QString kTaskFailed =
    "Current file can not be conversion! Please modify its profile settings.\r"
    "Tip: If your video does not contain sound, so the video can not be conversion.";
const QString kMergeError = QString(10, ' ') + "Merge Error!" + QString(10, ' ');
const QString kStopQuestion =
    "Are you sure to stop converting?\rUnfinished-conversion file in some formats cannot be "
    "played properly.";

// What two failures share when they have one cause: the reason without the file it names
// ("Writing /out/a.mp4: No space left on device" -> "No space left on device").
QString FailureCause(const QString& reason)
{
    const qsizetype colon = reason.lastIndexOf(": ");
    return colon < 0 ? reason : reason.mid(colon + 2);
}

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

// ---- The run and its listeners ----

void TForm1::CreateJobLists()
{
    Run = std::make_unique<ConversionRun>(*Tasks(), *FFVCL, NextTaskID);
    ConversionRun* run = Run.get();
    // The dialog is made after this window; the listeners find it when the run reports.
    connect(run, &ConversionRun::jobNote, this, [](const QString& file, const QString& note) {
        qWarning("Zandoval: %s: %s", qPrintable(file), qPrintable(note));
    });
    // The chosen outputs reach the disk before any of them is written: a kill at any later
    // moment cannot have a converted row converted again.
    connect(run, &ConversionRun::outputsChosen, this, [this] {
        if (TaskKeeper)
            TaskKeeper->SaveNow();
    });
    connect(Tasks(), &TaskModel::rowChecked, this, [this] { JoinRunningBatch(); });
    connect(run, &ConversionRun::started, this, [this] {
        Pause1->setEnabled(true);
        Pause1->setText("Pause");
    });
    connect(run, &ConversionRun::pauseChanged, this,
            [this](bool paused) { Pause1->setText(paused ? "Resume" : "Pause"); });
    // The dialog shows the run itself; the window keeps the tray and the desktop's feedback.
    connect(run, &ConversionRun::totalPercent, this, [this](int t) {
        const TForm_Convert* d = Form_Convert;
        SetTrayProgress(TrayImageIndex(t), d->Label1->text() + "\rElapsed time:" + d->Label5->text() +
                                               "\rRemaining time:" + d->Label7->text() + "\r" +
                                               QString::number(t) + " % Processed");
        Feedback->Percent(t);
    });
    connect(run, &ConversionRun::taskFinished, this, [this] {
        Tree1->viewport()->update();
        PlayCompletionSound();
    });
    // The main window takes no input during a run: the dialog owns the box, even from the tray.
    // Jobs that fail for the same cause (a full disk fails them all) are told once in a run.
    auto toldCauses = std::make_shared<QSet<QString>>();
    connect(run, &ConversionRun::started, this, [toldCauses] { toldCauses->clear(); });
    connect(run, &ConversionRun::taskFailed, this,
            [toldCauses](int, const QString& output, const QString& reason) {
                const QString why = reason.isEmpty() ? output + ": the conversion failed" : reason;
                qWarning("Zandoval: %s", qUtf8Printable(why));
                if (toldCauses->contains(FailureCause(why)))
                    return;
                toldCauses->insert(FailureCause(why));
                SkinMessage::Warning(Form_Convert, kTaskFailed, why);
            });
    connect(run, &ConversionRun::groupNotJoined, this, [](const QString& name) {
        SkinMessage::Warning(Form_Convert, name + ": none of its files could be converted, so nothing was joined.");
    });
    connect(run, &ConversionRun::joinFailed, this, [] { SkinMessage::Warning(Form_Convert, kMergeError); });
    connect(run, &ConversionRun::runFinished, this, [this](const TRunCounts& counts) {
        // The dialog's end is shown before whatever the window does next.
        Form_Convert->ShowRunFinished(counts);
        SetTrayProgress(10, "100 % Processed");
        Pause1->setEnabled(false);
        Tree1->viewport()->update();
        Feedback->Finished(counts.Converted, counts.Failed, !Run->WasStopped());
        if (counts.JoinFailed) {
            Form_Convert->close();
            return;
        }
        if (!counts.Complete && !Run->WasStopped())
            return;  // nothing was joined: the run ends as it is
        // The dialog's "Finish" (or a box open over it) is what the user answers next.
        RaiseModalWindows();
        // A run the user stopped is no finished batch: no exit, folder or shutdown follows.
        if (counts.Complete)
            RunAfterDoneAction();
    });
}

bool TForm1::JoinRunningBatch()
{
    if (!Run || !Run->Active())
        return false;
    // A running run keeps its own settings.
    const ConversionRun::JobsAdded added = Run->AddJobs(TJobSettings{});
    if (added.Refused)
        SkinMessage::Warning(Form_Convert, kErrorID01, QString::fromStdString(added.Reason));
    return !added.Busy;
}

void TForm1::FreeJobLists()
{
    StopConversionForClose();
    Run.reset();
}

void TForm1::StopConversionForClose()
{
    if (!FFVCL || !Run)
        return;
    Run->Detach();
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
    // The installation is checked before any output file is created, so a refusal leaves
    // nothing behind. Each job with the Old Film effect reads the texture through a probe of
    // its own.
    if (!OldFilmTextureUsable()) {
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

    const ConversionRun::JobsAdded added = Run->AddJobs(settings);
    if (added.Busy)
        return;
    if (added.Refused) {
        // The box's text stays as it always was; its details say which file and why.
        SkinMessage::Warning(this, kErrorID01, QString::fromStdString(added.Reason));
        return;
    }

    SorbButton_RUN->setEnabled(false);

    if (Run->JobCount() < 1)
        return;
    SetTrayProgress(0, "Converting...");
    Run->SetPriority(Prefs().ThreadPriority());
    Run->SetSimultaneous(Prefs().Simultaneous());
    QCoreApplication::processEvents();
    Form_Convert->ShowModal();

    if (InTray()) {
        close();
        return;
    }
    ResetRowsAfterRun(*Tasks());
    Tree1->viewport()->update();
}

// ---- Tray during a run ----

void TForm1::Pause1Click()
{
    if (!Form_Convert)
        return;
    Form_Convert->SetPaused(Pause1->text() == "Pause");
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
    Run->Stop();
    // With the program in the tray the start command then closes the main window.
    Form_Convert->close();
}
