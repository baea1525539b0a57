/*
 * Tests Preferences, which reads the [Setup] preferences from Setup.ini and writes each change at
 * once, and its dialog TForm_Preferences. Each test points the program and settings folders at
 * fresh temporary folders and collects message-box texts, so that file content and warnings can be
 * checked. The dialog writes a control's key as soon as the control changes. Cancel and Escape
 * write back the values from when the dialog was shown, while OK only closes it. Default resets
 * everything except the snapshot counter. The after-done choice is shared between the list and the
 * menu but never stored.
 */
#include "controls/ui/MessageBox.h"
#include "controls/ui/SorbButton.h"
#include "platform/ProgramFolder.h"
#include "platform/ui/DesktopOpen.h"
#include "settings/IniFile.h"
#include "settings/Preferences.h"
#include "settings/SetupIni.h"
#include "settings/ui/Form_Preferences.h"
#include "support/Fixtures.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Fixture with fresh program and settings folders for each test and a message hook that records
// each text and returns true, so no box waits for a click.
struct PreferencesTest : ::testing::Test {
    QTemporaryDir prog;
    QTemporaryDir settings;
    std::string progDir, setDir;
    QStringList warnings;

    void SetUp() override
    {
        progDir = prog.path().toStdString() + "/";
        setDir = settings.path().toStdString() + "/";
        // Settings go to setDir and program files to progDir; the defaults are built from these,
        // such as setDir + "Snapshot" and progDir + "Complete.wav".
        ProgramFolder::setForTesting(progDir, setDir);
        SkinMessage::setHook([this](SkinMessage::Kind, const QString& text) {
            warnings << text;
            return true;
        });
    }
    // Every hook and the folder override are cleared, so nothing carries into the next test.
    void TearDown() override
    {
        SkinMessage::setHook({});
        TForm_Preferences::setChooseHook({});
        Desktop::setOpenHook({});
        ProgramFolder::setForTesting("", "");
    }
    std::string ini() const { return setDir + "Setup.ini"; }
    // Reads through a fresh IniFile, so the value is what is on disk, not what the dialog holds;
    // the optional is empty when the key is absent.
    std::optional<std::string> key(const char* k) const { return IniFile(ini()).Read("Setup", k); }
};

// A Setup.ini where every preference differs from its default.
const char* kCustom =
    "[Setup]\nSnapshot=/home/u/shots\nSoundFile=/home/u/bell.wav\nSnapshot_count=7\nSnapshot_format=4\n"
    "ThreadMode=2\nSound=0\nClipMode=0\nUpdate=0\nAutoupdate=2\n";

TEST_F(PreferencesTest, FirstStartShowsEveryDefaultAndWritesNothing)
{
    Preferences prefs;
    TForm_Preferences f(prefs);
    EXPECT_EQ(f.windowTitle(), "Preferences");
    EXPECT_EQ(f.ComboBox1->currentText(), "No Action");
    // Index 3 is Normal among the six priorities from Idle to Highest.
    EXPECT_EQ(f.ThreadPriorityIndex(), 3);
    EXPECT_EQ(f.grpPriorityItems->checkedButton()->text(), "Normal");
    EXPECT_EQ(f.Edit2->text().toStdString(), setDir + "Snapshot");
    EXPECT_EQ(f.ComboBox2->currentText(), "JPEG (High Quality)");
    EXPECT_EQ(f.Edit4->text(), "0");
    EXPECT_TRUE(f.Sound_complete->isChecked());
    EXPECT_EQ(f.Edit3->text().toStdString(), progDir + "Complete.wav");
    EXPECT_TRUE(f.Edit3->isEnabled());
    EXPECT_TRUE(f.SorbButton2->isEnabled());
    EXPECT_TRUE(f.Clip_1->isChecked());
    EXPECT_FALSE(f.Clip_2->isChecked());
    EXPECT_TRUE(f.update_check->isChecked());
    EXPECT_EQ(f.ComboBox3->currentText(), "Every Week");
    EXPECT_TRUE(f.ComboBox3->isEnabled());
    EXPECT_FALSE(std::filesystem::exists(ini()));
}

