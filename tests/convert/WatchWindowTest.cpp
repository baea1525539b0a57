// The watched folder from the window: chosen in the Preferences as a user types it, then files
// dropped into it become rows converted with its profile into its output folder, one run after
// another in the same process; the outputs, written into the watched folder itself, are never
// taken as new files.

#include "RunFixture.h"

#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "convert/ConversionRun.h"
#include "convert/ui/Form_Convert.h"
#include "platform/ProgramFolder.h"
#include "settings/IniFile.h"
#include "settings/Preferences.h"
#include "settings/SetupIni.h"
#include "settings/ui/Form_Preferences.h"
#include "support/Fixtures.h"
#include "tasks/TaskModel.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

// Waits in the event loop until a run has ended and its progress dialog was closed with
// "Finish", as a user closes it.
bool runEndsAndIsFinished()
{
    bool finished = false;
    QEventLoop loop;
    QObject context;
    QObject::connect(Form1->Run.get(), &ConversionRun::runFinished, &context, [&] { finished = true; });
    QElapsedTimer guard;
    guard.start();
    QTimer driver;
    driver.setInterval(5);
    QObject::connect(&driver, &QTimer::timeout, &context, [&] {
        if (Form_Convert->InModalShow() && Form_Convert->Button_SP->text() == "Finish")
            Form_Convert->Button_SP->click();
        if (finished && !Form_Convert->InModalShow())
            loop.quit();
        // A watch that never converts fails the test instead of hanging it.
        if (guard.elapsed() > 120000) {
            ADD_FAILURE() << "no run ended";
            loop.quit();
        }
    });
    driver.start();
    loop.exec();
    return finished;
}

std::vector<TaskRow*> topRows()
{
    std::vector<TaskRow*> rows;
    for (TaskRow* row : Form1->Tasks()->AllRows())
        if (row->Level() == 0)
            rows.push_back(row);
    return rows;
}

// Fills the watched folder's part of the open Preferences as a user does: the folder typed key
// by key, Tab, the profile picked from the list with the arrow key, the output folder typed,
// then OK.
void fillPreferences(TForm_Preferences& prefs, const std::string& watched)
{
    EXPECT_EQ(prefs.WatchFolderEdit->accessibleName(), "Watched folder");
    EXPECT_EQ(prefs.WatchProfileBox->accessibleName(), "Watch profile");
    EXPECT_EQ(prefs.WatchOutputEdit->accessibleName(), "Watch output folder");
    prefs.WatchFolderEdit->setFocus();
    QTest::keyClicks(prefs.WatchFolderEdit, QString::fromStdString(watched));
    QTest::keyClick(prefs.WatchFolderEdit, Qt::Key_Tab);
    const int h264 = prefs.WatchProfileBox->findText("MP4 Video (H.264)");
    EXPECT_GT(h264, 0);
    while (h264 > 0 && prefs.WatchProfileBox->currentIndex() < h264)
        QTest::keyClick(prefs.WatchProfileBox, Qt::Key_Down);
    QTest::keyClicks(prefs.WatchOutputEdit, QString::fromStdString(watched));
    prefs.Button_OK->click();
}

TEST(WatchWindow, FilesDroppedIntoTheWatchedFolderAreConvertedOnceEachWithItsProfile)
{
    rtest::RunProgram p;
    ASSERT_TRUE(p.created);
    const std::string watched = p.dir + "Incoming";
    fs::create_directory(watched);

    // The Preferences, opened from the menu as a user does.
    QTimer::singleShot(0, [&] { fillPreferences(*Form_Preferences, watched); });
    Form1->N5671Click();
    ASSERT_EQ(Form1->Prefs().WatchFolder(), watched);
    ASSERT_EQ(Form1->Prefs().WatchProfile(), "MP4 Video (H.264)");
    const IniFile setup(SetupIni::Path());
    for (const auto& [key, value] : std::map<std::string, std::string>{
             {"WatchFolder", watched}, {"WatchProfile", "MP4 Video (H.264)"}, {"WatchOutput", watched}})
        EXPECT_EQ(setup.Read("Setup", key), value) << key;

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("file " + std::to_string(round + 1));
        const std::string name = round == 0 ? "first.mp4" : "second.mp4";
        // The damaged file comes first, so it is taken no later than the good one.
        if (round == 0)
            ztest::writeFile(watched + "/broken.mp4", std::string(4096, 'x'));
        const std::string staged = p.dir + name;
        fs::copy_file(rtest::clip("watched.mp4"), staged);
        fs::rename(staged, watched + "/" + name);
        ASSERT_TRUE(runEndsAndIsFinished());
        // The damaged file is told once, with its name and the reason, and makes no row.
        ASSERT_EQ(p.messages.boxes.size(), 1u);
        const std::string told = p.messages.boxes[0].text.toStdString();
        EXPECT_NE(told.find(watched + "/broken.mp4: "), std::string::npos) << told;
        EXPECT_NE(told.find("Invalid data"), std::string::npos) << told;

        const std::vector<TaskRow*> rows = topRows();
        ASSERT_EQ(rows.size(), size_t(round + 1)) << "one row per dropped file, none for an output";
        const TTree& row = rows.back()->data;
        EXPECT_EQ(row.FilePath, watched + "/" + name);
        EXPECT_EQ(row.ProfileName, "MP4 Video (H.264)");
        EXPECT_EQ(row.State, TRowState::Done);
        EXPECT_EQ(fs::path(row.OutputFile).parent_path(), fs::path(watched));
        EXPECT_TRUE(rtest::probe(row.OutputFile).ok) << row.OutputFile;
    }
    EXPECT_TRUE(p.outputs().empty()) << "nothing in the program's own output folder";
    const std::string ledger = ztest::readFile(ProgramFolder::settingsDir() + "Watched.json");
    EXPECT_NE(ledger.find("first.mp4"), std::string::npos) << ledger;
    EXPECT_NE(ledger.find("second.mp4"), std::string::npos) << ledger;
}

}  // namespace
