// Adding, removing, clearing and checking rows on the real main window, with generated media.
#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "profiles/ProfileStore.h"
#include "support/WindowProgram.h"
#include "tasks/TaskRules.h"
#include "tasks/ui/TaskTree.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QCompleter>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>

namespace {

namespace fs = std::filesystem;

// The default-shape clip from ztest::sharedClip, under an .avi name.
std::string videoClip()
{
    return ztest::sharedClip("video.avi");
}

// Two seconds long: the only clip whose duration the tests expect as 00:00:02.
std::string longClip()
{
    ztest::ClipSpec shape;
    shape.seconds = 2.0;
    return ztest::sharedClip("long.mkv", shape);
}

// Sound only, so rows made from it have HasVideo false and, in the tests, no profile.
std::string toneClip()
{
    ztest::ClipSpec shape;
    shape.video = false;
    return ztest::sharedClip("tone.mp3", shape);
}

// The size as the information text writes it, upper-cased: units of 1024.
std::string sizeText(uintmax_t bytes)
{
    char buf[64];
    const double b = static_cast<double>(bytes);
    // The limits are inclusive: 1024 bytes gives "1024 BYTE", 1536 gives "1.50 KB", 1048576 gives
    // "1024.00 KB" and 3145728 gives "3.00 MB".
    if (bytes <= 1024)
        std::snprintf(buf, sizeof buf, "%d BYTE", static_cast<int>(bytes));
    else if (bytes <= 1024 * 1024)
        std::snprintf(buf, sizeof buf, "%.2f KB", b / 1024);
    else
        std::snprintf(buf, sizeof buf, "%.2f MB", b / 1024 / 1024);
    return buf;
}

// Reads one string field of every top-level row, in list order, through a pointer to member such
// as &TTree::FileName; child rows are not visited.
std::vector<std::string> column(TForm1* f, std::string TTree::*field)
{
    std::vector<std::string> out;
    for (int i = 0; i < f->Tasks()->TopLevelCount(); ++i)
        out.push_back(f->Tasks()->TopLevel(i)->data.*field);
    return out;
}

// Each top-level row's state as RowStateText writes it, such as "Ready" or "---".
std::vector<std::string> states(TForm1* f)
{
    std::vector<std::string> out;
    for (int i = 0; i < f->Tasks()->TopLevelCount(); ++i)
        out.push_back(RowStateText(f->Tasks()->TopLevel(i)->data.State));
    return out;
}

// The top-level rows' IDs, which the tests expect to start at 0 in each WindowProgram and not to
// be reused after Clear.
std::vector<int> ids(TForm1* f)
{
    std::vector<int> out;
    for (int i = 0; i < f->Tasks()->TopLevelCount(); ++i)
        out.push_back(f->Tasks()->TopLevel(i)->data.ID);
    return out;
}

// A folder scan: four readable clips become rows, their a_ to d_ prefixes fixing the expected
// order, and four unreadable files with media names are reported instead.
TEST(AddFiles, AFolderOfMediaAndJunkGivesExactlyTheMediaRows)
{
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;

    QTemporaryDir tmp;
    const std::string dir = tmp.path().toStdString() + "/";
    fs::copy_file(ztest::sharedClip("clip.mp4"), dir + "a_clip.mp4");
    // The upper-case extension still gives a row, so the expected rows show the extension match
    // ignores case.
    fs::copy_file(videoClip(), dir + "b_video.AVI");
    fs::copy_file(toneClip(), dir + "c_tone.mp3");
    fs::copy_file(longClip(), dir + "d_long.mkv");
    // Junk the probe cannot read, under qualifying names: each leaves a line in the hidden log.
    ztest::writeFile(dir + "empty.avi", "");
    // The fixed seed 7 makes the noise bytes the same on every run.
    std::mt19937 rng(7);
    std::string noise(4096, '\0');
    for (char& c : noise)
        c = static_cast<char>(rng());
    ztest::writeFile(dir + "noise.mp4", noise);
    ztest::writeFile(dir + "notes.mp3", "Just some words, not a song.\n");
    ztest::writeFile(dir + "junk.m", "neither");
    // Never offered: a folder named like a video, a file without extension, a hidden file.
    fs::create_directory(dir + "x.avi");
    fs::copy_file(videoClip(), dir + "x.avi/inside.avi");
    fs::copy_file(videoClip(), dir + "noext");
    fs::copy_file(videoClip(), dir + ".hidden.avi");

    f->AddFolder(tmp.path().toStdString());

    EXPECT_EQ(column(f, &TTree::FileName),
              (std::vector<std::string>{"a_clip.mp4", "b_video.AVI", "c_tone.mp3", "d_long.mkv"}));
    // Three clips of the default shape last one second; the long clip lasts two.
    EXPECT_EQ(column(f, &TTree::DurationText),
              (std::vector<std::string>{"00:00:01", "00:00:01", "00:00:01", "00:00:02"}));
    EXPECT_EQ(column(f, &TTree::SizeText),
              (std::vector<std::string>{sizeText(fs::file_size(dir + "a_clip.mp4")),
                                        sizeText(fs::file_size(dir + "b_video.AVI")),
                                        sizeText(fs::file_size(dir + "c_tone.mp3")),
                                        sizeText(fs::file_size(dir + "d_long.mkv"))}));
    // IDs start at 0 in a fresh WindowProgram and follow the order of adding.
    EXPECT_EQ(ids(f), (std::vector<int>{0, 1, 2, 3}));
    // Counts log lines: an empty document still has one block, so 1 is taken off when the text is
    // empty; one line per junk file gives 4.
    EXPECT_EQ(f->mmoLog->document()->blockCount() - (f->mmoLog->toPlainText().isEmpty() ? 1 : 0), 4)
        << f->mmoLog->toPlainText().toStdString();
    EXPECT_TRUE(f->mmoLog->isHidden());
    EXPECT_TRUE(p.warnings.empty());
    // Once there are rows, the start panel is hidden.
    EXPECT_TRUE(f->MAIN_LOGO->isHidden());
    // The user is told once, without a box: one line, the files and reasons in its tooltip.
    EXPECT_FALSE(f->Label_skipped->isHidden());
    EXPECT_EQ(f->Label_skipped->text(), "4 files could not be read");
    for (const char* name : {"empty.avi", "noise.mp4", "notes.mp3", "junk.m"})
        EXPECT_TRUE(f->Label_skipped->toolTip().contains(QString(name) + ": ")) << name;

    // The current profile (a video profile) went to the files with video only.
    const std::string current =
        f->Profiles->Formats[static_cast<size_t>(f->Profiles->CurrentProfile)].Name;
    // A nonzero width marks the current profile as a video one, which the expected profile names
    // below rely on.
    ASSERT_NE(f->Profiles->Formats[static_cast<size_t>(f->Profiles->CurrentProfile)].Width, 0);
    EXPECT_EQ(column(f, &TTree::ProfileName),
              (std::vector<std::string>{current, current, "---", current}));
    EXPECT_EQ(states(f), (std::vector<std::string>{"Ready", "Ready", "---", "Ready"}));
    for (int i = 0; i < f->Tasks()->TopLevelCount(); ++i) {
        const TTree& t = f->Tasks()->TopLevel(i)->data;
        // Each new row is expected with Volume -1, its output name equal to its path, and a check.
        EXPECT_EQ(t.Volume, -1);
        EXPECT_EQ(t.OutputName, t.FilePath);
        EXPECT_EQ(f->Tasks()->TopLevel(i)->Check(), CheckState::Checked);
        EXPECT_EQ(t.HasVideo, t.FileName != "c_tone.mp3") << t.FileName;
        EXPECT_EQ(t.SourceWidth, t.HasVideo ? 160 : 0);
        // Duration is held in microseconds: dividing by 1e6 gives seconds, compared within 0.1 s.
        EXPECT_NEAR(static_cast<double>(t.Duration) / 1e6, i == 3 ? 2.0 : 1.0, 0.1);
    }

    // The scan ends by showing the last row added.
    EXPECT_EQ(f->Tree1->FirstSelected(), f->Tasks()->TopLevel(3));
    // The last row, index 3, is also the one previewed and the one whose output lists are filled.
    EXPECT_EQ(f->CurrentPreviewFile, dir + "d_long.mkv");
    EXPECT_EQ(f->OutputListsTaskID, 3);
    EXPECT_GT(f->Video_size->count(), 0);
    EXPECT_FALSE(f->ProfileUpdating);
}

// A missing file next to a good one: one row, and one skipped line whose tooltip carries the
// system's error text.
TEST(AddFiles, SkippedFilesAreToldOnceWithTheirReasons)
{
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    f->show();
    QTemporaryDir tmp;
    const std::string gone = tmp.path().toStdString() + "/gone.mp4";
    EXPECT_TRUE(f->Label_skipped->isHidden());

    f->AddFiles({gone, videoClip()});
    EXPECT_EQ(f->Tasks()->TopLevelCount(), 1);
    EXPECT_TRUE(p.warnings.empty());
    EXPECT_FALSE(f->Label_skipped->isHidden());
    EXPECT_EQ(f->Label_skipped->text(), "1 file could not be read");
    EXPECT_TRUE(f->Label_skipped->toolTip().contains("gone.mp4: No such file or directory"))
        << f->Label_skipped->toolTip().toStdString();
    // The label's accessible name follows its text, so assistive tools read the same line.
    EXPECT_EQ(f->Label_skipped->accessibleName(), f->Label_skipped->text());

    // The next adding that reads every file takes the line away.
    f->AddFiles({videoClip()});
    EXPECT_TRUE(f->Label_skipped->isHidden());
}

// Nothing is deduplicated: the same path twice gives two rows, with IDs 0 and 1.
TEST(AddFiles, TheSameFileTwiceMakesTwoRows)
{
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    Form1->AddFiles({videoClip(), videoClip()});
    EXPECT_EQ(ids(Form1), (std::vector<int>{0, 1}));
    EXPECT_EQ(column(Form1, &TTree::FilePath), (std::vector<std::string>{videoClip(), videoClip()}));
}

TEST(AddFiles, FiveFilesShowOnlyTheFifthAndAllAreReady)
{
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    // While files are added, the hourglass shows and waiting events are handled in between.
    bool sawHourglass = false;
    // Posted with delay 0, this runs only when AddFiles handles waiting events in the middle of
    // its work; run afterwards, AddingFiles would be false and the check would fail.
    QTimer::singleShot(0, f, [&] {
        sawHourglass = QApplication::overrideCursor() &&
                       QApplication::overrideCursor()->shape() == Qt::WaitCursor &&
                       f->AddingFiles() && !f->SorbButton_ADD1->isEnabled();
    });
    const std::vector<std::string> files{videoClip(), ztest::sharedClip("clip.mp4"), videoClip(),
                                         videoClip(), longClip()};
    f->AddFiles(files);

    EXPECT_TRUE(sawHourglass);
    // After adding, the override cursor is gone and both add buttons are enabled again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(f->SorbButton_ADD1->isEnabled());
    EXPECT_TRUE(f->SorbButton_add->isEnabled());
    EXPECT_EQ(states(f), std::vector<std::string>(5, "Ready"));
    EXPECT_EQ(f->CurrentPreviewFile, longClip());
    // Label7 starts with the duration of the selected fifth clip.
    EXPECT_EQ(f->Label7->text().left(8), "00:00:02");
    EXPECT_EQ(f->OutputListsTaskID, 4);
    EXPECT_EQ(f->Tree1->SelectedRows(), std::vector<TaskRow*>{f->Tasks()->TopLevel(4)});
    EXPECT_TRUE(f->Button_set->isEnabled());
    EXPECT_FALSE(f->ProfileUpdating);
    f->show();
    // A picture of the window goes to the artifacts folder to be looked at; nothing in it is
    // checked.
    f->grab().save(QString::fromStdString(ztest::artifactsDir() + "/main-window-five-files.png"));
}

TEST(AddFiles, RemoveKeepsParameterRowsAndTwoMemberMerges)
{
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    f->AddFiles({videoClip(), longClip()});
    TaskModel* m = f->Tasks();
    TaskRow* first = m->TopLevel(0);
    first->data.Brightness = 30;
    first->data.EffectOn = true;
    // Gives the first row an effect edit row; the expected count of 4 below is the two files, the
    // effect row and its one parameter child.
    TaskRow* effect = ReplaceEditRow(*m, first, EditKind::Effect);
    f->Tree1->SetExpanded(first, true);
    f->Tree1->SetExpanded(effect, true);

    // Parameter rows alone: nothing goes.
    f->Tree1->ClearSelection();
    f->Tree1->SetSelected(effect->Child(0), true);
    // With only a parameter row selected, remove leaves every row and keeps the effect on.
    f->SorbButton_removeClick();
    EXPECT_EQ(m->AllRows().size(), 4u);
    EXPECT_TRUE(first->data.EffectOn);

    // A merge of two members keeps them.
    TTree group = first->data;
    group.IsMerge = true;
    group.FileName = group.FilePath = "Merged Item 1";
    TaskRow* merge = m->AddChild(nullptr, group, true);
    m->AddChild(merge, first->data, false);
    m->AddChild(merge, first->data, false);
    f->Tree1->SetExpanded(merge, true);
    f->Tree1->ClearSelection();
    f->Tree1->SetSelected(merge->Child(1), true);
    // Removing one of only two members is refused, so both stay.
    f->SorbButton_removeClick();
    EXPECT_EQ(merge->ChildCount(), 2);

    // With a third member one may go; the last row of the list is selected afterwards.
    m->AddChild(merge, first->data, false);
    f->Tree1->ClearSelection();
    f->Tree1->SetSelected(merge->Child(0), true);
    f->Tree1->SetSelected(effect, true);
    // A member and the effect row are both selected: the merge drops to two members, and the
    // effect row goes, turning EffectOn off while Brightness stays.
    f->SorbButton_removeClick();
    EXPECT_EQ(merge->ChildCount(), 2);
    EXPECT_EQ(first->ChildCount(), 0);
    EXPECT_FALSE(first->data.EffectOn);
    EXPECT_EQ(first->data.Brightness, 30);
    EXPECT_EQ(f->Tree1->SelectedRows(), std::vector<TaskRow*>{merge->Child(1)});
    EXPECT_EQ(f->Label8->text(), "00:00:00.000");

    // Select All takes the members of the open two-member merge too: nothing goes.
    f->Tree1->SelectAllVisible();
    f->SorbButton_removeClick();
    EXPECT_EQ(m->TopLevelCount(), 3);

    // Removing every task leaves nothing selected and the commands off.
    f->Tree1->SetExpanded(merge, false);
    f->Tree1->SelectAllVisible();
    f->SorbButton_removeClick();
    EXPECT_TRUE(m->IsEmpty());
    EXPECT_FALSE(f->SorbButton_remove->isEnabled());
    EXPECT_FALSE(f->Button_set->isEnabled());
    EXPECT_FALSE(f->button_merge->isEnabled());
    EXPECT_EQ(f->Video_size->count(), 0);
    EXPECT_FALSE(f->ProfileUpdating);
}

TEST(AddFiles, ClearKeepsTheNumbersAndShowsTheStartPanel)
{
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    EXPECT_FALSE(f->MAIN_LOGO->isHidden());
    f->AddFiles({videoClip(), videoClip()});
    EXPECT_TRUE(f->MAIN_LOGO->isHidden());
    EXPECT_TRUE(f->Button_set->isEnabled());
    // Shown and painted, the list sets the commands as a user meets them.
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    // repaint forces the painting during which the list sets the commands, as the comment above
    // says.
    f->Tree1->viewport()->repaint();
    EXPECT_TRUE(f->button_merge->isEnabled());
    EXPECT_TRUE(f->Merge1->isEnabled());
    EXPECT_NE(f->Label7->text(), "00:00:00.000");

    ASSERT_TRUE(f->Clear1->isEnabled());
    f->Clear1->trigger();  // the Edit menu's "Clear"
    f->Tree1->viewport()->repaint();
    EXPECT_TRUE(f->Tasks()->IsEmpty());
    EXPECT_FALSE(f->MAIN_LOGO->isHidden());
    EXPECT_EQ(f->Video_size->count(), 0);
    EXPECT_FALSE(f->Button_set->isEnabled());
    EXPECT_FALSE(f->SorbButton_play->isEnabled());
    // Nothing is left to time or to merge.
    EXPECT_EQ(f->Label7->text(), "00:00:00.000");
    EXPECT_EQ(f->Label8->text(), "00:00:00.000");
    EXPECT_FALSE(f->button_merge->isEnabled());
    EXPECT_FALSE(f->Merge1->isEnabled());

    f->AddFiles({videoClip()});
    // IDs go on after Clear: two were used, so the next is 2.
    EXPECT_EQ(ids(f), std::vector<int>{2});
    EXPECT_TRUE(f->MAIN_LOGO->isHidden());
}

// Check All and Uncheck All change only the task rows; the effect edit row keeps its own check
// state, and EffectOn is not turned on.
TEST(AddFiles, CheckAllLeavesEditRowsAlone)
{
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    f->AddFiles({videoClip()});
    TaskModel* m = f->Tasks();
    TaskRow* row = m->TopLevel(0);
    TaskRow* effect = ReplaceEditRow(*m, row, EditKind::Effect);
    m->SetCheckState(effect, CheckState::Unchecked);
    row->data.EffectOn = false;
    m->SetCheckState(row, CheckState::Unchecked);

    f->CheckAll2Click();
    EXPECT_EQ(row->Check(), CheckState::Checked);
    EXPECT_EQ(effect->Check(), CheckState::Unchecked);
    EXPECT_FALSE(row->data.EffectOn);

    m->SetCheckState(effect, CheckState::Checked);
    f->UncheckAll2Click();
    EXPECT_EQ(row->Check(), CheckState::Unchecked);
    EXPECT_EQ(effect->Check(), CheckState::Checked);
}

// Sends a drag-enter and a drop carrying file URLs, expects both accepted, then handles waiting
// events so the drop's queued work ends before the checks.
void drop(QWidget* target, const std::vector<std::string>& paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& p : paths)
        urls << QUrl::fromLocalFile(QString::fromStdString(p));
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent dropEvent(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropEvent);
    EXPECT_TRUE(dropEvent.isAccepted());
    QCoreApplication::processEvents();
}