TEST_F(PreferencesTest, ControlsCarryTheirNamesCaptionsAndItems)
{
    Preferences prefs;
    TForm_Preferences f(prefs);
    QStringList after, formats, intervals, prios;
    for (int i = 0; i < f.ComboBox1->count(); ++i)
        after << f.ComboBox1->itemText(i);
    for (int i = 0; i < f.ComboBox2->count(); ++i)
        formats << f.ComboBox2->itemText(i);
    for (int i = 0; i < f.ComboBox3->count(); ++i)
        intervals << f.ComboBox3->itemText(i);
    // The six priority buttons carry ids 0 to 5 in the button group.
    for (int i = 0; i < 6; ++i)
        prios << f.grpPriorityItems->button(i)->text();
    EXPECT_EQ(after, QStringList({"No Action", "Exit", "Open Destination Folder", "Exit and Open Destinaltion Folder",
                                  "Restart Computer", "Shut Down"}));
    EXPECT_EQ(formats, QStringList({"JPEG (High Quality)", "Windows Bitmap BMP", "Tagged Graphics TGA",
                                    "Tagged Image File Format TIFF", "Graphics Interchange Format GIF ",
                                    "Portable Network Graphic PNG"}));
    EXPECT_EQ(intervals, QStringList({"Every Day", "Every Week", "Every Month"}));
    EXPECT_EQ(prios, QStringList({"Idle", "Lowest", "Lower", "Normal", "Higher", "Highest"}));
    EXPECT_EQ(f.grpPriority->title(), "Thread Priority");
    EXPECT_EQ(f.Sound_complete->text(), "Play sound then the conversion finished.");
    EXPECT_EQ(f.update_check->text(), "Check for updates automatically:");
    EXPECT_EQ(f.Clip_1->text(), "Accuracy");
    EXPECT_EQ(f.Clip_2->text(), "Speed");
    const std::pair<QPushButton*, const char*> buttons[] = {
        {f.bsSkinButton4, "Open"}, {f.bsSkinButton1, "Zero"}, {f.Button_now, "Update Now"},
        {f.DefaultButton, "Default"}, {f.Button_OK, "OK"}, {f.button_cancel, "Cancel"}};
    for (const auto& [b, caption] : buttons)
        EXPECT_EQ(b->text(), caption);
    // Each control carries its objectName, so findChild locates it by that name.
    for (const char* name : {"ComboBox1", "grpPriority", "Edit2", "SorbButton1", "bsSkinButton4", "ComboBox2", "Edit4",
                             "bsSkinButton1", "Sound_complete", "Edit3", "SorbButton2", "Clip_1", "Clip_2",
                             "update_check", "ComboBox3", "Button_now", "DefaultButton", "Button_OK",
                             "button_cancel"})
        EXPECT_NE(f.findChild<QWidget*>(name), nullptr) << name;
    EXPECT_TRUE(f.Edit2->isReadOnly());
    EXPECT_TRUE(f.Edit3->isReadOnly());
    EXPECT_TRUE(f.Edit4->isReadOnly());
}

TEST_F(PreferencesTest, StoredValuesFillTheControlsWithoutRewritingTheFile)
{
    ztest::writeFile(ini(), kCustom);
    Preferences prefs;
    TForm_Preferences f(prefs);
    // In the lists, ThreadMode 2 is Lower, Snapshot_format 4 is the GIF entry and Autoupdate 2 is
    // Every Month.
    EXPECT_EQ(f.ThreadPriorityIndex(), 2);
    EXPECT_EQ(f.SnapshotFolder(), "/home/u/shots");
    EXPECT_EQ(f.SnapshotFormatIndex(), 4);
    EXPECT_EQ(f.SnapshotCounter(), 7);
    EXPECT_FALSE(f.SoundOn());
    EXPECT_EQ(f.SoundFile(), "/home/u/bell.wav");
    EXPECT_FALSE(f.AccuracyMode());
    EXPECT_FALSE(f.AutoUpdateOn());
    EXPECT_EQ(f.UpdateIntervalIndex(), 2);
    // "ClipMode" = 0 shows "Speed".
    EXPECT_TRUE(f.Clip_2->isChecked());
    EXPECT_FALSE(f.Clip_1->isChecked());
    // Dependent controls follow their boxes.
    EXPECT_FALSE(f.Edit3->isEnabled());
    EXPECT_FALSE(f.SorbButton2->isEnabled());
    EXPECT_FALSE(f.ComboBox3->isEnabled());
    EXPECT_EQ(ztest::readFile(ini()), kCustom);
}

