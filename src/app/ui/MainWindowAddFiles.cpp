// The main window's commands that fill and empty the task list.
#include "app/ui/MainWindow.h"

#include "controls/ui/MessageBox.h"
#include "media/AVProbe.h"
#include "profiles/ProfileStore.h"
#include "tasks/FileAdding.h"
#include "tasks/RecordFromProbe.h"
#include "tasks/RowRemoval.h"
#include "tasks/TaskRules.h"
#include "tasks/ui/TaskTree.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <functional>

namespace {

// The hourglass while files are added, restored however the adding ends.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Lets waiting events run between files: input at once, but repaints at most every 25 ms, so a
// long list of files stays responsive without each file paying for a repaint of the window.
class EventPump {
public:
    void operator()(bool now = false)
    {
        if (now || !clock_.isValid() || clock_.elapsed() >= 25) {
            QCoreApplication::processEvents();
            clock_.restart();
        }
    }

private:
    QElapsedTimer clock_;
};

// Files and folders dragged from a file manager onto the task list (or the start panel over it).
class FileDropFilter : public QObject {
public:
    FileDropFilter(QObject* parent, std::function<void(std::vector<std::string>)> onDrop)
        : QObject(parent), onDrop_(std::move(onDrop))
    {
    }

    static std::vector<std::string> localPaths(const QMimeData* data)
    {
        std::vector<std::string> paths;
        if (!data || !data->hasUrls())
            return paths;
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                paths.push_back(url.toLocalFile().toStdString());
        return paths;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* e = static_cast<QDragMoveEvent*>(event);
            if (localPaths(e->mimeData()).empty())
                return QObject::eventFilter(watched, event);
            e->setDropAction(Qt::CopyAction);
            e->accept();
            return true;
        }
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            std::vector<std::string> paths = localPaths(e->mimeData());
            if (paths.empty())
                return QObject::eventFilter(watched, event);
            e->setDropAction(Qt::CopyAction);
            e->accept();
            // Added once the drag has ended: the file manager is not kept waiting.
            QTimer::singleShot(0, parent(), [f = onDrop_, paths] { f(paths); });
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    std::function<void(std::vector<std::string>)> onDrop_;
};

// One line of the hidden log per skipped file: "path: reason".
void logSkipped(QPlainTextEdit* log, const std::string& path, std::string reason)
{
    if (reason.rfind(path, 0) != 0)
        reason = path + ": " + (reason.empty() ? "the file cannot be read" : reason);
    log->appendPlainText(QString::fromStdString(reason));
}

// Counts the log's lines, so an adding can tell which of them are its own.
int logLines(const QPlainTextEdit* log)
{
    return log->toPlainText().isEmpty() ? 0 : log->document()->blockCount();
}

// Tells once of the files an adding skipped (the log's lines from `firstLine` on): a line under
// the player, the files and reasons in its tooltip. Hidden when the adding read every file.
void showSkipped(QLabel* label, const QPlainTextEdit* log, int firstLine)
{
    const QStringList lines = log->toPlainText().split('\n').mid(firstLine);
    const qsizetype n = logLines(log) - firstLine;
    if (n <= 0) {
        label->hide();
        label->clear();
        label->setToolTip(QString());
        label->setAccessibleName(QString());
        return;
    }
    const QString text = n == 1 ? QString("1 file could not be read") : QString("%1 files could not be read").arg(n);
    label->setText(text);
    label->setAccessibleName(text);
    label->setToolTip(lines.join('\n'));
    label->setAccessibleDescription(label->toolTip());
    label->show();
}

}  // namespace

bool TForm1::AddTaskFromFile(const std::string& path)
{
    if (!AVProbe1)
        return false;
    const ProbedRecord probed = RecordFromProbe(*AVProbe1, path, NextTaskID);
    if (!probed.readable) {
        // No box per file: the file is skipped, and the adding tells of its log lines once.
        logSkipped(mmoLog, path, probed.error);
        return false;
    }
    ++NextTaskID;
    MAIN_LOGO->hide();
    TaskRow* row = Tasks()->AddChild(nullptr, probed.record, true, true);
    Label7->setText(QString::fromStdString(DurationFromInfo(probed.infoText, 12)));

    Tree1->SelectOnly(row);
    ProfileUpdating = true;
    ApplyProfile(Profiles ? Profiles->CurrentProfile : -1);
    // The selection change may have opened the file again for the preview.
    if (AVProbe1)
        AVProbe1->CloseMedia();
    return true;
}

