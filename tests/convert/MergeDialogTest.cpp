// The merge dialog on the real main window: forming, ordering, renaming and splitting groups,
// and the task list the Merge command rebuilds from them.
#include "RunFixture.h"

#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "controls/ui/SorbButton.h"
#include "convert/ui/Form_Merge.h"
#include "profiles/ProfileStore.h"
#include "tasks/TaskModel.h"
#include "tasks/ui/TaskTree.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using rtest::RunProgram;

namespace {

void selectFiles(TForm_Merge& d, std::initializer_list<int> rows)
{
    d.ListBox1->clearSelection();
    for (int r : rows)
        d.ListBox1->item(r)->setSelected(true);
}

QStringList texts(const QListWidget* list)
{
    QStringList t;
    for (int i = 0; i < list->count(); ++i)
        t << list->item(i)->text();
    return t;
}

std::vector<std::string> topNames()
{
    std::vector<std::string> names;
    for (int i = 0; i < Form1->Tasks()->TopLevelCount(); ++i)
        names.push_back(Form1->Tasks()->TopLevel(i)->data.FileName);
    return names;
}

std::vector<std::string> childNames(const TaskRow* row)
{
    std::vector<std::string> names;
    for (int i = 0; i < row->ChildCount(); ++i)
        names.push_back(row->Child(i)->data.FileName);
    return names;
}

// Six file rows a .. f (copies of one generated clip) in a program folder of their own.
struct MergeDialog : ::testing::Test {
    RunProgram p;
    std::string path(const std::string& name) const { return p.dir + name; }
    void SetUp() override
    {
        ASSERT_TRUE(p.created);
        for (const char* name : {"a.mp4", "b.mp4", "c.mp4", "d.mp4", "e.mp4", "f.mp4"}) {
            fs::copy_file(rtest::clip("source.mp4"), path(name));
            p.addRow(path(name));
        }
    }
};

}  // namespace

// What the buttons allow, step by step through one session of the dialog.
TEST_F(MergeDialog, ButtonStatesFollowTheSelection)
{
    rtest::mergeCommand([&](TForm_Merge& d) {
        EXPECT_EQ(texts(d.ListBox1).size(), 6);
        EXPECT_FALSE(d.button_merge->isEnabled());
        EXPECT_FALSE(d.button_split->isEnabled());
        selectFiles(d, {1});
        EXPECT_FALSE(d.button_merge->isEnabled()) << "one file cannot be merged";
        selectFiles(d, {0, 1, 2});
        EXPECT_TRUE(d.button_merge->isEnabled());
        EXPECT_FALSE(d.SorbButton_1->isEnabled()) << "no group yet";

        d.button_merge->click();
        EXPECT_EQ(texts(d.ListBox2), QStringList{"Merged Item 1"});
        EXPECT_EQ(texts(d.ListBox3), (QStringList{path("a.mp4").c_str(), path("b.mp4").c_str(), path("c.mp4").c_str()}));
        EXPECT_TRUE(d.button_split->isEnabled());
        EXPECT_FALSE(d.button_merge->isEnabled());

        // Members: Up is off on the first, Down on the last; three members may lose one.
        struct Case { int member; bool up, down, out; };
        for (const Case c : {Case{0, false, true, true}, Case{1, true, true, true}, Case{2, true, false, true}}) {
            d.ListBox3->setCurrentRow(c.member);
            EXPECT_EQ(d.Button_up->isEnabled(), c.up) << c.member;
            EXPECT_EQ(d.button_down->isEnabled(), c.down) << c.member;
            EXPECT_EQ(d.SorbButton2->isEnabled(), c.out) << c.member;
            EXPECT_FALSE(d.button_split->isEnabled());
        }
        // Moving the last member up takes the selection with it.
        d.Button_upClick();
        EXPECT_EQ(texts(d.ListBox3)[1], QString::fromStdString(path("c.mp4")));
        EXPECT_EQ(d.ListBox3->currentRow(), 1);
        d.button_downClick();
        EXPECT_EQ(texts(d.ListBox3)[2], QString::fromStdString(path("c.mp4")));
        EXPECT_FALSE(d.button_down->isEnabled());

        // One out: two remain, so the arrow goes off.
        d.SorbButton2Click();
        EXPECT_EQ(d.ListBox3->count(), 2);
        EXPECT_EQ(texts(d.ListBox1).last(), QString::fromStdString(path("c.mp4")));
        EXPECT_FALSE(d.SorbButton2->isEnabled());

        // Back into the group through the other arrow.
        d.ListBox1Enter();
        selectFiles(d, {1});
        EXPECT_TRUE(d.SorbButton_1->isEnabled());
        d.SorbButton_1Click();
        EXPECT_EQ(texts(d.ListBox3).last(), QString::fromStdString(path("e.mp4")));
        EXPECT_EQ(d.ListBox1->count(), 3);
    }, false);
}