TEST_F(PreferencesTest, EachControlWritesItsKeyAtOnce)
{
    ztest::writeFile(ini(), kCustom);
    Preferences prefs;
    TForm_Preferences f(prefs);
    f.show();
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* key;
        const char* value;
    };
    // The cases run in order on one dialog, so each starts where the previous one left off: Sound
    // and Update start at 0, so one click turns each on, and Zero sets the counter to 0 before the
    // raise makes it 1.
    const std::vector<Case> cases = {
        {"priority Highest", [&] { QTest::mouseClick(f.grpPriorityItems->button(5), Qt::LeftButton); }, "ThreadMode", "5"},
        {"format PNG", [&] { f.ComboBox2->setCurrentIndex(5); }, "Snapshot_format", "5"},
        {"sound on", [&] { QTest::mouseClick(f.Sound_complete, Qt::LeftButton); }, "Sound", "1"},
        {"accuracy", [&] { QTest::mouseClick(f.Clip_1, Qt::LeftButton); }, "ClipMode", "1"},
        {"speed", [&] { QTest::mouseClick(f.Clip_2, Qt::LeftButton); }, "ClipMode", "0"},
        {"update on", [&] { QTest::mouseClick(f.update_check, Qt::LeftButton); }, "Update", "1"},
        {"every day", [&] { f.ComboBox3->setCurrentIndex(0); }, "Autoupdate", "0"},
        {"zero", [&] { QTest::mouseClick(f.bsSkinButton1, Qt::LeftButton); }, "Snapshot_count", "0"},
        {"raise", [&] { f.RaiseSnapshotCounter(); }, "Snapshot_count", "1"},
        {"snapshot folder", [&] {
             // The choose hook gives the path that the browse button then stores and writes.
             TForm_Preferences::setChooseHook([](auto, const QString&) { return QString("/data/my shots"); });
             QTest::mouseClick(f.SorbButton1, Qt::LeftButton);
         }, "Snapshot", "/data/my shots"},
        {"sound file", [&] {
             TForm_Preferences::setChooseHook([](auto, const QString&) { return QString("/data/chime.wav"); });
             QTest::mouseClick(f.SorbButton2, Qt::LeftButton);
         }, "SoundFile", "/data/chime.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        EXPECT_EQ(key(c.key).value_or("<missing>"), c.value);
    }
    // The dependencies followed the clicks.
    EXPECT_TRUE(f.Edit3->isEnabled());
    EXPECT_TRUE(f.ComboBox3->isEnabled());
    // A second click turns sound off again and disables the sound-file box and its browse button.
    QTest::mouseClick(f.Sound_complete, Qt::LeftButton);
    EXPECT_FALSE(f.Edit3->isEnabled());
    EXPECT_FALSE(f.SorbButton2->isEnabled());
    EXPECT_EQ(key("Sound"), "0");
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(PreferencesTest, CancelAfterChoosingIdleLeavesThreadModeAsItWas)
{
    ztest::writeFile(ini(), "[Setup]\nThreadMode=2\n");
    Preferences prefs;
    TForm_Preferences f(prefs);
    f.show();
    // Button 0 is Idle, stored at once; Cancel then writes back the 2 the dialog opened with.
    QTest::mouseClick(f.grpPriorityItems->button(0), Qt::LeftButton);
    EXPECT_EQ(key("ThreadMode"), "0");
    QTest::mouseClick(f.button_cancel, Qt::LeftButton);
    EXPECT_EQ(key("ThreadMode"), "2");
    EXPECT_EQ(f.ThreadPriorityIndex(), 2);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Rejected);
}

