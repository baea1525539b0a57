// The pictures of the user manual, taken from the real windows. They are written among the
// test artifacts, or where ZANDOVAL_HELP_SHOTS points (scripts/help_screenshots.sh).
#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "editors/ui/Form_effect.h"
#include "profiles/ui/Form_seting.h"
#include "settings/ui/Form_Preferences.h"
#include "settings/ui/Form_info.h"
#include "support/WindowProgram.h"
#include "tasks/TaskModel.h"
#include "tasks/ui/TaskTree.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <filesystem>
#include <gtest/gtest.h>

namespace {

QString shotsDir()
{
    const QByteArray chosen = qgetenv("ZANDOVAL_HELP_SHOTS");
    const QString dir = chosen.isEmpty() ? QString::fromStdString(ztest::artifactsDir() + "/help")
                                         : QString::fromLocal8Bit(chosen);
    QDir().mkpath(dir);
    return dir;
}

// Shows `dialog` modally through `open`, takes its picture, and closes it.
bool shoot(QDialog* dialog, const std::function<void()>& open, const QString& name)
{
    bool saved = false;
    QTimer::singleShot(100, dialog, [&] {
        if (QApplication::activeModalWidget() == dialog)
            saved = dialog->grab().save(shotsDir() + "/" + name, "PNG");
        dialog->reject();
    });
    open();
    return saved;
}

}  // namespace

TEST(HelpScreenshots, TheManualsPicturesComeFromTheRealWindows)
{
    ztest::WindowProgram p([](const std::string& dir) {
        // The effect dialog's Old Film preview needs the texture of the program folder.
        std::filesystem::create_directories(dir + "data");
        std::filesystem::copy_file(ztest::programDir() + "/data/oldfilm.dat",
                                   dir + "data/oldfilm.dat");
    });
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    const std::string holiday = p.Dir() + "holiday.mp4";
    const std::string talk = p.Dir() + "talk.avi";
    ztest::ClipSpec wide;
    wide.width = 320;
    wide.height = 180;
    wide.seconds = 2.0;
    ASSERT_TRUE(ztest::makeClip(holiday, wide));
    ASSERT_TRUE(ztest::makeClip(talk));
    f->show();
    f->AddFiles({holiday, talk});
    f->Tree1->SelectOnly(f->Tasks()->TopLevel(0));
    QApplication::processEvents();

    EXPECT_TRUE(f->grab().save(shotsDir() + "/main-window.png", "PNG"));
    EXPECT_TRUE(shoot(Form_seting, [f] { f->Button_setClick(); }, "profile-settings.png"));
    EXPECT_TRUE(shoot(Form_info, [f] { f->Information1Click(); }, "information.png"));
    EXPECT_TRUE(shoot(Form_Preferences, [f] { f->N5671Click(); }, "preferences.png"));
    EXPECT_TRUE(shoot(Form_effect, [f] { f->button_effectClick(); }, "effects.png"));
    EXPECT_TRUE(p.warnings.empty());
}
