// Every command of the main menu, the list's context menu, the tray menu and the output folder
// row, triggered as a user triggers it, on the real main window.
#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "controls/ui/SorbButton.h"
#include "media/FFPlayer.h"
#include "platform/ui/DesktopOpen.h"
#include "settings/SetupIni.h"
#include "settings/ui/Form_Preferences.h"
#include "support/OpenedUrls.h"
#include "support/SkinnedApplication.h"
#include "support/WindowProgram.h"
#include "tasks/TaskModel.h"
#include "tasks/ui/TaskTree.h"

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// What a command did, as a user would see it: the dialogs it showed (each closed again at
// once), a message box, the profile menu, an address opened, rows removed, selected or checked,
// the after-done choice.
struct Observer {
    ztest::WindowProgram& program;
    ztest::OpenedUrls opened;
    std::vector<QUrl>& urls = opened.urls;

    explicit Observer(ztest::WindowProgram& p) : program(p) {}

    static int checkedRows()
    {
        int n = 0;
        for (int i = 0; i < Form1->Tasks()->TopLevelCount(); ++i)
            n += Form1->Tasks()->TopLevel(i)->IsChecked() ? 1 : 0;
        return n;
    }

    QString run(const std::function<void()>& trigger)
    {
        TForm1* f = Form1;
        const int rows = f->Tasks()->TopLevelCount();
        const int selected = static_cast<int>(f->Tree1->SelectedRows().size());
        const int checked = checkedRows();
        const int afterDone = Form_Preferences->AfterDoneIndex();
        program.warnings.clear();
        urls.clear();

        QStringList seen;
        QTimer closer;
        closer.setInterval(5);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w)
                return;
            const QString name = w->objectName().isEmpty()
                                     ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName();
            if (seen.isEmpty() || seen.back() != "modal:" + name)
                seen << "modal:" + name;
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
        });
        closer.start();
        trigger();
        QTest::qWait(20);
        closer.stop();

        if (!program.warnings.empty())
            seen << "warning";
        if (f->PROMenu->isVisible()) {
            seen << "menu";
            f->PROMenu->close();
        }
        for (const QUrl& u : urls)
            seen << "url:" + u.toString();
        if (f->Tasks()->TopLevelCount() != rows)
            seen << QString("rows:%1").arg(f->Tasks()->TopLevelCount());
        if (static_cast<int>(f->Tree1->SelectedRows().size()) != selected)
            seen << QString("selected:%1").arg(f->Tree1->SelectedRows().size());
        if (checkedRows() != checked)
            seen << QString("checked:%1").arg(checkedRows());
        if (Form_Preferences->AfterDoneIndex() != afterDone)
            seen << QString("afterdone:%1").arg(Form_Preferences->AfterDoneIndex());
        return seen.join(' ');
    }
};

// Two file rows, the first selected, the second unchecked.
void freshList(const std::string& clip)
{
    TForm1* f = Form1;
    f->Clear1Click();
    f->AddFiles({clip, clip});
    f->Tree1->SelectOnly(f->Tasks()->TopLevel(0));
    f->Tasks()->SetCheckState(f->Tasks()->TopLevel(1), CheckState::Unchecked);
    f->CurrentPreviewFile = clip;
    QApplication::processEvents();
}

}  // namespace