TEST_F(PreferencesTest, DefaultThenCancelRestoresTheValuesFromBeforeTheDialogOpened)
{
    ztest::writeFile(ini(), kCustom);
    Preferences prefs;
    TForm_Preferences f(prefs);
    // The after-done index is set from outside before Default. Default emits afterDoneChanged with
    // 0, and Cancel returns the index to 4 and emits that as well.
    f.setAfterDoneIndex(4);
    f.show();
    QSignalSpy after(&f, &TForm_Preferences::afterDoneChanged);

    QTest::mouseClick(f.DefaultButton, Qt::LeftButton);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.CurrentValues(), DefaultPreferenceValues());
    EXPECT_EQ(key("ThreadMode"), "3");
    EXPECT_EQ(key("Snapshot"), setDir + "Snapshot");
    EXPECT_EQ(key("Snapshot_format"), "0");
    EXPECT_EQ(key("SoundFile"), progDir + "Complete.wav");
    EXPECT_EQ(key("Sound"), "1");
    EXPECT_EQ(key("ClipMode"), "1");
    EXPECT_EQ(key("Update"), "1");
    EXPECT_EQ(key("Autoupdate"), "1");
    EXPECT_EQ(key("Snapshot_count"), "7");  // the counter is not touched
    EXPECT_EQ(f.SnapshotCounter(), 7);
    ASSERT_EQ(after.count(), 1);
    EXPECT_EQ(after.at(0).at(0).toInt(), 0);

    QTest::mouseClick(f.button_cancel, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(IniFile(ini()).Read("Setup", "ThreadMode"), "2");
    // ReadPreferenceValues reads the file, so equality here shows that Cancel wrote every value
    // from kCustom back to disk.
    const TPreferenceValues restored = ReadPreferenceValues();
    EXPECT_EQ(restored, (TPreferenceValues{0, 2, "/home/u/shots", 4, "/home/u/bell.wav", false, false, false, 2}));
    EXPECT_EQ(f.AfterDoneIndex(), 4);
    EXPECT_EQ(after.last().at(0).toInt(), 4);

    // Opening again keeps the values; OK only closes.
    f.show();
    f.ComboBox2->setCurrentIndex(1);
    QTest::mouseClick(f.Button_OK, Qt::LeftButton);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(key("Snapshot_format"), "1");
}

TEST_F(PreferencesTest, EscapeCancelsToo)
{
    Preferences prefs;
    TForm_Preferences f(prefs);
    f.show();
    f.ComboBox2->setCurrentIndex(2);
    // Escape acts like Cancel: the format goes back to 0 in the dialog, and 0 is written even
    // though no file existed before.
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.SnapshotFormatIndex(), 0);
    EXPECT_EQ(key("Snapshot_format"), "0");
}

TEST_F(PreferencesTest, AfterDoneListAndMenuFollowEachOtherWithoutStoring)
{
    Preferences prefs;
    TForm_Preferences f(prefs);
    QSignalSpy after(&f, &TForm_Preferences::afterDoneChanged);
    // A choice in the list emits afterDoneChanged with the new index, and setAfterDoneIndex moves
    // the list's selection.
    f.ComboBox1->setCurrentIndex(5);  // "Shut Down" chosen in the list
    ASSERT_EQ(after.count(), 1);
    EXPECT_EQ(after.at(0).at(0).toInt(), 5);
    f.setAfterDoneIndex(2);  // the menu's "Open Destination Folder"
    EXPECT_EQ(f.AfterDoneIndex(), 2);
    EXPECT_EQ(f.ComboBox1->currentText(), "Open Destination Folder");
    // 99 lies outside the six entries and leaves the choice at 2.
    f.setAfterDoneIndex(99);
    EXPECT_EQ(f.AfterDoneIndex(), 2);
    EXPECT_FALSE(std::filesystem::exists(ini()));
}

TEST_F(PreferencesTest, UpdateNowAsksForTheCheck)
{
    Preferences prefs;
    TForm_Preferences f(prefs);
    QSignalSpy now(&f, &TForm_Preferences::updateNowRequested);
    QTest::mouseClick(f.Button_now, Qt::LeftButton);
    // Clicking the button and calling the slot directly each emit updateNowRequested once.
    f.Button_nowClick();
    EXPECT_EQ(now.count(), 2);
}

