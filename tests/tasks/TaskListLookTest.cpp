// How the task list reads on the real window: long names shortened in the middle and whole in
// their tooltips, why an audio file has no profile, detail lines shown whole, column widths
// kept from one start to the next.
#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "app/ui/WindowLayout.h"
#include "profiles/ProfileStore.h"
#include "settings/SetupIni.h"
#include "support/Fixtures.h"
#include "support/VirtualDisplay.h"
#include "support/WindowProgram.h"
#include "tasks/TaskModel.h"
#include "tasks/TaskRules.h"
#include "tasks/ui/TaskTree.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include <filesystem>
#include <numeric>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

QString tip(TTaskTree* tree, TaskRow* row, int column)
{
    return tree->model()->data(tree->Model()->IndexOf(row, column), Qt::ToolTipRole).toString();
}

QString shown(TTaskTree* tree, TaskRow* row, int column)
{
    return tree->model()->data(tree->Model()->IndexOf(row, column), Qt::DisplayRole).toString();
}

}  // namespace

TEST(TaskListLook, LongNamesAreShortenedInTheMiddleAndWholeInTheirTooltips)
{
    ztest::ClipSpec silent;
    silent.video = false;
    const std::string sound = ztest::sharedClip("sound.wav", silent);
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    f->show();
    const std::string longName =
        p.Dir() + "a holiday by the sea with the whole family and the dog, part one of three.avi";
    fs::copy_file(ztest::sharedClip("video.avi"), longName);
    f->AddFiles({longName, sound});
    ASSERT_EQ(f->Tasks()->TopLevelCount(), 2);
    TTaskTree* tree = f->Tree1;
    TaskRow* film = f->Tasks()->TopLevel(0);
    TaskRow* audio = f->Tasks()->TopLevel(1);
    ASSERT_NE(film->data.ProfileName, "---") << "the test needs a video profile as the current one";
    ASSERT_GT(f->Profiles->Formats[static_cast<size_t>(film->data.ProfileIndex)].Width, 0);

    EXPECT_EQ(tree->textElideMode(), Qt::ElideMiddle);
    const QFontMetrics m(tree->font());
    EXPECT_GT(m.horizontalAdvance(shown(tree, film, TaskModel::ColFileName)),
              tree->columnWidth(TaskModel::ColFileName))
        << "the name must be too long for its column";

    struct Cell {
        TaskRow* row;
        int column;
        QString tip;
    };
    const Cell cells[] = {
        {film, TaskModel::ColFileName, QString::fromStdString(longName)},
        {film, TaskModel::ColProfile, QString::fromStdString(film->data.ProfileName)},
        {film, TaskModel::ColDuration, ""},
        {film, TaskModel::ColStates, ""},
        {audio, TaskModel::ColFileName, QString::fromStdString(sound)},
        {audio, TaskModel::ColProfile, kNoVideoHint},
        {audio, TaskModel::ColEstimatedSize, kNoVideoHint},
        {audio, TaskModel::ColStates, kNoVideoHint},
        {audio, TaskModel::ColSize, ""},
    };
    for (const Cell& c : cells)
        EXPECT_EQ(tip(tree, c.row, c.column), c.tip)
            << c.row->data.FileName << " column " << c.column;

    // Once an audio profile is chosen, the "---" and its reason are gone.
    f->Tree1->SelectOnly(audio);
    QAction* audioProfile = nullptr;
    for (QAction* a : f->PROMenu->findChild<QMenu*>("R2")->actions())
        audioProfile = audioProfile ? audioProfile : a;
    ASSERT_NE(audioProfile, nullptr);
    f->PROMENUClick(audioProfile);
    EXPECT_NE(audio->data.ProfileName, "---");
    EXPECT_EQ(tip(tree, audio, TaskModel::ColStates), "");
}