TEST(MenuCommands, EveryItemDoesWhatItsRowSaysAndDisabledButtonsStopTheirItems)
{
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    f->show();
    const std::string clip = ztest::sharedClip("video.avi");
    const QString help = QUrl::fromLocalFile(QString::fromStdString(p.Dir() + "Help.html")).toString();
    Observer observe(p);

    // "=": does exactly what a click on its enabled button does.
    struct Row {
        QAction* item;
        QWidget* button;  // the button whose state the item follows; null: none
        QString enabled;  // what it does with the button enabled (or without a button)
        bool always;      // runs also with the button disabled
    };
    const Row rows[] = {
        {f->N1231, nullptr, "modal:OpenDialog1", false},
        {f->N34531, nullptr, "modal:QFileDialog", false},
        {f->Information1, nullptr, "modal:Form_info", false},
        {f->N5671, nullptr, "modal:Form_Preferences", false},
        {f->Remove2, f->SorbButton_remove, "rows:1 checked:0", false},
        {f->Clear1, nullptr, "rows:0 selected:0 checked:0", false},
        {f->SelectAll1, nullptr, "selected:2", false},
        {f->ProfileSettings1, f->Button_set, "modal:Form_seting", false},
        {f->CheckAll1, nullptr, "checked:2", false},
        {f->UncheckAll1, nullptr, "checked:0", false},
        {f->casdf1, nullptr, "menu", false},
        {f->Merge1, f->button_merge, "=", false},
        {f->Clip1, f->button_clip, "=", false},
        {f->Crop1, f->Button_Crop, "=", true},
        {f->Effects1, f->button_effect, "=", false},
        {f->StartConversion1, f->SorbButton_RUN, "=", false},
        {f->Exit3, nullptr, "afterdone:1", false},
        {f->OpenDestinationFolder1, nullptr, "afterdone:2", false},
        {f->ExitandOpenDestinaltionFolder1, nullptr, "afterdone:3", false},
        {f->RestartComputer1, nullptr, "afterdone:4", false},
        {f->ShutDown1, nullptr, "afterdone:5", false},
        {f->NoActions1, nullptr, "afterdone:0", false},
        {f->HomePage1, nullptr, "url:https://www.zandoval.com/", false},
        {f->ProductPage1, nullptr, "url:https://www.zandoval.com/converter/", false},
        {f->Help2, nullptr, "url:" + help, false},
        {f->Email1, nullptr, "url:mailto:support@zandoval.com", false},
        {f->About1, nullptr, "modal:Form_About", false},
        // The list's context menu.
        {f->ChangeProfile1, nullptr, "menu", false},
        {f->Effect1, f->button_effect, "=", false},
        {f->AddClip1, f->button_clip, "=", false},
        {f->AddCrop1, f->Button_Crop, "=", true},
        {f->Remove1, nullptr, "rows:1 checked:0", false},
        {f->Clear2, nullptr, "rows:0 selected:0 checked:0", false},
        {f->CheckAll2, nullptr, "checked:2", false},
        {f->UncheckAll2, nullptr, "checked:0", false},
        {f->INFO1, nullptr, "modal:Form_info", false},
    };
    for (const Row& r : rows) {
        const std::string name = r.item->objectName().toStdString();
        for (const bool buttonOn : {true, false}) {
            if (!r.button && !buttonOn)
                continue;
            freshList(clip);
            // The menu item itself may be enabled while its button is not.
            r.item->setEnabled(true);
            if (r.button)
                r.button->setEnabled(buttonOn);
            QString expected = r.enabled;
            if (expected == "=") {
                r.button->setEnabled(true);
                expected = observe.run([&] { QTest::mouseClick(r.button, Qt::LeftButton); });
                freshList(clip);
                r.item->setEnabled(true);
                r.button->setEnabled(buttonOn);
            }
            const QString did = observe.run([&] { r.item->trigger(); });
            if (buttonOn || r.always) {
                EXPECT_EQ(did, expected) << name << " button " << buttonOn;
            } else {
                EXPECT_EQ(did, "") << name << " ran with its button disabled";
            }
        }
    }
    // The after-done items are radio items, and "No Action" is checked again.
    EXPECT_TRUE(f->NoActions1->isChecked());
    EXPECT_FALSE(f->ShutDown1->isChecked());
}

