// Every dialog of the program driven from the keyboard alone: Tab reaches its buttons, Enter
// presses its default button, Esc cancels it and leaves nothing of it running.
#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "convert/ui/Form_Merge.h"
#include "editors/ui/EditorDialog.h"
#include "editors/ui/Form_clip.h"
#include "editors/ui/Form_crop.h"
#include "editors/ui/Form_effect.h"
#include "profiles/ui/Form_seting.h"
#include "settings/ui/Form_About.h"
#include "settings/ui/Form_Preferences.h"
#include "settings/ui/Form_info.h"
#include "support/Fixtures.h"
#include "support/WindowProgram.h"
#include "tasks/TaskModel.h"
#include "tasks/ui/TaskTree.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Opens `dialog` through `open` (which returns when it has closed) and runs `keys` as soon as it
// takes input. Returns the dialog's result, or -1 when it never showed.
int whileOpen(QDialog* dialog, const std::function<void()>& open,
              const std::function<void(QDialog*)>& keys)
{
    bool seen = false;
    // The editors set themselves up from the task once shown, and say so.
    auto* editor = qobject_cast<TEditorDialog*>(dialog);
    bool ready = !editor;
    QMetaObject::Connection announced;
    if (editor)
        announced = QObject::connect(editor, &TEditorDialog::activated, [&] { ready = true; });
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, dialog, [&] {
        if (QApplication::activeModalWidget() != dialog || !dialog->isVisible() || !ready)
            return;
        poll.stop();
        seen = true;
        // Its window takes the keyboard once the events of its showing have run.
        QApplication::processEvents();
        keys(dialog);
        // A dialog that the keys did not close is closed here, so the test goes on.
        if (dialog->isVisible())
            QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
    });
    poll.start();
    open();
    QObject::disconnect(announced);
    return seen ? dialog->result() : -1;
}

QWidget* focused(QDialog* d)
{
    QWidget* w = QApplication::focusWidget();
    return w ? w : d;
}

// What a walk of Tab presses reaches of the dialog's push buttons that a user can press.
QStringList unreachedButtons(QDialog* d)
{
    QSet<QWidget*> reached;
    for (int i = 0; i < 80; ++i) {
        QTest::keyClick(focused(d), Qt::Key_Tab);
        reached.insert(QApplication::focusWidget());
    }
    QStringList missing;
    for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->isVisibleTo(d) && b->isEnabled() && !reached.contains(b))
            missing << b->objectName();
    return missing;
}

QTimer* previewTimer(QDialog* d)
{
    return d->findChild<QTimer*>("Timer1");
}

}  // namespace

TEST(DialogKeys, TabEnterAndEscWorkInEveryDialog)
{
    ztest::WindowProgram p([](const std::string& dir) {
        std::filesystem::create_directories(dir + "data");
        std::filesystem::copy_file(ztest::programDir() + "/data/oldfilm.dat", dir + "data/oldfilm.dat");
    });
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    f->show();
    f->AddFiles({ztest::sharedClip("video.avi"), ztest::sharedClip("video.avi")});
    ASSERT_EQ(f->Tasks()->TopLevelCount(), 2);

    struct Case {
        const char* name;
        QDialog* dialog;
        std::function<void()> open;
    };
    const auto selectFirst = [f] {
        f->Tree1->SelectOnly(f->Tasks()->TopLevel(0));
        QApplication::processEvents();
    };
    const Case cases[] = {
        {"information", Form_info, [f] { f->Information1Click(); }},
        {"about", Form_About, [f] { f->About1Click(); }},
        {"preferences", Form_Preferences, [f] { f->N5671Click(); }},
        {"profile settings", Form_seting, [f] { f->Button_setClick(); }},
        {"merge", Form_Merge, [f] { f->button_mergeClick(); }},
        {"clip", Form_clip, [f] { f->button_clipClick(); }},
        {"crop", Form_crop, [f] { f->Button_CropClick(); }},
        {"effect", Form_effect, [f] { f->button_effectClick(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selectFirst();
        // Esc cancels, and a preview the dialog ran stops with it.
        QStringList unreached;
        bool defaultButton = false;
        const int escaped = whileOpen(c.dialog, c.open, [&](QDialog* d) {
            for (QPushButton* b : d->findChildren<QPushButton*>())
                defaultButton = defaultButton || (b->isDefault() && b->isVisibleTo(d));
            unreached = unreachedButtons(d);
            QTest::keyClick(focused(d), Qt::Key_Escape);
        });
        EXPECT_EQ(escaped, QDialog::Rejected);
        EXPECT_FALSE(c.dialog->isVisible());
        EXPECT_TRUE(defaultButton) << "no default button for Enter";
        EXPECT_TRUE(unreached.isEmpty()) << "Tab never reaches " << unreached.join(", ").toStdString();
        if (QTimer* t = previewTimer(c.dialog)) {
            EXPECT_FALSE(t->isActive()) << "the preview runs on after Esc";
        }

        // Enter, wherever the dialog put the focus, presses the default button.
        selectFirst();
        const int entered = whileOpen(c.dialog, c.open, [&](QDialog* d) {
            QTest::keyClick(focused(d), Qt::Key_Return);
        });
        EXPECT_EQ(entered, QDialog::Accepted);
        EXPECT_FALSE(c.dialog->isVisible());
    }
    EXPECT_TRUE(p.warnings.empty()) << p.warnings.front().toStdString();
}
