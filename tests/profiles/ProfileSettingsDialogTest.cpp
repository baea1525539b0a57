// The profile settings dialog and user profiles on the real main window.
#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "profiles/OutputSettings.h"
#include "profiles/ProfileMenu.h"
#include "profiles/ProfileStore.h"
#include "profiles/ui/Form_SavePro.h"
#include "profiles/ui/Form_seting.h"
#include "settings/IniFile.h"
#include "support/TaskPartPrint.h"
#include "support/WindowProgram.h"
#include "tasks/TaskModel.h"
#include "tasks/ui/TaskTree.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QWidgetAction>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

std::string videoClip()
{
    return ztest::sharedClip("video.avi");
}

// The direct child of PROMenu named after top item 4, the category that holds user profiles.
QMenu* userMenu(TForm1* f)
{
    return f->PROMenu->findChild<QMenu*>(QString::fromStdString(ProfileMenu::TopItemName(4)),
                                         Qt::FindDirectChildrenOnly);
}

// The texts of the menu's actions, in menu order; the user menu lists newest first.
QStringList captions(QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions())
        out << a->text();
    return out;
}

// Answers the name dialog with `name` ("OK") or cancels it, once it is up.
void answerSaveDialog(const QString& name, bool ok = true)
{
    // A zero-delay timer runs once the modal name dialog's event loop is spinning, so the dialog
    // is up when the lambda fills it in. A failed ASSERT returns only from the lambda.
    QTimer::singleShot(0, Form_SavePro, [name, ok] {
        ASSERT_EQ(QApplication::activeModalWidget(), Form_SavePro);
        Form_SavePro->Edit1->setText(name);
        (ok ? Form_SavePro->Button_OK : Form_SavePro->button_cancel)->click();
    });
}

// "Save as" on the task of the first selected row, as from the opened dialog.
void saveAs(const QString& name)
{
    // The dialog is set up for the selected task before its "save as" handler runs; saveAs then
    // queues the answer and triggers the save.
    Form_seting->FormActivate();
    answerSaveDialog(name);
    Form_seting->bsSkinButton3Click();
}

void select(QComboBox* list, const QString& text)
{
    // findText gives -1 when the text is absent; the ASSERT stops before setCurrentIndex(-1),
    // which would clear the list.
    const int i = list->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    list->setCurrentIndex(i);
}

// The generated video as the only task, selected.
TaskRow* oneSelectedTask()
{
    // Leaves the clip's task at row 0 as the only selected row, so dialog actions apply to it.
    Form1->AddFiles({videoClip()});
    TaskRow* row = Form1->Tasks()->TopLevel(0);
    Form1->Tree1->SelectOnly(row);
    return row;
}

std::string userIni(const ztest::WindowProgram& p)
{
    return p.Dir() + "User.ini";
}

}  // namespace