// The rows chosen in the list are the files chosen when the dialog opens, ready to be merged.
TEST_F(MergeDialog, StartsWithTheRowsChosenInTheList)
{
    Form1->Tree1->SelectOnly(Form1->Tasks()->TopLevel(1));
    for (int row : {3, 4})
        Form1->Tree1->SetSelected(Form1->Tasks()->TopLevel(row), true);
    rtest::mergeCommand([&](TForm_Merge& d) {
        QStringList chosen;
        for (const QListWidgetItem* item : d.ListBox1->selectedItems())
            chosen << item->text();
        chosen.sort();
        EXPECT_EQ(chosen, (QStringList{path("b.mp4").c_str(), path("d.mp4").c_str(), path("e.mp4").c_str()}));
        ASSERT_TRUE(d.button_merge->isEnabled());
        d.button_merge->click();
        EXPECT_EQ(texts(d.ListBox3), (QStringList{path("b.mp4").c_str(), path("d.mp4").c_str(), path("e.mp4").c_str()}));
    }, false);
}

// Default names skip those in use; a group renamed to nothing keeps its place and ID; Split of
// the middle group leaves the others as they were; OK builds the rows from what is left.
TEST_F(MergeDialog, NamesRenameAndSplitOfTheMiddleGroup)
{
    std::vector<std::string> ids;
    std::vector<std::vector<TMergeGroups::Item>> members;
    rtest::mergeCommand([&](TForm_Merge& d) {
        for (int i = 0; i < 3; ++i) {
            d.ListBox1Enter();
            selectFiles(d, {0, 1});
            d.button_merge->click();
            if (i == 1)
                d.Groups.MergedItemCounter = 1;  // names 1 and 2 are in use
        }
        ASSERT_EQ(texts(d.ListBox2), (QStringList{"Merged Item 1", "Merged Item 2", "Merged Item 3"}));
        for (const auto& g : d.Groups.Groups())
            ids.push_back(g.id);

        d.ListBox2->setCurrentRow(0);
        d.ListBox2ListBoxDblClick();
        ASSERT_TRUE(d.Edit1->isVisible());
        EXPECT_EQ(d.Edit1->text(), "Merged Item 1");
        d.Edit1->clear();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(d.Edit1, &enter);
        EXPECT_FALSE(d.Edit1->isVisible());
        // F2 opens the box again; it stays one box.
        QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
        QApplication::sendEvent(d.ListBox2, &f2);
        EXPECT_TRUE(d.Edit1->isVisible());
        EXPECT_EQ(d.Edit1->text(), "");
        QApplication::sendEvent(d.Edit1, &enter);

        d.ListBox2->setCurrentRow(1);
        d.ListBox2Enter();
        EXPECT_TRUE(d.button_split->isEnabled());
        d.button_split->click();
        EXPECT_FALSE(d.button_split->isEnabled());
        EXPECT_EQ(texts(d.ListBox2), (QStringList{"", "Merged Item 3"}));
        EXPECT_EQ(d.Groups.Groups()[0].id, ids[0]);
        EXPECT_EQ(d.Groups.Groups()[1].id, ids[2]);
        EXPECT_EQ(texts(d.ListBox1), (QStringList{path("c.mp4").c_str(), path("d.mp4").c_str()}));
        members = d.Groups.GroupMembers();
    });
    // c and d never left their rows; the two groups follow them.
    EXPECT_EQ(topNames(), (std::vector<std::string>{"c.mp4", "d.mp4", "", "Merged Item 3"}));
    const TaskRow* first = Form1->Tasks()->TopLevel(2);
    const TaskRow* third = Form1->Tasks()->TopLevel(3);
    EXPECT_EQ(std::to_string(first->data.ID), ids[0]);
    EXPECT_EQ(std::to_string(third->data.ID), ids[2]);
    EXPECT_EQ(childNames(first), (std::vector<std::string>{"a.mp4", "b.mp4"}));
    EXPECT_EQ(childNames(third), (std::vector<std::string>{"e.mp4", "f.mp4"}));
    EXPECT_TRUE(first->data.IsMerge);
    EXPECT_NE(third->data.ProfileName, "---");
    EXPECT_EQ(third->data.State, TRowState::Ready);
}