void TForm1::AddFiles(const std::vector<std::string>& paths)
{
    if (paths.empty() || addingFiles_)
        return;
    addingFiles_ = true;
    const int firstSkipped = logLines(mmoLog);
    Panel1->winId();  // the preview player draws into the panel's own window
    {
        WaitCursor hourglass;
        ProfileUpdating = true;
        SorbButton_add->setEnabled(false);
        SorbButton_ADD1->setEnabled(false);
        EventPump pump;
        for (size_t i = 0; i < paths.size() && !closed_; ++i) {
            // Only the last file's selection updates the preview and the output settings.
            const bool last = i + 1 == paths.size();
            if (last)
                ProfileUpdating = false;
            pump(last);
            if (closed_)
                break;
            try {
                AddTaskFromFile(paths[i]);
            } catch (...) {
                logSkipped(mmoLog, paths[i], {});
                if (AVProbe1)
                    AVProbe1->CloseMedia();
            }
        }
        ProfileUpdating = false;
        SorbButton_add->setEnabled(true);
        SorbButton_ADD1->setEnabled(true);
    }
    Tree1->setFocus();
    addingFiles_ = false;
    JoinRunningBatch();
    showSkipped(Label_skipped, mmoLog, firstSkipped);
}

void TForm1::AddFolder(const std::string& folder)
{
    AddDroppedPaths({folder});
}

void TForm1::AddDroppedPaths(const std::vector<std::string>& paths)
{
    if (paths.empty() || addingFiles_)
        return;
    addingFiles_ = true;
    const int firstSkipped = logLines(mmoLog);
    QCoreApplication::processEvents();
    int32_t lastAdded = -1;
    std::vector<std::string> unreadable;
    {
        WaitCursor hourglass;
        ProfileUpdating = true;
        EventPump pump;
        auto add = [&](const std::string& file) {
            pump();
            if (closed_)
                return;
            try {
                if (AddTaskFromFile(file))
                    lastAdded = NextTaskID - 1;
            } catch (...) {
                // This file is skipped; the others go on.
                logSkipped(mmoLog, file, {});
                if (AVProbe1)
                    AVProbe1->CloseMedia();
            }
        };
        for (const std::string& path : paths) {
            if (closed_)
                break;
            if (!QFileInfo(QString::fromStdString(path)).isDir()) {
                add(path);
                continue;
            }
            const FileAdding::FolderScan scan = FileAdding::ScanFolder(path);
            if (!scan.readable)
                unreadable.push_back(path);
            for (const std::string& file : scan.paths) {
                if (closed_)
                    break;
                add(file);
            }
        }
        ProfileUpdating = false;
    }
    addingFiles_ = false;
    if (closed_)
        return;
    JoinRunningBatch();
    Tree1->setFocus();
    Tree1Change(lastAdded >= 0 ? Tasks()->FindByID(lastAdded) : nullptr);
    showSkipped(Label_skipped, mmoLog, firstSkipped);
    for (const std::string& folder : unreadable)
        SkinMessage::Warning(this, QString("The folder %1 cannot be read.")
                                       .arg(QString::fromStdString(folder)));
}

void TForm1::acceptFileDrops()
{
    auto* filter = new FileDropFilter(this, [this](std::vector<std::string> paths) {
        AddDroppedPaths(paths);
    });
    Tree1->viewport()->setAcceptDrops(true);
    Tree1->viewport()->installEventFilter(filter);
    MAIN_LOGO->setAcceptDrops(true);
    MAIN_LOGO->installEventFilter(filter);
}

void TForm1::SorbButton_addClick()
{
    if (addingFiles_)
        return;
    if (OpenDialog1->exec() != QDialog::Accepted)
        return;
    std::vector<std::string> paths;
    for (const QString& f : OpenDialog1->selectedFiles())
        paths.push_back(f.toStdString());
    AddFiles(paths);
}

