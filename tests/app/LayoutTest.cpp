// What a new user sees of the main window's layout: whole column texts, a profile submenu that
// fits the screen, the remembered profile in its own colours.
#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "profiles/ProfileMenu.h"
#include "profiles/ProfileStore.h"
#include "profiles/ui/ProfileMenuItems.h"
#include "support/WindowProgram.h"
#include "tasks/TaskModel.h"
#include "tasks/ui/TaskTree.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QScreen>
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

TEST(Layout, ColumnTextsShowWholeAtTheirWidths)
{
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    TTaskTree* tree = Form1->Tree1;
    const std::pair<int, int> widths[] = {{TaskModel::ColFileName, 180},
                                          {TaskModel::ColDuration, 60},
                                          {TaskModel::ColSize, 60},
                                          {TaskModel::ColEstimatedSize, 86}};
    for (const auto& [column, width] : widths)
        EXPECT_EQ(tree->columnWidth(column), width) << column;
    EXPECT_EQ(tree->model()->headerData(TaskModel::ColEstimatedSize, Qt::Horizontal).toString(),
              "Estimated Size");
    for (const QFont& font : {tree->font(), tree->header()->font()}) {
        const QFontMetrics m(font);
        for (const auto& [text, width] : TTaskTree::WidestTexts())
            EXPECT_LE(m.horizontalAdvance(text) + TTaskTree::kTextMargin, width)
                << text.toStdString() << " at " << font.pixelSize() << " px";
    }
    // A font that fits is kept as it is; a larger one comes down to the same size.
    const int fits = tree->font().pixelSize();
    QFont f = tree->font();
    EXPECT_EQ(TTaskTree::FittingFont(f).pixelSize(), fits);
    f.setPixelSize(fits + 6);
    EXPECT_EQ(TTaskTree::FittingFont(f).pixelSize(), fits);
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
