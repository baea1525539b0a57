// The main window's keyboard: the usual keys of a desktop program for its commands. Each key
// runs the command's menu item, so it does what the item does and only while it is enabled.
#include "app/ui/MainWindow.h"

#include "controls/ui/SorbButton.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>

namespace {

// A box the user types into: Space is a character there, not the player's key.
bool typingInto(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

// A control that Space works itself: a button presses, a drop-down list opens.
bool takesSpace(const QWidget* w)
{
    return typingInto(w) || qobject_cast<const QAbstractButton*>(w) || qobject_cast<const TSorbButton*>(w) ||
           qobject_cast<const QComboBox*>(w);
}

}  // namespace

void TForm1::createShortcuts()
{
    N1231->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    N34531->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    Remove2->setShortcut(QKeySequence(Qt::Key_Delete));
    SelectAll1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    ProfileSettings1->setShortcut(QKeySequence(Qt::Key_F2));
    StartConversion1->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    Help2->setShortcut(QKeySequence(Qt::Key_F1));
    // The list's own Ctrl+A and Delete would act on the list alone, around the commands.
    for (QAction* a : {N1231, N34531, Remove2, SelectAll1, ProfileSettings1, StartConversion1, Help2})
        a->setShortcutContext(Qt::WindowShortcut);

    // Space plays a stopped or paused preview and pauses a playing one.
    auto* space = new QShortcut(QKeySequence(Qt::Key_Space), this);
    space->setObjectName("PlayPauseKey");
    space->setContext(Qt::WindowShortcut);
    // Where the focus is on a control that Space works itself, the key is that control's.
    connect(qApp, &QApplication::focusChanged, space,
            [space](QWidget*, QWidget* now) { space->setEnabled(!takesSpace(now)); });
    connect(space, &QShortcut::activated, this, [this] {
        if (typingInto(QApplication::focusWidget()))
            return;
        if (SorbButton_pause->isEnabled())
            SorbButton_pauseClick();
        else if (SorbButton_play->isEnabled())
            SorbButton_playClick();
    });
}