TEST_F(PreferencesTest, BrowseStartsInTheSnapshotFolderAndCancelChangesNothing)
{
    Preferences prefs;
    TForm_Preferences f(prefs);
    QString started;
    // The hook returns an empty string, which the dialog treats as no choice, and records the
    // folder it started in; the folder and the file stay unchanged.
    TForm_Preferences::setChooseHook([&](TForm_Preferences::Choose what, const QString& start) {
        EXPECT_EQ(what, TForm_Preferences::Choose::SnapshotFolder);
        started = start;
        return QString();
    });
    f.SorbButton1Click();
    EXPECT_EQ(started.toStdString(), setDir + "Snapshot");
    EXPECT_EQ(f.SnapshotFolder().toStdString(), setDir + "Snapshot");
    EXPECT_FALSE(std::filesystem::exists(ini()));
}

TEST_F(PreferencesTest, OpenOpensOnlyAnExistingFolder)
{
    QList<QUrl> opened;
    // The open hook records each URL and returns true, reporting success.
    Desktop::setOpenHook([&](const QUrl& u) {
        opened << u;
        return true;
    });
    Preferences prefs;
    TForm_Preferences f(prefs);
    const std::string folder = setDir + "shots";
    std::filesystem::create_directory(folder);
    const std::string program = setDir + "run.sh";
    ztest::writeFile(program, "#!/bin/sh\necho hi\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);

    // An executable file, a missing path and the empty text are all refused, so nothing is opened.
    for (const std::string& p : {program, setDir + "missing", std::string()}) {
        f.Edit2->setText(QString::fromStdString(p));
        QTest::mouseClick(f.bsSkinButton4, Qt::LeftButton);
    }
    EXPECT_TRUE(opened.isEmpty());
    f.Edit2->setText(QString::fromStdString(folder));
    QTest::mouseClick(f.bsSkinButton4, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QString::fromStdString(folder)));
}

TEST_F(PreferencesTest, AFailedWriteIsReportedOnceNamingTheFile)
{
    Preferences prefs;
    TForm_Preferences f(prefs);
    // A folder in the place of the temporary file makes every write fail, even for root.
    const QString blocker = QString::fromStdString(ini()) + ".tmp" + QString::number(::getpid());
    ASSERT_TRUE(QDir().mkdir(blocker));
    f.ComboBox2->setCurrentIndex(3);
    f.ComboBox3->setCurrentIndex(2);
    // Two writes fail but give only one warning, and it names the file; once the folder is
    // removed, writes succeed again and add no warning.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QString::fromStdString(ini()))) << warnings[0].toStdString();
    ASSERT_TRUE(QDir().rmdir(blocker));
    f.ComboBox2->setCurrentIndex(1);
    EXPECT_EQ(key("Snapshot_format"), "1");
    EXPECT_EQ(warnings.size(), 1);
}

