// Every window's accessibility tree, as a screen reader or an AT-SPI tool walks it: each control
// a user can operate has a name, and the picture buttons are buttons that can be pressed.
#include "support/WindowProgram.h"

#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "media/FFPlayer.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QSet>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

const std::set<QAccessible::Role> kOperable = {
    QAccessible::Button,   QAccessible::CheckBox, QAccessible::RadioButton, QAccessible::ComboBox,
    QAccessible::Slider,   QAccessible::SpinBox,  QAccessible::EditableText, QAccessible::PageTab,
    QAccessible::Tree,     QAccessible::List,     QAccessible::Table,
};

// A button that shows a caption or a tooltip is announced by one of them, never by another
// control's name.
void CheckButtonName(QAccessibleInterface* a, QWidget* w, const QString& window, QStringList& misnamed)
{
    if (!w || a->role() != QAccessible::Button)
        return;
    QString caption;
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        caption = b->text().remove('&').trimmed();
    const QString tip = w->toolTip().trimmed();
    if (caption.isEmpty() && tip.isEmpty())
        return;
    const QString name = a->text(QAccessible::Name).trimmed();
    if (name != caption && name != tip)
        misnamed << window + ": " + w->objectName() + " shows \"" + caption + "\" (tip \"" + tip +
                        "\") but is announced \"" + name + "\"";
}

// Walks the tree under `a`; controls hidden on purpose (and what is under them) are skipped.
void Walk(QAccessibleInterface* a, bool alsoDisabled, const QString& window, QStringList& unnamed,
          QStringList& misnamed, int depth = 0)
{
    if (!a || depth > 40)
        return;
    auto* w = qobject_cast<QWidget*>(a->object());
    if (w && !w->isWindow() && w->isHidden())
        return;
    // A combo box's closed pop-up list is part of the combo box.
    if (w && depth > 0 && w->window()->isHidden() && w->window()->inherits("QComboBoxPrivateContainer"))
        return;
    if (kOperable.count(a->role()) && (alsoDisabled || !a->state().disabled) &&
        a->text(QAccessible::Name).trimmed().isEmpty()) {
        unnamed << window + ": " + (a->object() ? a->object()->objectName() + " " : QString()) +
                       QString::fromLatin1(a->object() ? a->object()->metaObject()->className() : "?") +
                       " role " + QString::number(a->role());
    }
    CheckButtonName(a, w, window, misnamed);
    // Rows and cells of item views are named by their own text; the view itself is checked.
    if (a->role() == QAccessible::Tree || a->role() == QAccessible::List || a->role() == QAccessible::Table)
        return;
    for (int i = 0; i < a->childCount(); ++i)
        Walk(a->child(i), alsoDisabled, window, unnamed, misnamed, depth + 1);
}

QAccessibleInterface* FindByName(QAccessibleInterface* a, const QString& name, QAccessible::Role role)
{
    if (!a)
        return nullptr;
    if (a->role() == role && a->text(QAccessible::Name) == name)
        return a;
    for (int i = 0; i < a->childCount(); ++i)
        if (QAccessibleInterface* found = FindByName(a->child(i), name, role))
            return found;
    return nullptr;
}

TEST(Accessibility, EveryControlOfEveryWindowAndMenuHasAName)
{
    ztest::WindowProgram program;
    ASSERT_TRUE(program.created);
    QStringList unnamed, misnamed;
    // Disabled controls too: they become enabled as files are added, played or converted.
    QSet<QWidget*> windows{Form1};
    for (QDialog* d : Form1->findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
        windows.insert(d);
    for (QWidget* w : QApplication::topLevelWidgets())  // dialogs and menus of no parent
        if (w->isWindow() && !w->inherits("QComboBoxPrivateContainer"))
            windows.insert(w);
    for (QWidget* w : windows)
        Walk(QAccessible::queryAccessibleInterface(w), true, w->objectName(), unnamed, misnamed);
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join("\n").toStdString();
    EXPECT_TRUE(misnamed.isEmpty()) << misnamed.join("\n").toStdString();
}

TEST(Accessibility, PictureButtonsArePressedThroughTheTree)
{
    ztest::ClipSpec shape;
    const std::string clip = ztest::sharedClip("a11y.mkv", shape);
    ztest::WindowProgram program;
    ASSERT_TRUE(program.created);
    Form1->AddFiles({clip});
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(Form1);
    QAccessibleInterface* play = FindByName(root, "Play", QAccessible::Button);
    ASSERT_NE(play, nullptr);
    EXPECT_TRUE(play->actionInterface() && play->actionInterface()->actionNames().contains(
                                               QAccessibleActionInterface::pressAction()));
    for (const char* name : {"Pause", "Stop", "Snapshot", "Open Snapshot Folder", "Mute"})
        EXPECT_NE(FindByName(root, name, QAccessible::Button), nullptr) << name;
    for (const char* name : {"Position", "Volume"})
        EXPECT_NE(FindByName(root, name, QAccessible::Slider), nullptr) << name;
    // The task list shows its rows and cells.
    QAccessibleInterface* tree = FindByName(root, "Task List", QAccessible::Tree);
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(tree->tableInterface(), nullptr);
    ASSERT_GE(tree->tableInterface()->rowCount(), 1);
    QAccessibleInterface* cell = tree->tableInterface()->cellAt(0, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(QAccessible::Name), "a11y.mkv");

    play->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_GE(Form1->FFPlayer->VideoStreamOpen(), 0);
    EXPECT_TRUE(play->state().disabled);
    QAccessibleInterface* stop = FindByName(root, "Stop", QAccessible::Button);
    ASSERT_NE(stop, nullptr);
    stop->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(Form1->FFPlayer->VideoStreamOpen(), -1);
}

}  // namespace