TEST(MenuCommands, OutputFolderRowOpensOnlyAnExistingFolder)
{
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    const QString chosen = QString::fromStdString(p.Dir() + "chosen");
    ASSERT_TRUE(QDir().mkpath(chosen));
    const QString before = f->video_name1->text();

    // The folder shown is the one Setup.ini gives at the next start.
    ASSERT_TRUE(SetupIni::SetOutputDir(chosen.toStdString()));
    f->video_name1->setText(chosen);
    EXPECT_NE(f->video_name1->text(), before);

    // "Open" opens an existing folder and warns about a missing one.
    Observer observe(p);
    f->bsSkinButton1->click();
    ASSERT_EQ(observe.urls.size(), 1u);
    EXPECT_EQ(QDir(observe.urls[0].toLocalFile()).absolutePath(), QDir(chosen).absolutePath());
    QDir(chosen).removeRecursively();
    f->bsSkinButton1->click();
    EXPECT_EQ(observe.urls.size(), 1u);
    ASSERT_EQ(p.warnings.size(), 1u);
    EXPECT_TRUE(p.warnings[0].contains("chosen"));
}

TEST(MenuCommands, TrayOpensTheWindowAndExitsAtOnceWithoutARun)
{
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    f->show();
    EXPECT_FALSE(f->TrayIcon1->isVisible());
    EXPECT_FALSE(f->Pause1->isEnabled());
    f->MinimizeToTray();
    f->OpenWindow1->trigger();
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(f->isMinimized());
    EXPECT_FALSE(f->InTray());
    EXPECT_FALSE(f->TrayIcon1->isVisible());

    // "Exit" with no run: the program closes without a question.
    f->Exit2->trigger();
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(p.warnings.empty());
}

// Shows the main window as the one that takes the keyboard.
bool takesKeys(TForm1* f)
{
    f->show();
    f->activateWindow();
    return QTest::qWaitForWindowActive(f);
}

// The keys of a desktop program, pressed on the task list of the real window: each does what
// its menu item does, and nothing while that item is disabled.
TEST(MenuCommands, KeysRunTheirCommands)
{
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    ASSERT_TRUE(takesKeys(f));
    const std::string clip = ztest::sharedClip("video.avi");
    const QString help = QUrl::fromLocalFile(QString::fromStdString(p.Dir() + "Help.html")).toString();
    Observer observe(p);

    struct Key {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString does;  // "=": what a click on the Start button does
    };
    const Key keys[] = {
        {"Delete", Qt::Key_Delete, Qt::NoModifier, "rows:1 checked:0"},
        {"Ctrl+O", Qt::Key_O, Qt::ControlModifier, "modal:OpenDialog1"},
        {"Ctrl+Shift+O", Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier, "modal:QFileDialog"},
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, "selected:2"},
        {"F1", Qt::Key_F1, Qt::NoModifier, "url:" + help},
        {"F2", Qt::Key_F2, Qt::NoModifier, "modal:Form_seting"},
        {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, "="},
        {"Ctrl+Enter", Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, "="},
    };
    for (const Key& k : keys) {
        freshList(clip);
        f->Tree1->setFocus();
        QString expected = k.does;
        if (expected == "=") {
            expected = observe.run([&] { QTest::mouseClick(f->SorbButton_RUN, Qt::LeftButton); });
            freshList(clip);
            f->Tree1->setFocus();
        }
        const QString did = observe.run([&] {
            QTest::sendKeyEvent(QTest::Click, f->Tree1, static_cast<Qt::Key>(k.key), QString(), k.modifiers);
        });
        EXPECT_EQ(did, expected) << k.what;
    }

    // A command that is off is not reached by its key either.
    freshList(clip);
    f->Tree1->ClearSelection();
    QApplication::processEvents();
    ASSERT_FALSE(f->Remove2->isEnabled());
    EXPECT_EQ(observe.run([&] {
                  QTest::sendKeyEvent(QTest::Click, f->Tree1, Qt::Key_Delete, QString(), Qt::NoModifier);
              }),
              "");
}