// The list's columns at the default size, larger, as large as the screen and back: name,
// profile and state always in sight, no horizontal scroll bar, the room shared out anew at
// each size, a caption wrapped only where the list is narrow. A picture of each is kept to be looked at (under Xvfb below, as a user sees it).
TEST(TaskListLook, ColumnsShareTheListsWidthAtEverySize)
{
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    const QString name = "name with a long tail of words, 1080p, stereo, x264-rf.mp4";
    fs::copy_file(ztest::sharedClip("video.avi"), p.Dir() + name.toStdString());
    f->AddFiles({p.Dir() + name.toStdString()});
    ASSERT_EQ(f->Tasks()->TopLevelCount(), 1);
    TaskRow* row = f->Tasks()->TopLevel(0);
    TTaskTree* tree = f->Tree1;
    const QFontMetricsF m(tree->font());
    const QString profile = shown(tree, row, TaskModel::ColProfile);
    ASSERT_EQ(profile, "MP4 Video (H.264)") << "the test needs the usual first profile";
    const QByteArray chosen = qgetenv("ZANDOVAL_LAYOUT_SHOTS");
    const QString shots = chosen.isEmpty() ? QString::fromStdString(ztest::artifactsDir() + "/layout")
                                           : QString::fromLocal8Bit(chosen);
    QDir().mkpath(shots);
    // What a column shows of `text`: shortened in the middle to the room beside its margins
    // (and, for the name, beside the tree line, the check box and the picture).
    const auto showing = [&](int column, const QString& text) {
        int room = tree->columnWidth(column) - TTaskTree::kTextMargin;
        if (column == TaskModel::ColFileName)
            room -= tree->indentation() + tree->iconSize().width() +
                    tree->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 12;
        return m.elidedText(text, Qt::ElideMiddle, room);
    };

    const struct {
        const char* what;
        QSize window;
        int nameLetters;  // at least this many letters of the name in sight
        bool profileWhole;
        bool captionsOnOneLine;  // else "Estimated Size" wraps, the header two lines high
    } sizes[] = {
        {"default", TWindowLayout::kDefaultSize, 6, false, false},
        {"larger", {1000, 640}, 16, true, true},
        {"as large as the screen", {1280, 900}, 40, true, true},
        {"default again", TWindowLayout::kDefaultSize, 6, false, false},
    };
    std::vector<int> atDefault;
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.what);
        f->resize(s.window);
        QApplication::processEvents();
        ASSERT_EQ(f->size(), s.window);
        f->grab().save(QString("%1/task-list-%2x%3.png").arg(shots).arg(s.window.width()).arg(s.window.height()));
        const std::vector<int> widths = tree->ColumnWidths();
        EXPECT_EQ(std::accumulate(widths.begin(), widths.end(), 0), tree->viewport()->width())
            << "the columns fill the list, no more";
        EXPECT_FALSE(tree->horizontalScrollBar()->isVisible());

        const QString nameShown = showing(TaskModel::ColFileName, name);
        EXPECT_GE(nameShown.size() - 1, s.nameLetters) << nameShown.toStdString() << ::testing::PrintToString(widths);
        const QString profileShown = showing(TaskModel::ColProfile, profile);
        if (s.profileWhole) {
            EXPECT_EQ(profileShown.toStdString(), profile.toStdString()) << ::testing::PrintToString(widths);
        } else {
            // Enough of it to be told from the other profiles.
            EXPECT_TRUE(profileShown.startsWith("MP4") && profileShown.endsWith("264)")) << profileShown.toStdString();
        }
        const QString caption = s.captionsOnOneLine ? "Estimated Size" : "Estimated";
        EXPECT_EQ(showing(TaskModel::ColEstimatedSize, caption), caption);
        EXPECT_EQ(tree->header()->height() >= 2 * m.lineSpacing(), !s.captionsOnOneLine) << tree->header()->height();
        for (const char* state : {"Converting", "Ready", "Done"})
            EXPECT_EQ(showing(TaskModel::ColStates, state), state);
        for (const auto& [text, column] : TTaskTree::WidestTexts())
            EXPECT_EQ(showing(column, text), text);
        if (s.window == TWindowLayout::kDefaultSize && atDefault.empty()) {
            atDefault = widths;
        } else if (s.window == TWindowLayout::kDefaultSize) {
            EXPECT_EQ(widths, atDefault) << "back at the default size, the columns are as they were";
        }
    }
}

// The same on a real X server (Xvfb), with the fonts and window system of a desktop; the
// pictures are kept under "layout-x11".
TEST(TaskListLook, ColumnsShareTheListsWidthOnAnXServer)
{
    ztest::VirtualDisplay x;
    ASSERT_FALSE(x.Name().isEmpty()) << "Xvfb did not start";
    const QString shots = QString::fromStdString(ztest::artifactsDir() + "/layout-x11");
    QString out;
    EXPECT_TRUE(ztest::RunOnDisplay(x, "TaskListLook.ColumnsShareTheListsWidthAtEverySize",
                                    {"ZANDOVAL_LAYOUT_SHOTS=" + shots}, out))
        << out.toStdString();
    EXPECT_FALSE(QImage(shots + "/task-list-824x528.png").isNull());
}