// "Simultaneous conversions:" as a user sets it: typed key by key into its box, then OK. The
// value is stored at once, read back by the next start, held to the processor cores, put back
// by "Cancel" and reset by "Default"; the other keys stay as they were.
TEST_F(PreferencesTest, SimultaneousConversionsTypedIntoTheDialogAreStoredAndReadBack)
{
    const int cores = SetupIni::SimultaneousMax();
    // min keeps the wanted count valid on a one-core machine: with one core it is 1.
    const int want = std::min(2, cores);
    // Text that is not a number for Simultaneous reads as 1, the box's minimum.
    ztest::writeFile(ini(), std::string(kCustom) + "Simultaneous=many\n");
    Preferences prefs;
    TForm_Preferences f(prefs);
    QSpinBox* box = f.Edit_Simultaneous;
    EXPECT_EQ(box->value(), 1) << "text in the file gives one at a time";
    EXPECT_EQ(box->minimum(), 1);
    EXPECT_EQ(box->maximum(), cores);
    EXPECT_EQ(box->accessibleName(), "Simultaneous conversions");
    const QLabel* label = nullptr;
    for (const QLabel* l : f.findChildren<QLabel*>())
        if (l->text() == "Simultaneous conversions:")
            label = l;
    ASSERT_NE(label, nullptr);
    // The label's buddy is the box, so activating the label moves focus to the box.
    EXPECT_EQ(label->buddy(), box);

    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    box->setFocus();
    // Ctrl+A selects the box's text, so the typed digits replace it instead of being appended.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    // The spin box's validation rejects keystrokes that would go above its maximum.
    QTest::keyClicks(box, "999");  // more than the machine has: the box takes no such number
    EXPECT_LE(box->value(), cores);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QString::number(want));
    EXPECT_EQ(box->value(), want);
    EXPECT_EQ(key("Simultaneous"), std::to_string(want)) << "stored as soon as typed";
    QTest::mouseClick(f.Button_OK, Qt::LeftButton);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(f.SimultaneousCount(), want);
    EXPECT_EQ(prefs.Simultaneous(), want);
    // A new Preferences reads the file again, so this shows the value reached the disk.
    EXPECT_EQ(Preferences().Simultaneous(), want) << "the next start reads it";
    // Nothing else of the file changed.
    EXPECT_EQ(key("ThreadMode"), "2");
    EXPECT_EQ(key("Snapshot_format"), "4");
    EXPECT_EQ(key("Snapshot"), "/home/u/shots");

    // Typed, then "Cancel": the value from before the dialog opened.
    f.show();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, "1");
    EXPECT_EQ(key("Simultaneous"), "1");
    QTest::mouseClick(f.button_cancel, Qt::LeftButton);
    // Cancel restores the value from when this showing began, which the earlier OK left at want.
    EXPECT_EQ(key("Simultaneous"), std::to_string(want));
    EXPECT_EQ(box->value(), want);
    // "Default": one at a time.
    f.show();
    QTest::mouseClick(f.DefaultButton, Qt::LeftButton);
    // Default sets the box to 1 and writes it at once; OK keeps it, and a new Preferences reads it
    // back.
    EXPECT_EQ(box->value(), 1);
    EXPECT_EQ(key("Simultaneous"), "1");
    QTest::mouseClick(f.Button_OK, Qt::LeftButton);
    EXPECT_EQ(Preferences().Simultaneous(), 1);
    EXPECT_TRUE(warnings.isEmpty());
}

// The preferences without their dialog: read from Setup.ini, each value written at once; what
// is set elsewhere (a snapshot raises the counter) shows in the dialog.
TEST_F(PreferencesTest, PreferencesReadAndWriteSetupIniWithoutTheDialog)
{
    // Preferences works without the dialog: its values come from the file, and reading them does
    // not rewrite it.
    ztest::writeFile(ini(), kCustom);
    Preferences prefs;
    EXPECT_EQ(prefs.ThreadPriority(), 2);
    EXPECT_EQ(prefs.SnapshotFolder(), "/home/u/shots");
    EXPECT_EQ(prefs.SnapshotCounter(), 7);
    EXPECT_FALSE(prefs.Accuracy());
    EXPECT_EQ(ztest::readFile(ini()), kCustom);

    prefs.SetAccuracy(true);
    EXPECT_EQ(key("ClipMode"), "1");
    // kCustom's 7 plus one gives 8, written at once.
    prefs.RaiseSnapshotCounter();
    EXPECT_EQ(key("Snapshot_count"), "8");
    prefs.SetAfterDone(3);
    // SetAfterDone keeps the choice in memory only, and a dialog built afterwards still shows
    // index 3.
    EXPECT_EQ(key("AfterDone"), std::nullopt) << "the after-done choice is not stored";

    TForm_Preferences f(prefs);
    EXPECT_TRUE(f.Clip_1->isChecked());
    EXPECT_EQ(f.ComboBox1->currentIndex(), 3);
    // Changes made through Preferences while the dialog exists reach its controls: the counter box
    // and the folder text follow them, and the folder is written as well.
    prefs.SetSnapshotCounter(41);
    EXPECT_EQ(f.Edit4->value(), 41);
    prefs.SetSnapshotFolder("/elsewhere");
    EXPECT_EQ(f.Edit2->text(), "/elsewhere");
    EXPECT_EQ(key("Snapshot"), "/elsewhere");
}

}  // namespace
