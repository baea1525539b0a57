/*
 * Shows a merge-groups model, Groups, in three lists: the files still free, the merge groups, and
 * the files of the chosen group in joining order. Each click, focus change or command goes to
 * Groups first; when the model reports a change, Refresh rebuilds every list from it and
 * applyButtons enables the commands that Groups.State() allows. While Refresh fills the lists it
 * sets refreshing_, so the selection signals that filling sends are not fed back into the model. A
 * group is renamed in a frameless line edit placed over its row, and the new name goes to Groups
 * when the edit ends.
 */
#include "convert/ui/Form_Merge.h"

#include "controls/ui/ButtonArt.h"
#include "controls/ui/DialogButton.h"
#include "controls/ui/FitText.h"
#include "controls/ui/SorbButton.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

namespace {

QListWidget* makeList(QWidget* parent, const char* name, const QString& accessible, QRect geometry,
                      QAbstractItemView::SelectionMode mode)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setAccessibleName(accessible);
    list->setGeometry(geometry);
    list->setSelectionMode(mode);
    list->setIconSize(QSize(16, 16));
    return list;
}

TSorbButton* makeArrow(QWidget* parent, const char* name, const char* art, const QString& accessible,
                       QPoint at)
{
    auto* b = new TSorbButton(parent);
    b->setObjectName(name);
    b->setPicture(ButtonArt::Strip(art));
    b->move(at);
    b->setAccessibleName(accessible);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Clears the list and adds one row per item, in order, all with the same icon, so row i always
// stands for item i of the model.
void fillList(QListWidget* list, const std::vector<TMergeGroups::Item>& items, const QIcon& icon)
{
    list->clear();
    for (const TMergeGroups::Item& item : items)
        new QListWidgetItem(icon, QString::fromStdString(item.text), list);
}

}  // namespace

TForm_Merge::TForm_Merge(QWidget* parent) : QDialog(parent)
{
    setObjectName("Form_Merge");
    setWindowTitle("Merge");
    setFixedSize(688, 436);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* l1 = new QLabel("Files:", this);
    l1->setGeometry(10, 8, 200, 18);
    auto* l2 = new QLabel("Merge groups:", this);
    l2->setGeometry(360, 8, 200, 18);
    auto* l3 = new QLabel("Files of the group, in the order they are joined:", this);
    l3->setGeometry(360, 196, 318, 18);

    ListBox1 = makeList(this, "ListBox1", "Files", QRect(10, 28, 300, 340),
                        QAbstractItemView::ExtendedSelection);
    ListBox2 = makeList(this, "ListBox2", "Merge groups", QRect(360, 28, 318, 130),
                        QAbstractItemView::SingleSelection);
    ListBox3 = makeList(this, "ListBox3", "Files of the group", QRect(360, 214, 318, 154),
                        QAbstractItemView::SingleSelection);
    // The rename box belongs to the dialog, not to the list, so startRename maps the row's place
    // into dialog coordinates.
    Edit1 = new QLineEdit(ListBox2->parentWidget());
    Edit1->setObjectName("Edit1");
    Edit1->setAccessibleName("Group name");
    Edit1->setFrame(false);
    Edit1->hide();

    SorbButton_1 = makeArrow(this, "SorbButton_1", "arrow_right", "Move into the group", QPoint(318, 150));
    SorbButton2 = makeArrow(this, "SorbButton2", "arrow_left", "Move out of the group", QPoint(318, 200));
    button_merge = MakeDialogButton(this, "button_merge", "Merge", QRect(360, 164, 90, 26));
    button_split = MakeDialogButton(this, "button_split", "Split", QRect(456, 164, 90, 26));
    Button_up = MakeDialogButton(this, "Button_up", "Move Up", QRect(360, 374, 90, 26));
    button_down = MakeDialogButton(this, "button_down", "Move Down", QRect(456, 374, 90, 26));
    // Buttons side by side grow to their captions in the desktop's font, pushing the next along.
    for (auto [left, right] : {std::pair{button_merge, button_split}, std::pair{Button_up, button_down}}) {
        FitText::WidenToFit(left);
        FitText::WidenToFit(right);
        // The right button moves only rightwards: to at least 6 pixels past the widened left one,
        // and never left of its designed place.
        right->move(std::max(right->x(), left->x() + left->width() + 6), right->y());
    }
    Button_OK = MakeDialogButton(this, "Button_OK", "OK", QRect(508, 404, 80, 26));
    Button_OK->setDefault(true);  // Enter, wherever the focus is
    button_cancel = MakeDialogButton(this, "button_cancel", "Cancel", QRect(598, 404, 80, 26));

    connect(button_merge, &QPushButton::clicked, this, [this] { button_mergeClick(); });
    connect(button_split, &QPushButton::clicked, this, [this] { button_splitClick(); });
    connect(SorbButton_1, &TSorbButton::clicked, this, [this] { SorbButton_1Click(); });
    connect(SorbButton2, &TSorbButton::clicked, this, [this] { SorbButton2Click(); });
    connect(Button_up, &QPushButton::clicked, this, [this] { Button_upClick(); });
    connect(button_down, &QPushButton::clicked, this, [this] { button_downClick(); });
    connect(Button_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(button_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The file list allows many rows at once, so it follows every selection change rather than the
    // current row alone.
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, [this] {
        if (!refreshing_)
            ListBox1ListBoxClick();
    });
    // A row of -1 comes when the list is cleared or emptied; it chooses nothing in the model.
    connect(ListBox2, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!refreshing_ && row >= 0)
            ListBox2ListBoxClick();
    });
    connect(ListBox2, &QListWidget::itemDoubleClicked, this, [this] { ListBox2ListBoxDblClick(); });
    connect(ListBox3, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!refreshing_ && row >= 0)
            ListBox3ListBoxClick();
    });
    // Focus entering a list tells the model which list is in use; the rename box's focus loss and
    // keys end a rename.
    for (QWidget* w : {static_cast<QWidget*>(ListBox1), static_cast<QWidget*>(ListBox2),
                       static_cast<QWidget*>(ListBox3), static_cast<QWidget*>(Edit1)})
        w->installEventFilter(this);
    // FormCreate: the rename box hidden, the name counter at 1 (members' defaults).
}