TEST(AddFiles, DroppedFilesAndFoldersAreAdded)
{
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    QTemporaryDir tmp;
    const std::string dir = tmp.path().toStdString() + "/";
    fs::copy_file(videoClip(), dir + "one.avi");
    fs::copy_file(toneClip(), dir + "two.mp3");
    ztest::writeFile(dir + "readme.txt", "not media");

    // On the start panel while the list is empty, then on the list itself.
    drop(f->MAIN_LOGO, {longClip()});
    EXPECT_EQ(column(f, &TTree::FilePath), std::vector<std::string>{longClip()});
    // The folder becomes its two media files, placed before the next dropped file; readme.txt
    // gives no row.
    drop(f->Tree1->viewport(), {tmp.path().toStdString(), videoClip()});
    EXPECT_EQ(column(f, &TTree::FilePath),
              (std::vector<std::string>{longClip(), dir + "one.avi", dir + "two.mp3", videoClip()}));
    EXPECT_EQ(f->Tree1->FirstSelected(), f->Tasks()->TopLevel(3));
    EXPECT_FALSE(f->ProfileUpdating);
}

TEST(AddFiles, TheOpenDialogAddsTheChosenFiles)
{
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    EXPECT_EQ(f->OpenDialog1->selectedNameFilter().left(15), "All media files");
    EXPECT_TRUE(f->OpenDialog1->selectedNameFilter().contains("*.avi *.AVI"));
    EXPECT_TRUE(f->OpenDialog1->selectedNameFilter().contains("*.webm *.WEBM"));
    EXPECT_EQ(f->OpenDialog1->nameFilters().back(), "All files (*)");
    // Every video kind of "All media files" is among the video formats.
    const QString videoFilter = f->OpenDialog1->nameFilters().at(2);
    ASSERT_TRUE(videoFilter.startsWith("All Supported Video Formats ("));
    for (const char* kind : {"*.webm *.WEBM", "*.m4v *.M4V", "*.m2ts *.M2TS", "*.mts *.MTS", "*.avi *.AVI"})
        EXPECT_TRUE(videoFilter.contains(kind)) << kind;

    // The dialog runs modally inside SorbButton_addClick, so its answer is queued before the call
    // and runs from the dialog's own event loop.
    QTimer::singleShot(0, f, [&] {
        f->OpenDialog1->setDirectory(QString::fromStdString(fs::path(videoClip()).parent_path()));
        f->OpenDialog1->selectFile(QString::fromStdString(videoClip()));
        static_cast<QDialog*>(f->OpenDialog1)->accept();
    });
    f->SorbButton_addClick();
    EXPECT_EQ(column(f, &TTree::FilePath), std::vector<std::string>{videoClip()});

    // Cancelled: nothing changes.
    QTimer::singleShot(0, f, [&] { f->OpenDialog1->reject(); });
    // N1231Click opens the same dialog; rejected, it adds no row.
    f->N1231Click();
    EXPECT_EQ(f->Tasks()->TopLevelCount(), 1);

    // The folder dialog.
    QTemporaryDir tmp;
    fs::copy_file(toneClip(), tmp.path().toStdString() + "/song.mp3");
    QTimer::singleShot(0, f, [&] {
        // The folder dialog is a separate QFileDialog, found as the active modal widget and told
        // apart by its title.
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Please Select Folder...");
        d->setDirectory(tmp.path());
        d->selectFile(tmp.path());
        static_cast<QDialog*>(d)->accept();
    });
    f->N34531Click();
    EXPECT_EQ(f->Tasks()->TopLevelCount(), 2);
    EXPECT_EQ(f->Tasks()->TopLevel(1)->data.FileName, "song.mp3");
}

