// Every window of the program as a user opens it: no control reaches past its window, no text
// is cut, no two texts overlap, with the fonts of the machine. Each window is also written as a
// PNG among the test artifacts for a person to look at. The same walk runs once more on a real
// X server (Xvfb), where the fonts and the window system are those of a desktop.
#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "convert/ui/Form_Convert.h"
#include "convert/ui/Form_Merge.h"
#include "editors/ui/Form_clip.h"
#include "editors/ui/Form_crop.h"
#include "editors/ui/Form_effect.h"
#include "profiles/ui/Form_SavePro.h"
#include "profiles/ui/Form_seting.h"
#include "settings/ui/Form_About.h"
#include "settings/ui/Form_Preferences.h"
#include "settings/ui/Form_Update.h"
#include "settings/ui/Form_info.h"
#include "support/Fixtures.h"
#include "support/LayoutCheck.h"
#include "support/SkinnedApplication.h"
#include "support/VirtualDisplay.h"
#include "support/WindowProgram.h"
#include "tasks/TaskModel.h"
#include "tasks/ui/TaskTree.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

QString shotsDir()
{
    const QByteArray chosen = qgetenv("ZANDOVAL_LAYOUT_SHOTS");
    const QString dir = chosen.isEmpty() ? QString::fromStdString(ztest::artifactsDir() + "/layout")
                                         : QString::fromLocal8Bit(chosen);
    QDir().mkpath(dir);
    return dir;
}

// Checks the shown window `w` and keeps its picture.
void look(QWidget* w, const QString& name)
{
    for (const std::string& fault : ztest::LayoutFaults(w))
        ADD_FAILURE() << name.toStdString() << ": " << fault;
    EXPECT_TRUE(w->grab().save(shotsDir() + "/" + name + ".png", "PNG")) << name.toStdString();
}

// Opens a modal dialog through `open` (which returns when it has closed) and looks at it as
// soon as its modal loop runs (an opener may process events before it shows the dialog).
void lookWhileModal(QDialog* dialog, const QString& name, const std::function<void()>& open)
{
    bool seen = false;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, dialog, [&] {
        if (QApplication::activeModalWidget() != dialog)
            return;
        poll.stop();
        seen = true;
        look(dialog, name);
        dialog->reject();
    });
    poll.start();
    open();
    EXPECT_TRUE(seen) << name.toStdString() << " was not shown";
}

// The edit dialogs set themselves up from the task once shown: look when that has run.
template <class Form>
void lookWhenActive(Form* dialog, const QString& name, const std::function<void()>& open)
{
    bool seen = false;
    auto c = QObject::connect(dialog, &Form::activated, dialog, [&] {
        if (dialog->isVisible()) {
            seen = true;
            look(dialog, name);
        }
        dialog->reject();
    });
    open();
    QObject::disconnect(c);
    EXPECT_TRUE(seen) << name.toStdString() << " was not shown";
}

// Windows the program shows by itself (the progress of a run, an update offer, the name of a
// profile to save) are shown here without the run or the download behind them.
void lookShown(QWidget* w, const QString& name)
{
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w)) << name.toStdString();
    look(w, name);
    w->hide();
}

}  // namespace

TEST(DialogLayout, EveryWindowFitsItsControls)
{
    ztest::SkinnedApplication skin;
    ztest::WindowProgram p([](const std::string& dir) {
        // The effect dialog's Old Film preview needs the texture of the program folder.
        std::filesystem::create_directories(dir + "data");
        std::filesystem::copy_file(ztest::programDir() + "/data/oldfilm.dat", dir + "data/oldfilm.dat");
    });
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    ztest::ClipSpec shape;
    shape.seconds = 10;
    shape.width = 320;
    shape.height = 240;
    shape.fps = 5;
    const std::string ten = ztest::sharedClip("layout-ten.mkv", shape);
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    f->AddFiles({ten, ztest::sharedClip("video.avi")});
    ASSERT_EQ(f->Tasks()->TopLevelCount(), 2);
    f->Tree1->SelectOnly(f->Tasks()->TopLevel(0));
    QApplication::processEvents();
    look(f, "main-window");
    // Enlarged, as on a large screen: the list and the player take the room.
    f->resize(1240, 900);
    QApplication::processEvents();
    EXPECT_EQ(f->size(), QSize(1240, 900));
    look(f, "main-window-enlarged");
    f->resize(824, 528);
    QApplication::processEvents();

    lookWhenActive(Form_clip, "clip", [f] { f->button_clipClick(); });
    lookWhenActive(Form_crop, "crop", [f] { f->Button_CropClick(); });
    lookWhenActive(Form_effect, "effect", [f] { f->button_effectClick(); });
    lookWhileModal(Form_Merge, "merge", [f] { f->button_mergeClick(); });
    f->Tree1->SelectOnly(f->Tasks()->TopLevel(0));
    lookWhileModal(Form_seting, "profile-settings", [f] { f->Button_setClick(); });
    lookWhileModal(Form_Preferences, "preferences", [f] { f->N5671Click(); });
    lookWhileModal(Form_info, "information", [f] { f->Information1Click(); });
    lookWhileModal(Form_About, "about", [f] { f->About1Click(); });
    lookShown(Form_SavePro, "save-profile");
    lookShown(Form_Update, "update");
    lookShown(Form_Convert, "progress");
    EXPECT_TRUE(p.warnings.empty());
}

// The walk above on a real X server: the test program runs it again in a process of its own,
// with the xcb platform on a fresh Xvfb display, and keeps the pictures under "layout-x11".
TEST(DialogLayout, EveryWindowFitsItsControlsOnAnXServer)
{
    ztest::VirtualDisplay x;
    ASSERT_FALSE(x.Name().isEmpty()) << "Xvfb did not start";
    const QString shots = QString::fromStdString(ztest::artifactsDir() + "/layout-x11");
    QDir(shots).removeRecursively();
    QString out;
    EXPECT_TRUE(ztest::RunOnDisplay(x, "DialogLayout.EveryWindowFitsItsControls", {"ZANDOVAL_LAYOUT_SHOTS=" + shots}, out))
        << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    for (const char* name : {"main-window", "main-window-enlarged", "clip", "crop", "merge", "progress"}) {
        const QImage shot(shots + "/" + name + ".png");
        EXPECT_FALSE(shot.isNull()) << name;
    }
}
