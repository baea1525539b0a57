// What a new user sees of the main window's layout: whole column texts, a profile submenu that
// fits the screen, the remembered profile in its own colours.
#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "profiles/ProfileMenu.h"
#include "profiles/ProfileStore.h"
#include "profiles/ui/ProfileMenuItems.h"
#include "support/LayoutCheck.h"
#include "support/WindowProgram.h"
#include "tasks/TaskModel.h"
#include "tasks/ui/TaskTree.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QHeaderView>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QWidgetAction>

#include <gtest/gtest.h>

namespace {

QMenu* submenu(TForm1* f, int category)
{
    return f->PROMenu->findChild<QMenu*>(QString::fromStdString(ProfileMenu::TopItemName(category)),
                                         Qt::FindDirectChildrenOnly);
}

TProfileMenuItem* itemWidget(QAction* a)
{
    auto* wa = qobject_cast<QWidgetAction*>(a);
    return wa ? qobject_cast<TProfileMenuItem*>(wa->defaultWidget()) : nullptr;
}

}  // namespace

TEST(Layout, ColumnTextsShowWholeInTheDesktopsFont)
{
    // A desktop with a large font, wider than the list was laid out for.
    const QFont before = QApplication::font();
    QFont large = before;
    large.setPixelSize(17);
    QApplication::setFont(large);
    struct Restore {
        QFont font;
        ~Restore() { QApplication::setFont(font); }
    } restore{before};
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    TTaskTree* tree = Form1->Tree1;
    // Never a smaller font than the desktop's: the columns widen to their texts instead.
    for (const QFont& font : {tree->font(), tree->header()->font()}) {
        EXPECT_EQ(QFontInfo(font).pixelSize(), QFontInfo(QApplication::font()).pixelSize());
        EXPECT_EQ(font.family(), QApplication::font().family());
    }
    // (The name, the profile and the state share what the list's width leaves.)
    const std::pair<int, int> widths[] = {{TaskModel::ColDuration, 60},
                                          {TaskModel::ColSize, 60},
                                          {TaskModel::ColEstimatedSize, 86}};
    for (const auto& [column, width] : widths)
        EXPECT_GE(tree->columnWidth(column), width) << column;
    EXPECT_EQ(tree->model()->headerData(TaskModel::ColEstimatedSize, Qt::Horizontal).toString(),
              "Estimated Size");
    const QFontMetrics m(tree->font());
    for (const auto& [text, column] : TTaskTree::WidestTexts()) {
        EXPECT_LE(m.horizontalAdvance(text) + TTaskTree::kTextMargin, tree->columnWidth(column))
            << text.toStdString();
    }
    // A larger desktop font widens the columns; a column is never narrowed below its width.
    QFont big = tree->font();
    big.setPixelSize(QFontInfo(big).pixelSize() + 8);
    const int wider = TTaskTree::FittingWidth(TaskModel::ColEstimatedSize, 86, big);
    EXPECT_GT(wider, tree->columnWidth(TaskModel::ColEstimatedSize));
    EXPECT_GE(QFontMetrics(big).horizontalAdvance("Estimated Size") + TTaskTree::kTextMargin, 86);
    EXPECT_LE(QFontMetrics(big).horizontalAdvance("Estimated Size") + TTaskTree::kTextMargin, wider);
    EXPECT_EQ(TTaskTree::FittingWidth(TaskModel::ColFileName, 180, tree->font()), 180);
}

TEST(Layout, ATallProfileSubmenuScrollsInOneColumnOnTheScreen)
{
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    f->show();
    QMenu* common = submenu(f, 1);
    ASSERT_NE(common, nullptr);
    const QRect screen = f->screen()->availableGeometry();
    int height = 0;
    for (QAction* a : common->actions())
        height += itemWidget(a)->sizeHint().height();
    ASSERT_GT(height, screen.height()) << "the test needs a submenu taller than the screen";

    f->PROMenu->popup(QPoint(100, 100));
    f->PROMenu->setActiveAction(f->PROMenu->actions().at(1));
    ASSERT_TRUE(common->isVisible());
    EXPECT_TRUE(screen.contains(common->geometry())) << common->geometry().height();
    EXPECT_LE(common->width(), ProfileMenu::kProfileItemWidth + 40);
    const int left = common->actionGeometry(common->actions().first()).left();
    for (QAction* a : common->actions())
        EXPECT_EQ(common->actionGeometry(a).left(), left) << a->text().toStdString();
    f->PROMenu->close();
}