// One user's sessions: group C, A, B in that order; Cancel; OK without changes; Split and OK.
TEST_F(MergeDialog, GroupCancelKeepAndSplitAgain)
{
    rtest::mergeCommand([&](TForm_Merge& d) {
        selectFiles(d, {0, 1, 2});
        d.button_merge->click();
        d.ListBox3->setCurrentRow(2);
        d.Button_up->click();
        d.Button_up->click();
        EXPECT_FALSE(d.Button_up->isEnabled());
    });
    ASSERT_EQ(topNames(), (std::vector<std::string>{"d.mp4", "e.mp4", "f.mp4", "Merged Item 1"}));
    TaskRow* merged = Form1->Tasks()->TopLevel(3);
    EXPECT_EQ(childNames(merged), (std::vector<std::string>{"c.mp4", "a.mp4", "b.mp4"}));
    const rtest::Probed one = rtest::probe(path("a.mp4"));
    EXPECT_EQ(merged->data.Duration, 3 * one.duration);
    EXPECT_EQ(merged->data.DurationText, "00:00:03");
    EXPECT_EQ(merged->data.SourceWidth, one.width);
    EXPECT_TRUE(merged->data.HasVideo);
    EXPECT_EQ(merged->data.State, TRowState::Ready);
    EXPECT_TRUE(merged->IsChecked());
    std::vector<int32_t> memberIds;
    for (int i = 0; i < merged->ChildCount(); ++i)
        memberIds.push_back(merged->Child(i)->data.ID);

    // Settings of the merge row, and an effect.
    merged->data.Video_Bitrate = 123456;
    merged->data.EffectOn = true;
    merged->data.Brightness = 5;
    const int32_t mergeId = merged->data.ID;
    Form1->Tasks()->RemoveRow(Form1->Tasks()->TopLevel(2));  // f is made again after the group
    p.addRow(path("f.mp4"));
    const std::vector<std::string> before = topNames();

    // Cancel changes nothing, whatever was done in the dialog.
    rtest::mergeCommand([&](TForm_Merge& d) {
        d.ListBox2->setCurrentRow(0);
        d.button_split->click();
    }, false);
    EXPECT_EQ(topNames(), before);
    EXPECT_EQ(Form1->Tasks()->TopLevel(2)->data.ID, mergeId);

    // OK without changes: the group goes to the end with its settings, new member IDs.
    rtest::mergeCommand([](TForm_Merge&) {});
    ASSERT_EQ(topNames(), (std::vector<std::string>{"d.mp4", "e.mp4", "f.mp4", "Merged Item 1"}));
    merged = Form1->Tasks()->TopLevel(3);
    EXPECT_EQ(merged->data.ID, mergeId);
    EXPECT_EQ(merged->data.Video_Bitrate, 123456);
    EXPECT_EQ(merged->data.State, TRowState::Ready);
    EXPECT_EQ(childNames(merged), (std::vector<std::string>{"c.mp4", "a.mp4", "b.mp4", "Effect"}));
    ASSERT_EQ(merged->Child(3)->ChildCount(), 1);
    EXPECT_EQ(merged->Child(3)->Child(0)->data.FileName, "Brightness = 5");
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(merged->Child(i)->data.ID, memberIds.back()) << i;
    std::vector<int32_t> lastIds;
    for (int i = 0; i < 3; ++i)
        lastIds.push_back(merged->Child(i)->data.ID);

    // Split and OK: the members come back as plain rows at the end with the IDs they had.
    rtest::mergeCommand([&](TForm_Merge& d) {
        d.ListBox2->setCurrentRow(0);
        d.button_split->click();
    });
    ASSERT_EQ(topNames(), (std::vector<std::string>{"d.mp4", "e.mp4", "f.mp4", "c.mp4", "a.mp4", "b.mp4"}));
    for (int i = 0; i < 3; ++i) {
        const TaskRow* row = Form1->Tasks()->TopLevel(3 + i);
        EXPECT_EQ(row->data.ID, lastIds[static_cast<size_t>(i)]);
        EXPECT_NE(row->data.ProfileName, "---");
        EXPECT_EQ(row->data.State, TRowState::Ready);
        EXPECT_TRUE(row->IsChecked());
    }
}