// A path typed into the open dialog faster than its folder is read, then Enter: the dialog's
// file-name suggestions, which come once the folder has been read, must not open over the main
// window and take its keys.
TEST(AddFiles, TypedPathAndEnterLeaveNoSuggestionsBehind)
{
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    f->show();
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    // A folder the dialog has never read.
    QTemporaryDir fresh;
    const QString path = fresh.path() + "/holiday.avi";
    fs::copy_file(videoClip(), path.toStdString());
    // The dialog's file system model signals each folder it finishes reading, and the spy records
    // those paths.
    auto* folders = f->OpenDialog1->findChild<QFileSystemModel*>();
    ASSERT_NE(folders, nullptr);
    QSignalSpy read(folders, &QFileSystemModel::directoryLoaded);

    // Typed, key by key, as soon as the dialog is up with the focus in its file name box.
    QTimer typist;
    // Interval 0 makes the timer poll at every turn of the event loop until the dialog is modal
    // with focus in its file name box; typing earlier would reach the main window.
    typist.setInterval(0);
    QObject::connect(&typist, &QTimer::timeout, f, [&] {
        auto* name = f->OpenDialog1->findChild<QLineEdit*>("fileNameEdit");
        if (QApplication::activeModalWidget() != f->OpenDialog1 || !name || !name->hasFocus())
            return;
        typist.stop();
        QTest::keyClicks(name, path);
        QTest::keyClick(name, Qt::Key_Return);
    });
    typist.start();
    // Ctrl+O opens the dialog modally, so this call returns only after the typed path and Enter
    // have closed it.
    QTest::keyClick(f->windowHandle(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(column(f, &TTree::FilePath), std::vector<std::string>{path.toStdString()});

    // Once the folder has been read, nothing pops up and keys reach the focused control.
    ASSERT_TRUE(QTest::qWaitFor([&] { return read.contains(QVariantList{fresh.path()}); }, 30000));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    for (QCompleter* c : f->OpenDialog1->findChildren<QCompleter*>())
        EXPECT_FALSE(c->popup()->isVisible());
    f->video_quality->setFocus();
    const int before = f->video_quality->currentIndex();
    ASSERT_GE(before, 0);
    ASSERT_LT(before + 1, f->video_quality->count());
    // Down must move video_quality by one entry; a leftover popup would take the key instead.
    QTest::keyClick(f->windowHandle(), Qt::Key_Down);
    EXPECT_EQ(f->video_quality->currentIndex(), before + 1) << "the key went elsewhere";

    // Opened again: the suggestions work while the dialog is up and go with it.
    bool suggested = false;
    // Removes the first typing handler from the timer before the second is connected.
    typist.disconnect(f);
    QObject::connect(&typist, &QTimer::timeout, f, [&] {
        auto* name = f->OpenDialog1->findChild<QLineEdit*>("fileNameEdit");
        if (QApplication::activeModalWidget() != f->OpenDialog1 || !name || !name->hasFocus())
            return;
        typist.stop();
        QTest::keyClicks(name, fresh.path() + "/hol");
        // Typing a prefix of holiday.avi should pop up suggestions; waiting here, inside the modal
        // dialog, sees them while the dialog is still up.
        suggested = QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 30000);
        f->OpenDialog1->reject();
    });
    typist.start();
    QTest::keyClick(f->windowHandle(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(suggested);
    QApplication::processEvents();
    // After reject the popup must be gone with the dialog, and the row count unchanged.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(f->Tasks()->TopLevelCount(), 1);
}

}  // namespace