TEST(Layout, TheRememberedProfileIsDrawnBlueWithWhiteTextNotAsTheActiveItem)
{
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    f->show();
    f->AddFiles({ztest::sharedClip("video.avi")});
    QMenu* common = submenu(f, 1);
    QAction* chosen = common->actions().at(2);
    f->PROMENUClick(chosen);

    // Pressing the profile bar opens the remembered submenu by itself.
    f->profile_barMouseDown(Qt::LeftButton);
    ASSERT_TRUE(common->isVisible());
    EXPECT_EQ(common->activeAction(), nullptr);
    TProfileMenuItem* item = itemWidget(chosen);
    ASSERT_TRUE(item->Remembered());
    const QImage picture = item->grab().toImage();
    // The bottom margin of the item, right of the icon strip: the item's own ground.
    EXPECT_EQ(QColor(picture.pixel(picture.width() / 2, picture.height() - 4)),
              QColor(40, 118, 212));
    // Its neighbour is drawn plain.
    const QImage other = itemWidget(common->actions().at(3))->grab().toImage();
    EXPECT_EQ(QColor(other.pixel(other.width() / 2, other.height() - 4)), QColor(248, 248, 248));
    f->PROMenu->close();
}

// The window may be made larger than its default (which is also its smallest size): the list
// and the player take the room, the controls below and beside them keep to their edges.
TEST(Layout, AnEnlargedWindowGivesTheRoomToTheListAndThePlayer)
{
    ztest::WindowProgram p;
    for (const QString& w : p.warnings)
        ADD_FAILURE() << w.toStdString();
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    EXPECT_EQ(f->size(), QSize(824, 528));
    EXPECT_EQ(f->minimumSize(), QSize(824, 528));
    EXPECT_GT(f->maximumWidth(), 824);

    const QRect list0 = f->Tree1->geometry();
    const QRect picture0 = f->Panel1->geometry();
    const QWidget* client = f->centralWidget();
    auto fromRight = [client](const QWidget* w) { return client->width() - w->geometry().right(); };
    auto fromBottom = [client](const QWidget* w) { return client->height() - w->geometry().bottom(); };
    const int run0 = fromRight(f->SorbButton_RUN), runBottom0 = fromBottom(f->SorbButton_RUN);
    const int open0 = fromRight(f->bsSkinButton1), crop0 = fromRight(f->Button_Crop);
    const int output0 = fromBottom(f->video_name1), bar0 = fromBottom(f->profile_bar);
    const int listToButtons0 = f->SorbButton_ADD1->y() - f->Tree1->geometry().bottom();
    const int pictureToPlay0 = f->SorbButton_play->y() - f->Panel1->geometry().bottom();

    const QSize sizes[] = {{1280, 960}, {1000, 528}, {824, 800}, {824, 528}};
    for (const QSize& size : sizes) {
        f->resize(size);
        QApplication::processEvents();
        const std::string at = std::to_string(size.width()) + "x" + std::to_string(size.height());
        ASSERT_EQ(f->size(), size) << at;
        const int dx = size.width() - 824, dy = size.height() - 528;
        // The list and the picture share the extra width; both take the extra height.
        EXPECT_EQ(f->Tree1->width() - list0.width() + f->Panel1->width() - picture0.width(), dx) << at;
        EXPECT_EQ(f->Tree1->height() - list0.height(), dy) << at;
        EXPECT_EQ(f->Panel1->height() - picture0.height(), dy) << at;
        EXPECT_GE(f->Tree1->width() - list0.width(), f->Panel1->width() - picture0.width()) << at;
        EXPECT_EQ(f->Tree1->x(), f->Panel1->geometry().right() + (list0.x() - picture0.right())) << at;
        // What stands by an edge stays by it.
        EXPECT_EQ(fromRight(f->SorbButton_RUN), run0) << at;
        EXPECT_EQ(fromBottom(f->SorbButton_RUN), runBottom0) << at;
        EXPECT_EQ(fromRight(f->bsSkinButton1), open0) << at;
        EXPECT_EQ(fromRight(f->Button_Crop), crop0) << at;
        EXPECT_EQ(fromBottom(f->video_name1), output0) << at;
        EXPECT_EQ(fromBottom(f->profile_bar), bar0) << at;
        EXPECT_EQ(f->SorbButton_ADD1->y() - f->Tree1->geometry().bottom(), listToButtons0) << at;
        EXPECT_EQ(f->SorbButton_play->y() - f->Panel1->geometry().bottom(), pictureToPlay0) << at;
        const QWidget* play = f->SorbButton_play;
        EXPECT_TRUE(f->PlayerRect().contains(
            play->geometry().translated(play->parentWidget()->mapTo(f->centralWidget(), QPoint()))))
            << at;
        for (const std::string& fault : ztest::LayoutFaults(f))
            ADD_FAILURE() << at << ": " << fault;
    }
    // Smaller than the default is not taken.
    f->resize(700, 400);
    QApplication::processEvents();
    EXPECT_EQ(f->size(), QSize(824, 528));
    EXPECT_EQ(f->Tree1->geometry(), list0);
    EXPECT_EQ(f->Panel1->geometry(), picture0);
}