TEST(MenuCommands, SpacePlaysAndPausesThePreviewButNotInATextBox)
{
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    ASSERT_TRUE(takesKeys(f));
    ztest::ClipSpec shape;
    shape.seconds = 10;
    f->AddFiles({ztest::sharedClip("ten-seconds.mkv", shape)});
    f->Tree1->SelectOnly(f->Tasks()->TopLevel(0));
    QApplication::processEvents();
    ASSERT_TRUE(f->SorbButton_play->isEnabled());

    f->Tree1->setFocus();
    QTest::keyClick(f->Tree1, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f->SorbButton_pause->isEnabled(); }))
        << "Space did not start the preview";
    QTest::keyClick(f->Tree1, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f->FFPlayer->IsPaused(); }))
        << "Space did not pause the preview";
    ASSERT_TRUE(QTest::qWaitFor([&] { return f->SorbButton_play->isEnabled(); }));

    // In a box one types into, Space is a blank.
    auto* box = new QLineEdit(f->centralWidget());
    box->show();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_EQ(box->text(), " ");
    QApplication::processEvents();
    EXPECT_TRUE(f->FFPlayer->IsPaused());
    delete box;
    f->StopPreview(true);
}

// Tab and Shift+Tab walk the window from the task list through the player's controls, the
// buttons under the list, the quick settings and Start and back, each step the reverse of the
// other; every control reached shows a focus ring in the program's look, and Space presses a
// picture button that has the focus.
TEST(MenuCommands, TabWalksTheWindowWithAVisibleFocusRing)
{
    ztest::SkinnedApplication skin;
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    ASSERT_TRUE(takesKeys(f));
    f->AddFiles({ztest::sharedClip("video.avi")});
    f->Tree1->SelectOnly(f->Tasks()->TopLevel(0));
    f->Tree1->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), f->Tree1);

    auto walk = [](Qt::KeyboardModifiers modifiers) {
        std::vector<QWidget*> reached;
        for (int i = 0; i < 80; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
            QWidget* now = QApplication::focusWidget();
            if (!now || now == Form1->Tree1)
                break;
            reached.push_back(now);
        }
        return reached;
    };
    auto names = [](const std::vector<QWidget*>& ws) {
        std::string s;
        for (QWidget* w : ws)
            s += w->objectName().toStdString() + " ";
        return s;
    };
    const std::vector<QWidget*> forth = walk(Qt::NoModifier);
    ASSERT_EQ(QApplication::focusWidget(), f->Tree1) << "Tab does not come back to the list: " << names(forth);
    std::vector<QWidget*> back = walk(Qt::ShiftModifier);
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(names(back), names(forth)) << "Shift+Tab is not Tab backwards";

    // The controls a user works with the keyboard, in the order Tab reaches them: under the list,
    // the quick settings, Start, then the player.
    const std::vector<QWidget*> wanted = {f->SorbButton_ADD1, f->button_clip,    f->Video_size,
                                          f->video_quality,   f->audio_quality,  f->SorbButton_RUN,
                                          f->SorbButton_play, f->SorbButton_open};
    auto at = forth.begin();
    for (QWidget* w : wanted) {
        at = std::find(at, forth.end(), w);
        ASSERT_NE(at, forth.end()) << w->objectName().toStdString() << " missing or out of order in " << names(forth);
    }

    // The focus ring: each control looks different with the focus than without it.
    std::vector<std::string> ringless;
    for (QWidget* w : forth) {
        w->setFocus(Qt::TabFocusReason);
        const QImage focused = w->grab().toImage();
        f->Tree1->setFocus(Qt::TabFocusReason);
        if (w->grab().toImage() == focused)
            ringless.push_back(w->objectName().toStdString());
    }
    const QImage listFocused = f->Tree1->grab().toImage();
    f->Video_size->setFocus(Qt::TabFocusReason);
    if (f->Tree1->grab().toImage() == listFocused)
        ringless.push_back("Tree1");
    EXPECT_TRUE(ringless.empty()) << "no focus ring on " << ringless.front();

    // Space on a focused picture button presses it (here Play).
    f->SorbButton_play->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f->SorbButton_play, Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f->SorbButton_pause->isEnabled(); }));
    f->StopPreview(true);
}