TEST(TaskListLook, DetailLinesSpanTheRowAndShowWhole)
{
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    f->show();
    f->AddFiles({ztest::sharedClip("video.avi")});
    TaskRow* task = f->Tasks()->TopLevel(0);
    task->data.CropLeft = 10;
    task->data.CropRight = 150;
    task->data.CropTop = 8;
    task->data.CropBottom = 112;
    task->data.ClipEnd = 1'000'000;
    TaskRow* crop = f->ApplyEditRow(task, 2);
    TaskRow* clip = f->ApplyEditRow(task, 1);
    ASSERT_NE(crop, nullptr);
    ASSERT_NE(clip, nullptr);
    f->Tree1->SetExpanded(crop, true);
    f->Tree1->SetExpanded(clip, true);
    QApplication::processEvents();

    TTaskTree* tree = f->Tree1;
    const QFontMetrics m(tree->font());
    int lines = 0;
    for (TaskRow* edit : {crop, clip})
        for (int i = 0; i < edit->ChildCount(); ++i) {
            TaskRow* line = edit->Child(i);
            const QModelIndex index = tree->Model()->IndexOf(line);
            EXPECT_TRUE(tree->isFirstColumnSpanned(index.row(), index.parent()))
                << line->data.FileName;
            const QRect room = tree->visualRect(index);
            EXPECT_GE(room.width() - tree->iconSize().width() - 8,
                      m.horizontalAdvance(QString::fromStdString(line->data.FileName)))
                << line->data.FileName;
            ++lines;
        }
    EXPECT_EQ(lines, 5 + 3);
}

TEST(TaskListLook, ColumnWidthsAreKeptForTheNextStart)
{
    // Widths left by an earlier run.
    ztest::WindowProgram p([](const std::string& dir) {
        ztest::writeFile(dir + "Setup.ini", "[Setup]\nTaskColumns=240,70,64,120,90,75\n");
    });
    ASSERT_TRUE(p.created);
    Form1->resize(1100, 700);
    Form1->show();
    QApplication::processEvents();
    TTaskTree* tree = Form1->Tree1;
    const auto total = [tree] {
        int sum = 0;
        for (int w : tree->ColumnWidths())
            sum += w;
        return sum;
    };
    // The saved widths are the shares the columns take of the list's width (the name twice
    // the profile); a column never gets narrower than its texts need in this font.
    EXPECT_NEAR(tree->columnWidth(TaskModel::ColFileName), 2 * tree->columnWidth(TaskModel::ColProfile), 2);
    EXPECT_EQ(tree->columnWidth(TaskModel::ColDuration), TTaskTree::FittingWidth(TaskModel::ColDuration, 70, tree->font()));
    EXPECT_EQ(tree->columnWidth(TaskModel::ColSize), TTaskTree::FittingWidth(TaskModel::ColSize, 64, tree->font()));
    EXPECT_EQ(total(), tree->viewport()->width());

    // The user drags a column wider: the widths are written once the drag has come to rest.
    QSignalSpy settled(tree, &TTaskTree::columnWidthsChanged);
    const int dragged = tree->columnWidth(TaskModel::ColProfile) + 30;
    tree->header()->resizeSection(TaskModel::ColProfile, dragged - 10);
    tree->header()->resizeSection(TaskModel::ColProfile, dragged);
    ASSERT_TRUE(settled.wait(5000));
    EXPECT_EQ(settled.count(), 1);
    const std::vector<int> saved = SetupIni::TaskColumns();
    ASSERT_EQ(saved.size(), 6u);
    EXPECT_EQ(saved[TaskModel::ColProfile], dragged);
    EXPECT_EQ(saved, tree->ColumnWidths());
    EXPECT_EQ(total(), tree->viewport()->width()) << "the other columns made room";

    // Values that are not six widths are passed over.
    for (const char* text : {"1,2,3", "a,b,c,d,e,f", "100,100,100,100,100,-5", ""}) {
        ztest::writeFile(p.Dir() + "Setup.ini", std::string("[Setup]\nTaskColumns=") + text + "\n");
        EXPECT_TRUE(SetupIni::TaskColumns().empty()) << text;
    }
}