void TForm_Merge::SetIcons(const QIcon& file, const QIcon& group)
{
    fileIcon_ = file;
    groupIcon_ = group;
}

// ---- Showing the state ----

void TForm_Merge::Refresh()
{
    refreshing_ = true;
    fillList(ListBox1, Groups.Available(), fileIcon_);
    // Row i takes selection flag i from the model, so the flags must be at least as many as the
    // free files.
    for (int i = 0; i < ListBox1->count(); ++i)
        ListBox1->item(i)->setSelected(Groups.AvailableSelection()[static_cast<size_t>(i)]);
    // NoUpdate moves the current row without touching the selection restored just above.
    if (Groups.AvailableCurrent() >= 0)
        ListBox1->setCurrentRow(Groups.AvailableCurrent(), QItemSelectionModel::NoUpdate);
    std::vector<TMergeGroups::Item> names = Groups.Groups();
    fillList(ListBox2, names, groupIcon_);
    ListBox2->setCurrentRow(Groups.GroupCurrent());
    // A current row of -1 leaves no current item, and clearing the selection as well keeps an old
    // highlight from staying.
    if (Groups.GroupCurrent() < 0)
        ListBox2->clearSelection();
    fillList(ListBox3, Groups.Shown(), fileIcon_);
    ListBox3->setCurrentRow(Groups.MemberCurrent());
    if (Groups.MemberCurrent() < 0)
        ListBox3->clearSelection();
    refreshing_ = false;
    applyButtons();
}

void TForm_Merge::applyButtons()
{
    // Only enables or disables commands; it never refills a list.
    const TMergeGroups::Buttons& b = Groups.State();
    button_merge->setEnabled(b.merge);
    button_split->setEnabled(b.split);
    SorbButton_1->setEnabled(b.moveIn);
    SorbButton2->setEnabled(b.moveOut);
    Button_up->setEnabled(b.up);
    button_down->setEnabled(b.down);
}

// ---- Events ----

void TForm_Merge::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs on each showing, so every opening starts from the model's state with no rename open.
    FormActivate();
}

void TForm_Merge::FormActivate()
{
    Edit1->hide();
    Groups.DialogShown();
    Refresh();
}