TEST(ProfileSettings, ChangesTakeEffectAtOnceAndCancelPutsTheTaskBack)
{
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    f->AddFiles({videoClip()});
    TaskRow* row = f->Tasks()->TopLevel(0);
    // A 60-second duration gives a size estimate that later bitrate changes visibly alter.
    row->data.Duration = 60'000'000;
    row->data.EstimatedSize = OutputSettings::EstimateSize(row->data.Duration, row->data);
    f->Tree1->SelectOnly(row);
    // An earlier task's aspect ratio never reaches this one: the dialog shows the task's own.
    row->data.AspectRatio = "16:9";
    row->data.Volume = 150;
    const TTree before = row->data;
    ASSERT_TRUE(f->Button_set->isEnabled());

    bool ran = false;
    // Runs inside the modal loop that ProfileSettings1Click enters and leaves only when the dialog
    // closes, so `ran` proves the checks happened. Each selection changes row->data immediately,
    // before any button. bsSkinButton2 ends the dialog without keeping the changes.
    QTimer::singleShot(0, Form_seting, [&] {
        ran = true;
        ASSERT_EQ(QApplication::activeModalWidget(), Form_seting);
        EXPECT_EQ(Form_seting->AspectRatio->currentText(), "16:9");
        EXPECT_EQ(Form_seting->Audio_Volume->currentText(), "150");
        EXPECT_TRUE(Form_seting->bsSkinButton3->isEnabled());
        EXPECT_FALSE(Form_seting->Norm->isVisible());

        select(Form_seting->Video_FrameRate, "15 fps");
        EXPECT_DOUBLE_EQ(row->data.Frame_Rate, 15.0);
        EXPECT_EQ(row->data.AspectRatio, "16:9");
        select(Form_seting->video_quality1, "256 kbps");
        EXPECT_EQ(row->data.Video_Bitrate, 256'000);
        EXPECT_EQ(f->video_quality->currentText(), "256 kbps");  // the main list follows
        EXPECT_NE(row->data.EstimatedSize, before.EstimatedSize);
        select(Form_seting->Channels, "1 Channel Mono");
        EXPECT_EQ(row->data.Channels, 1);
        select(Form_seting->Audio_Volume, "50");
        EXPECT_EQ(row->data.Volume, 50);
        Form_seting->bsSkinButton2->click();
    });
    f->ProfileSettings1Click();
    ASSERT_TRUE(ran);
    EXPECT_FALSE(Form_seting->isVisible());

    EXPECT_EQ(row->data.Output(), before.Output());
    EXPECT_EQ(row->data.EstimatedSize, before.EstimatedSize);
    // These expected values differ from `before`'s 16:9 and 150: after cancel the task shows
    // "Auto" and -1, not the values it held when the dialog opened.
    EXPECT_EQ(row->data.AspectRatio, "Auto");
    EXPECT_EQ(row->data.Volume, -1);
    EXPECT_EQ(row->data.State, TRowState::Ready);
    // The main list shows the bitrate in kbps, for example 256000 / 1000 gives "256 kbps".
    EXPECT_EQ(f->video_quality->currentText().toStdString(),
              std::to_string(before.Video_Bitrate / 1000) + " kbps");

    // "OK" keeps what was changed.
    QTimer::singleShot(0, Form_seting, [&] {
        select(Form_seting->Video_FrameRate, "25 fps");
        Form_seting->Button_OK->click();
    });
    f->Button_setClick();
    EXPECT_DOUBLE_EQ(row->data.Frame_Rate, 25.0);

    // A disabled "Advanced" makes the menu item do nothing.
    f->Button_set->setEnabled(false);
    bool shown = false;
    QTimer::singleShot(0, Form_seting, [&] {
        shown = QApplication::activeModalWidget() == Form_seting;
        if (shown)
            Form_seting->Button_OK->click();
    });
    f->ProfileSettings1Click();
    QApplication::processEvents();
    EXPECT_FALSE(shown);
}

TEST(ProfileSettings, DefaultPutsBackTheProfileWithSixChannelsShown)
{
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    // A profile that offers six channels, made to give them by default.
    int32_t six = -1;
    // Takes the first built-in profile, index 0..BuiltInHigh, whose channel choices include "6
    // Channels", and makes 6 its default.
    for (int32_t i = 0; i <= f->Profiles->BuiltInHigh && six < 0; ++i)
        if (f->Profiles->Formats[static_cast<size_t>(i)].ChannelsList.find("6 Channels") !=
            std::string::npos)
            six = i;
    ASSERT_GE(six, 0);
    f->Profiles->Formats[static_cast<size_t>(six)].Channels = 6;
    f->AddFiles({videoClip()});
    TaskRow* row = f->Tasks()->TopLevel(0);
    f->Tree1->SelectOnly(row);
    ASSERT_EQ(f->ApplyProfile(six), 1);
    // The task is pushed away from the profile in channels, bitrate and aspect, so the Default
    // button (bsSkinButton1) has something to put back.
    row->data.Channels = 2;
    row->data.Video_Bitrate = 123'000;
    row->data.AspectRatio = "4:3";

    Form_seting->FormActivate();
    Form_seting->bsSkinButton1Click();
    const TFormat& profile = f->Profiles->Formats[static_cast<size_t>(six)];
    EXPECT_EQ(row->data.Channels, 6);
    EXPECT_EQ(Form_seting->Channels->currentText(), "6 Channels");
    EXPECT_EQ(row->data.Output(), profile.Output());
    EXPECT_EQ(row->data.AspectRatio, "Auto");
    EXPECT_EQ(Form_seting->AspectRatio->currentText(), "Auto");
    EXPECT_EQ(row->data.Volume, -1);
    EXPECT_EQ(Form_seting->Audio_Volume->currentText(), "Keep original volume");
}

TEST(ProfileSettings, SavedProfilesShiftThroughTwentySectionsAndApplyWhatTheyShow)
{
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    TaskRow* row = oneSelectedTask();
    // Starts from a built-in profile, whose description the user profile saved later must not
    // carry.
    ASSERT_LE(row->data.ProfileIndex, f->Profiles->BuiltInHigh);
    const std::string baseDescription = f->Profiles->Formats[static_cast<size_t>(row->data.ProfileIndex)].Description;

    // 29.97 twice: both sections keep 29.97.
    row->data.Frame_Rate = 29.97;
    saveAs("first");
    saveAs("second");
    const IniFile ini(userIni(p));
    EXPECT_EQ(ini.ReadString("Save_1", "Frame_Rate", ""), "29.97");
    EXPECT_EQ(ini.ReadString("Save_2", "Frame_Rate", ""), "29.97");
    // Save_1 holds the newest save, and categoryid 4 places it in the user category.
    EXPECT_EQ(ini.ReadString("Save_1", "Name", ""), "second");
    EXPECT_EQ(ini.ReadInteger("Save_1", "categoryid", 0), 4);
    EXPECT_EQ(captions(userMenu(f)), (QStringList{"second", "first"}));

    // Cancel in the name dialog saves nothing.
    Form_seting->FormActivate();
    answerSaveDialog("never", false);
    Form_seting->bsSkinButton3Click();
    EXPECT_EQ(userMenu(f)->actions().size(), 2);

    // Twenty-one saves in all: the oldest drops out, twenty entries remain, newest first.
    for (int n = 3; n <= 21; ++n) {
        // Each profile gets its own bitrate, n·100000, so applying one shows which was applied: p7
        // carries 700000.
        row->data.Video_Bitrate = 100'000 * n;
        saveAs(QString("p%1").arg(n));
    }
    const QStringList shown = captions(userMenu(f));
    ASSERT_EQ(shown.size(), 20);
    EXPECT_EQ(shown.front(), "p21");
    EXPECT_EQ(shown.back(), "second");
    EXPECT_EQ(IniFile(userIni(p)).ReadString("Save_20", "Name", ""), "second");

    // Each entry applies the profile whose name it shows.
    for (QAction* a : userMenu(f)->actions()) {
        const int32_t profile = ProfileMenu::ProfileOfItem(a->objectName().toStdString());
        ASSERT_TRUE(f->Profiles->IsUserProfile(profile));
        EXPECT_EQ(f->Profiles->Formats[static_cast<size_t>(profile)].Name, a->text().toStdString());
    }
    // Newest first, index 0 is p21, so pn sits at 21 − n; p7 is at 14.
    QAction* p7 = userMenu(f)->actions().at(21 - 7);
    ASSERT_EQ(p7->text(), "p7");
    f->PROMENUClick(p7);
    EXPECT_EQ(row->data.ProfileName, "p7");
    EXPECT_EQ(row->data.Video_Bitrate, 700'000);

    // A task with a user profile is saved again as it now is; the menu describes what it saved.
    Form_seting->FormActivate();
    ASSERT_TRUE(Form_seting->bsSkinButton3->isEnabled());
    row->data.Width = 1280;
    row->data.Height = 720;
    saveAs("p7 wide");
    QAction* wide = userMenu(f)->actions().front();
    ASSERT_EQ(wide->text(), "p7 wide");
    // The new item's description must reflect the saved values, 1280 x 720 at 700 kbps, and must
    // not reuse the built-in profile's description text.
    const std::string described =
        static_cast<QWidgetAction*>(wide)->defaultWidget()->accessibleDescription().toStdString();
    for (const std::string& part : {std::string("1280 x 720"), std::string("700 kbps")})
        EXPECT_NE(described.find(part), std::string::npos) << described;
    EXPECT_EQ(described.find(baseDescription), std::string::npos) << described;
    // Resetting to profile 0 first shows that the width and bitrate below come from applying the
    // saved profile.
    row->data.ProfileIndex = 0;
    f->PROMENUClick(wide);
    EXPECT_EQ(row->data.ProfileName, "p7 wide");
    EXPECT_EQ(row->data.Width, 1280);
    EXPECT_EQ(row->data.Video_Bitrate, 700'000);
}

// A user profile is renamed and deleted from the dialog of a task that uses it; built-in
// profiles offer neither.
TEST(ProfileSettings, UserProfilesAreRenamedAndDeleted)
{
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    TaskRow* row = oneSelectedTask();
    for (const char* name : {"one", "two", "three"})
        saveAs(name);
    auto* rename = Form_seting->findChild<QPushButton*>("RenameProfile");
    auto* remove = Form_seting->findChild<QPushButton*>("DeleteProfile");
    ASSERT_NE(rename, nullptr);
    ASSERT_NE(remove, nullptr);
    Form_seting->FormActivate();
    // The task still has its built-in profile here, so both buttons stay disabled.
    EXPECT_FALSE(rename->isEnabled()) << "a built-in profile";
    EXPECT_FALSE(remove->isEnabled());

    // Newest first the menu reads three, two, one, so index 1 applies "two".
    f->PROMENUClick(userMenu(f)->actions().at(1));
    ASSERT_EQ(row->data.ProfileName, "two");
    Form_seting->FormActivate();
    ASSERT_TRUE(rename->isEnabled());
    // Renaming reuses the name dialog, and the new name reaches the menu, the task and the Save_2
    // section.
    answerSaveDialog("two, renamed");
    rename->click();
    EXPECT_EQ(captions(userMenu(f)), (QStringList{"three", "two, renamed", "one"}));
    EXPECT_EQ(row->data.ProfileName, "two, renamed");
    EXPECT_EQ(IniFile(userIni(p)).ReadString("Save_2", "Name", ""), "two, renamed");

    ASSERT_TRUE(remove->isEnabled());
    remove->click();
    // Deleting warns exactly once, and the warning names the profile.
    ASSERT_EQ(p.warnings.size(), 1u);
    EXPECT_TRUE(p.warnings[0].contains("two, renamed")) << p.warnings[0].toStdString();
    EXPECT_EQ(captions(userMenu(f)), (QStringList{"three", "one"}));
    const IniFile ini(userIni(p));
    // The remaining sections close up: "one" moves from Save_3 to Save_2, and Save_3 no longer has
    // an Index, so the default -1 is read.
    EXPECT_EQ(ini.ReadString("Save_2", "Name", ""), "one");
    EXPECT_EQ(ini.ReadInteger("Save_3", "Index", -1), -1);
    // The task keeps its settings; the profile is gone from the menu and the file only.
    EXPECT_EQ(row->data.ProfileName, "two, renamed");
    Form_seting->FormActivate();
    // The task keeps the deleted profile's name, but delete is disabled again since that profile
    // is gone.
    EXPECT_FALSE(remove->isEnabled());
}

TEST(ProfileSettings, AfterARestartTheFourthSaveShowsFourNamesNewestFirst)
{
    std::string kept;
    {
        // The first program lives only in this block, so it is torn down before the second one
        // starts.
        ztest::WindowProgram first;
        ASSERT_TRUE(first.created);
        Form1->AddFiles({videoClip()});
        TaskRow* row = Form1->Tasks()->TopLevel(0);
        Form1->Tree1->SelectOnly(row);
        for (int n = 1; n <= 3; ++n) {
            row->data.Video_Bitrate = 111'000 * n;
            saveAs(QString("saved%1").arg(n));
        }
        // The next start reads the same User.ini.
        kept = ztest::readFile(userIni(first));
    }
    // The second program receives a callback that writes the kept User.ini into its directory, so
    // it starts with the three saved profiles.
    ztest::WindowProgram p([&](const std::string& dir) { ztest::writeFile(dir + "User.ini", kept); });
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    EXPECT_EQ(captions(userMenu(f)), (QStringList{"saved3", "saved2", "saved1"}));
    f->AddFiles({videoClip()});
    TaskRow* row = f->Tasks()->TopLevel(0);
    f->Tree1->SelectOnly(row);
    row->data.Video_Bitrate = 444'000;
    saveAs("saved4");
    ASSERT_EQ(captions(userMenu(f)), (QStringList{"saved4", "saved3", "saved2", "saved1"}));
    for (int i = 0; i < 4; ++i) {
        QAction* a = userMenu(f)->actions().at(i);
        row->data.ProfileIndex = 0;
        f->PROMENUClick(a);
        EXPECT_EQ(row->data.ProfileName, a->text().toStdString());
        // saved4 was saved last with 444000 and saved1 first with 111000. Item i therefore carries
        // 111000·(4 − i), confirming each name applies its own settings after the restart.
        EXPECT_EQ(row->data.Video_Bitrate, 111'000 * (4 - i)) << a->text().toStdString();
    }
}

TEST(ProfileSettings, AnUnwritableUserIniIsReportedAndChangesNothing)
{
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    f->AddFiles({videoClip()});
    f->Tree1->SelectOnly(f->Tasks()->TopLevel(0));
    saveAs("kept");
    const size_t profiles = f->Profiles->Formats.size();
    const std::string iniBefore = ztest::readFile(userIni(p));

    // A folder where the new file would be written makes the write fail, even for root.
    const QString blocker = QString::fromStdString(userIni(p)) + ".tmp" + QString::number(::getpid());
    ASSERT_TRUE(QDir().mkdir(blocker));
    p.warnings.clear();
    saveAs("lost");
    // The directory is removed before the assertions, so a failing assertion does not leave it
    // behind.
    QDir().rmdir(blocker);

    ASSERT_EQ(p.warnings.size(), 1u);
    EXPECT_TRUE(p.warnings[0].contains("User.ini")) << p.warnings[0].toStdString();
    // The failed save adds no format, leaves User.ini byte for byte as it was, and adds no menu
    // item.
    EXPECT_EQ(f->Profiles->Formats.size(), profiles);
    EXPECT_EQ(ztest::readFile(userIni(p)), iniBefore);
    EXPECT_EQ(captions(userMenu(f)), QStringList{"kept"});
}