void TForm1::N34531Click()
{
    if (addingFiles_)
        return;
    const QString folder = QFileDialog::getExistingDirectory(this, "Please Select Folder...");
    if (folder.isEmpty())
        return;
    AddFolder(folder.toStdString());
}

void TForm1::SorbButton_removeClick()
{
    const RemovePlan plan = PlanRemove(Tree1->SelectedRows());
    if (plan.refused)
        return;
    // The list's own changes below must not reload the preview row by row.
    const bool updating = ProfileUpdating;
    ProfileUpdating = true;
    for (TaskRow* row : plan.deselect)
        Tree1->SetSelected(row, false);
    ClearEditFlags(plan);
    StopPreview(true);
    CurrentPreviewFile.clear();
    for (auto it = plan.remove.rbegin(); it != plan.remove.rend(); ++it)
        Tasks()->RemoveRow(*it);
    ProfileUpdating = updating;

    Label7->setText("00:00:00.000");
    Label8->setText("00:00:00.000");
    // The last row the user can see and focus: a parameter row or a row of a folded task
    // stands for its visible parent.
    TaskRow* last = Tasks()->Last();
    auto hidden = [this](TaskRow* r) {
        for (TaskRow* p = r->Parent(); p && !p->IsRoot(); p = p->Parent())
            if (!Tree1->IsExpanded(p))
                return true;
        return false;
    };
    while (last && (last->Level() >= 2 || hidden(last)))
        last = last->Parent();
    if (last && !Tree1->IsSelected(last))
        Tree1->SelectOnly(last);
    Tree1->viewport()->update();

    if (!Tree1->FirstSelected()) {
        SorbButton_remove->setEnabled(false);
        Remove2->setEnabled(false);
        Button_profile->setEnabled(false);
        button_effect->setEnabled(false);
        button_clip->setEnabled(false);
        ProfileUpdating = true;
        ClearOutputCombos();
        Button_set->setEnabled(false);
        ProfileSettings1->setEnabled(false);
        ProfileUpdating = false;
    }
    if (Tasks()->IsEmpty()) {
        button_merge->setEnabled(false);
        Merge1->setEnabled(false);
    }
}

void TForm1::Clear1Click()
{
    Tasks()->Clear();
    StopPreview(true);
    CurrentPreviewFile.clear();
    bsSkinSlider2->setValue(0);
    PLAY_BAR->resize(1, PLAY_BAR->height());
    for (QWidget* w : std::initializer_list<QWidget*>{SorbButton_play, SorbButton_pause,
                                                      SorbButton_stop, SorbButton_shot,
                                                      bsSkinSlider2, SOUND_VOL})
        w->setEnabled(false);
    MAIN_LOGO->show();
    MAIN_LOGO->raise();
    Label7->setText("00:00:00.000");
    Label8->setText("00:00:00.000");
    button_merge->setEnabled(false);
    Merge1->setEnabled(false);
    // Nothing is selected any more: the output lists empty and "Advanced" goes off.
    Tree1Change(nullptr);
}

void TForm1::N1231Click()
{
    SorbButton_addClick();
}

void TForm1::Remove1Click()
{
    SorbButton_removeClick();
}

void TForm1::Remove2Click()
{
    if (SorbButton_remove->isEnabled())
        SorbButton_removeClick();
}

void TForm1::Clear2Click()
{
    Clear1Click();
}

void TForm1::SelectAll1Click()
{
    Tree1->SelectAllVisible();
}

void TForm1::CheckAll1Click()
{
    // Tasks only, set directly: edit rows keep their state and the check handler does not run.
    TaskModel* m = Tasks();
    for (int i = 0; i < m->TopLevelCount(); ++i)
        m->SetCheckState(m->TopLevel(i), CheckState::Checked);
    Tree1->viewport()->update();
}

void TForm1::CheckAll2Click()
{
    CheckAll1Click();
}

void TForm1::UncheckAll1Click()
{
    TaskModel* m = Tasks();
    for (int i = 0; i < m->TopLevelCount(); ++i)
        m->SetCheckState(m->TopLevel(i), CheckState::Unchecked);
    Tree1->viewport()->update();
}

void TForm1::UncheckAll2Click()
{
    UncheckAll1Click();
}