bool TForm_Merge::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == ListBox1)
            ListBox1Enter();
        else if (watched == ListBox2)
            ListBox2Enter();
        else if (watched == ListBox3)
            ListBox3Enter();
    } else if (event->type() == QEvent::FocusOut && watched == Edit1) {
        Edit1Exit();
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter and F2 on a group start a rename. The key is consumed, so Enter does not also
        // press the default OK button and close the dialog.
        if (watched == ListBox2 && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2) &&
            ListBox2->currentRow() >= 0 && !Edit1->isVisible()) {
            startRename();
            return true;
        }
        // These keys end the rename and are consumed, so Enter does not press OK. Up and Down end
        // the edit instead of leaving it open.
        if (watched == Edit1 && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Up ||
                                 key == Qt::Key_Down)) {
            ListBox2->setFocus();
            Edit1Exit();  // also when the focus could not move (a window without focus)
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Copies each row's selection and the current row into the model. Only the buttons are updated
// here, so the selection the user is still making is not rebuilt under them.
void TForm_Merge::ListBox1ListBoxClick()
{
    for (int i = 0; i < ListBox1->count(); ++i)
        Groups.SetAvailableSelected(i, ListBox1->item(i)->isSelected());
    Groups.SetAvailableCurrent(ListBox1->currentRow());
    Groups.ClickAvailable();
    applyButtons();
}

void TForm_Merge::ListBox2ListBoxClick()
{
    Groups.SelectGroup(ListBox2->currentRow());
    Refresh();
}

void TForm_Merge::ListBox3ListBoxClick()
{
    Groups.SelectMember(ListBox3->currentRow());
    Refresh();
}

// The current row is stored before EnterAvailable, so the model sees where the focus landed.
void TForm_Merge::ListBox1Enter()
{
    Groups.SetAvailableCurrent(ListBox1->currentRow());
    Groups.EnterAvailable();
    Refresh();
}

void TForm_Merge::ListBox2Enter()
{
    Groups.EnterGroups();
    Refresh();
}

void TForm_Merge::ListBox3Enter()
{
    Groups.EnterMembers();
    Refresh();
}

// ---- Commands ----

void TForm_Merge::button_mergeClick()
{
    // Merge writes the next task number through a reference. Without NextTaskID, a local zero is
    // passed and whatever Merge writes to it is dropped.
    int32_t local = 0;
    if (!Groups.Merge(NextTaskID ? *NextTaskID : local))
        return;
    Refresh();
    // When the focus really moves, the event filter runs ListBox2Enter, which refreshes once more
    // with the groups list active.
    ListBox2->setFocus();
}

void TForm_Merge::button_splitClick()
{
    // Each command refreshes only when the model reports that it changed something.
    if (Groups.Split())
        Refresh();
}

void TForm_Merge::SorbButton_1Click()
{
    if (Groups.MoveIn())
        Refresh();
}

void TForm_Merge::SorbButton2Click()
{
    if (Groups.MoveOut())
        Refresh();
}

void TForm_Merge::Button_upClick()
{
    if (Groups.MoveUp())
        Refresh();
}

void TForm_Merge::button_downClick()
{
    if (Groups.MoveDown())
        Refresh();
}

// ---- Rename ----

void TForm_Merge::ListBox2ListBoxDblClick()
{
    if (ListBox2->currentRow() >= 0 && !Edit1->isVisible())
        startRename();
}

void TForm_Merge::startRename()
{
    QListWidgetItem* item = ListBox2->currentItem();
    if (!item)
        return;
    // The row's rectangle is in viewport coordinates. For example, with the viewport at (362, 30)
    // and a row 18 high at top 18, the box lands at (364, 51) and is 16 high.
    const QRect r = ListBox2->visualItemRect(item);
    const QPoint viewport = ListBox2->viewport()->mapTo(this, QPoint(0, 0));
    Edit1->setGeometry(viewport.x() + r.left() + 2, viewport.y() + r.top() + 3,
                       ListBox2->viewport()->width() - 3, std::max(8, r.height() - 2));
    Edit1->setText(item->text());
    Edit1->show();
    Edit1->raise();
    Edit1->setFocus();
    Edit1->selectAll();
}

void TForm_Merge::Edit1Exit()
{
    // Hiding the box makes it lose focus, and that loss calls this method again. Ending a rename
    // with a key also calls it after the focus move, so this check makes the later call do
    // nothing.
    if (!Edit1->isVisible())
        return;
    // The box is hidden before the rename, so the nested focus-loss call returns at the check
    // above.
    Edit1->hide();
    const int row = ListBox2->currentRow();
    Groups.Rename(row, Edit1->text().toStdString());
    // The row's text is set directly rather than through Refresh; a row of -1 has no item, so no
    // text is set.
    if (QListWidgetItem* item = ListBox2->item(row))
        item->setText(Edit1->text());
}
