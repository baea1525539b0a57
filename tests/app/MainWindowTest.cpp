#include "ProgramFolderFixture.h"

#include "app/ui/Application.h"
#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "controls/ui/MessageBox.h"
#include "convert/ConversionRun.h"
#include "convert/ui/Form_Convert.h"
#include "profiles/ProfileStore.h"
#include "media/FFmpegVCL.h"
#include "media/MediaLoader.h"
#include "settings/IniFile.h"
#include "support/Fixtures.h"
#include "tasks/TaskRules.h"
#include "tasks/ui/TaskTree.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Records every message box instead of showing it.
struct MessageLog {
    std::vector<QString> warnings;
    SkinMessage::Hook previous;
    MessageLog()
    {
        previous = SkinMessage::setHook([this](SkinMessage::Kind kind, const QString& text) {
            if (kind == SkinMessage::Kind::Warning)
                warnings.push_back(text);
            return true;
        });
    }
    ~MessageLog() { SkinMessage::setHook(previous); }
};

// The program's windows made as the program makes them, in a temporary program folder.
struct Program {
    TempProgramFolder folder{true, true};
    MessageLog messages;
    bool created = CreateProgramWindows();
    ~Program() { DestroyProgramWindows(); }
};

// The captions a user reads (the mnemonic's "&" is drawn as an underline), of the items shown.
QStringList captions(const QMenu* menu)
{
    QStringList out;
    for (const QAction* a : menu->actions())
        if (a->isVisible())
            out << (a->isSeparator() ? QString("-") : QString(a->text()).remove('&'));
    return out;
}

// The keys that open the items of a menu with Alt or in the open menu: one per item, no two
// alike.
QStringList mnemonics(const QList<QAction*>& items)
{
    QStringList out;
    for (const QAction* a : items) {
        if (a->isSeparator())
            continue;
        const qsizetype at = a->text().indexOf('&');
        out << (at >= 0 && at + 1 < a->text().size() ? a->text().mid(at + 1, 1).toLower() : "?");
    }
    return out;
}

TTree fileTask(const std::string& path, bool video = true)
{
    TTree t;
    t.FilePath = t.OutputName = path;
    t.FileName = path.substr(path.rfind('/') + 1);
    t.HasVideo = video;
    t.HasAudio = true;
    t.ProfileIndex = -1;
    t.ProfileName = t.EstimatedSize = "---";
    t.State = TRowState::NoProfile;
    t.Volume = -1;
    return t;
}

}  // namespace

TEST(MainWindow, MissingLibAVWarnsOnceAndMakesNoMainWindow)
{
    if (TFFmpegVCL::LibrariesLoaded())
        GTEST_SKIP() << "the media engine is already loaded in this process";
    TempProgramFolder folder(/*withLibAV=*/false, /*withFormatDat=*/true);
    MessageLog log;
    EXPECT_FALSE(CreateProgramWindows());
    EXPECT_EQ(Form1, nullptr);
    EXPECT_EQ(Form_Convert, nullptr);
    ASSERT_EQ(log.warnings.size(), 1u);
    EXPECT_EQ(log.warnings[0], "Can not find required files, please reinstall!");
}

// The box keeps its one sentence; why the loader refused the folder is in its details.
TEST(MainWindow, TheLoadersReasonGoesIntoTheWarningsDetails)
{
    if (TFFmpegVCL::LibrariesLoaded())
        GTEST_SKIP() << "the media engine is already loaded in this process";
    TempProgramFolder folder(/*withLibAV=*/false, /*withFormatDat=*/true);
    QDir().mkpath(QString::fromStdString(folder.Dir() + "LibAV"));
    MessageLog log;
    EXPECT_FALSE(CreateProgramWindows());
    ASSERT_EQ(log.warnings.size(), 1u);
    EXPECT_EQ(log.warnings[0], "Can not find required files, please reinstall!");
    const std::string reason = MediaLoader::LastError();
    EXPECT_NE(reason.find(folder.Dir() + "LibAV"), std::string::npos) << reason;
    EXPECT_EQ(SkinMessage::LastDetails().toStdString(), reason);
}

// Settings files that cannot be read: one warning names them, the program starts with the
// defaults. An empty "OutputDir" is the default folder.
TEST(MainWindow, UnreadableSettingsFilesWarnOnceAndGiveTheDefaults)
{
    TempProgramFolder folder(true, true);
    ztest::writeFile(folder.Dir() + "Setup.ini", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10));
    QDir().mkpath(QString::fromStdString(folder.Dir() + "User.ini"));
    {
        MessageLog log;
        ASSERT_TRUE(CreateProgramWindows());
        ASSERT_EQ(log.warnings.size(), 1u);
        EXPECT_EQ(log.warnings[0].toStdString(),
                  "Some settings could not be read; their defaults are used:\n" + folder.Dir() +
                      "Setup.ini is not a text file; its settings cannot be read\n" + folder.Dir() +
                      "User.ini is a folder, not a settings file");
        EXPECT_EQ(Form1->video_name1->text().toStdString(), folder.Dir() + "Output");
        DestroyProgramWindows();
    }
    QDir(QString::fromStdString(folder.Dir() + "User.ini")).removeRecursively();
    ztest::writeFile(folder.Dir() + "Setup.ini", "[Setup]\nOutputDir=\n");
    MessageLog log;
    ASSERT_TRUE(CreateProgramWindows());
    EXPECT_TRUE(log.warnings.empty());
    EXPECT_EQ(Form1->video_name1->text().toStdString(), folder.Dir() + "Output");
    DestroyProgramWindows();
}

// Settings files that are no files to read: a FIFO (nobody ever writes into it), a link to an
// endless device, a file far too large, and counters at the largest number. Each start ends
// with the window, the defaults and at most one warning, and leaves the file in its place.
TEST(MainWindow, HostileSettingsFilesGiveTheDefaultsAndOneWarning)
{
    struct Case {
        const char* name;
        const char* file;  // "Setup.ini" or "User.ini"
        std::function<void(const std::string& path)> make;
        std::string problem;  // after the file's path; empty: no warning
    } cases[] = {
        {"FIFO", "Setup.ini", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         " is not a regular file; its settings cannot be read"},
        {"user FIFO", "User.ini", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         " is not a regular file; its settings cannot be read"},
        {"endless device", "Setup.ini", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
         " is not a regular file; its settings cannot be read"},
        {"huge file", "Setup.ini",
         [](const std::string& p) {
             std::string text = "[Setup]\nOutputDir=/elsewhere\n";
             while (text.size() <= IniFile::kMaxBytes)
                 text += "; a comment line that only makes the file large, again and again\n";
             ztest::writeFile(p, text);
         },
         " is larger than 1 MiB; its settings cannot be read"},
        {"largest counters", "Setup.ini",
         [](const std::string& p) {
             ztest::writeFile(p, "[Setup]\nUpdate=0\nDate=2001-01-01\nDate_count=2147483647\n"
                                 "Snapshot_count=2147483647\n");
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempProgramFolder folder(true, true);
        const std::string path = folder.Dir() + c.file;
        c.make(path);
        const auto before = fs::symlink_status(path).type();
        MessageLog log;
        ASSERT_TRUE(CreateProgramWindows());
        Form1->show();
        QCoreApplication::processEvents();  // the first showing's update schedule
        if (c.problem.empty()) {
            EXPECT_TRUE(log.warnings.empty()) << log.warnings.front().toStdString();
        } else {
            ASSERT_EQ(log.warnings.size(), 1u);
            EXPECT_EQ(log.warnings[0].toStdString(),
                      "Some settings could not be read; their defaults are used:\n" + path + c.problem);
        }
        EXPECT_EQ(Form1->video_name1->text().toStdString(), folder.Dir() + "Output");
        Form1->hide();
        DestroyProgramWindows();
        EXPECT_EQ(fs::symlink_status(path).type(), before);
        if (std::string(c.name) == "largest counters") {
            // The day count reached its interval: it starts again rather than wrapping.
            EXPECT_EQ(IniFile(path).ReadInteger("Setup", "Date_count", -1), 0);
        } else if (std::string(c.name) == "huge file") {
            EXPECT_GT(fs::file_size(path), IniFile::kMaxBytes);  // left as it was
        }
    }
}

TEST(MainWindow, MissingFormatDatWarnsOnceAndMakesNoMainWindow)
{
    TempProgramFolder folder(/*withLibAV=*/true, /*withFormatDat=*/false);
    MessageLog log;
    EXPECT_FALSE(CreateProgramWindows());
    EXPECT_EQ(Form1, nullptr);
    ASSERT_EQ(log.warnings.size(), 1u);
    EXPECT_EQ(log.warnings[0], "Can not find required files, please reinstall!");
}

TEST(MainWindow, AllWindowsAreCreatedWithTheirNamesAndCaptions)
{
    Program p;
    ASSERT_TRUE(p.created);
    EXPECT_TRUE(p.messages.warnings.empty());
    const std::pair<QWidget*, const char*> windows[] = {
        {reinterpret_cast<QWidget*>(Form1), "Zandoval"},
        {reinterpret_cast<QWidget*>(Form_Convert), "Converting"},
        {reinterpret_cast<QWidget*>(Form_seting), "Profile settings"},
        {reinterpret_cast<QWidget*>(Form_effect), "Effect"},
        {reinterpret_cast<QWidget*>(Form_Merge), "Merge"},
        {reinterpret_cast<QWidget*>(Form_SavePro), "Save Profile As"},
        {reinterpret_cast<QWidget*>(Form_clip), "Clip"},
        {reinterpret_cast<QWidget*>(Form_Preferences), "Preferences"},
        {reinterpret_cast<QWidget*>(Form_info), "Information"},
        {reinterpret_cast<QWidget*>(Form_About), "About"},
        {reinterpret_cast<QWidget*>(Form_crop), "Crop"},
        {reinterpret_cast<QWidget*>(Form_Update), "Updating"},
    };
    for (const auto& [w, caption] : windows) {
        ASSERT_NE(w, nullptr) << caption;
        EXPECT_EQ(w->windowTitle(), caption);
    }
    EXPECT_NE(logo_flash, nullptr);
    EXPECT_EQ(Form1->size(), QSize(824, 528));
    EXPECT_EQ(Form1->NextTaskID, 0);
    ASSERT_NE(Form1->Run, nullptr);
    EXPECT_TRUE(Form1->Run->Queue().Jobs.empty());
    ASSERT_NE(Form1->Profiles, nullptr);
    EXPECT_FALSE(Form1->Profiles->Formats.empty());
}

// Every control the window is known by is there under its designer name, with its caption
// and the enabled state it starts with.
TEST(MainWindow, ControlsMenusAndStartStates)
{
    Program p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;

    const std::pair<const char*, bool> widgets[] = {
        {"Tree1", true}, {"MAIN_LOGO", true}, {"SorbButton_add", true},
        {"SorbButton_ADD1", true}, {"SorbButton_remove", false}, {"button_merge", false},
        {"button_clip", false}, {"button_effect", false}, {"Button_Crop", false},
        {"Button_profile", false}, {"SorbButton_RUN", false}, {"profile_bar", true},
        {"profile_bak", true}, {"Button_set", false}, {"Video_size", true},
        {"video_quality", true}, {"audio_quality", true}, {"video_name1", false},
        {"SorbButton5", true}, {"bsSkinButton1", true}, {"Panel1", true}, {"mmoLog", true},
        {"SorbButton_play", false}, {"SorbButton_pause", false}, {"SorbButton_stop", false},
        {"SorbButton_shot", false}, {"SorbButton_open", true}, {"bsSkinSlider2", false},
        {"PLAY_BAR", false}, {"Label7", true}, {"Label8", true}, {"Label9", true},
        {"SOUND_VOL", false}, {"SOUND_ON", true}, {"SOUND_OFF", true},
    };
    for (const auto& [name, enabled] : widgets) {
        QWidget* w = f->findChild<QWidget*>(name);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_EQ(w->isEnabled(), enabled) << name;
    }
    EXPECT_TRUE(f->Button_profile->isHidden());
    EXPECT_TRUE(f->profile_bak->isHidden());
    EXPECT_TRUE(f->mmoLog->isHidden());
    EXPECT_TRUE(f->SOUND_OFF->isHidden());
    EXPECT_EQ(f->MAIN_LOGO->pos(), QPoint(299, 23));
    EXPECT_EQ(f->Panel1->size(), QSize(280, 209));
    EXPECT_EQ(f->profile_bar->size(), QSize(488, 21));
    EXPECT_EQ(f->Label7->text(), "00:00:00.000");
    EXPECT_EQ(f->Label8->text(), "00:00:00.000");
    EXPECT_EQ(f->Label9->text(), "/");
    EXPECT_EQ(f->bsSkinSlider2->maximum(), 270);
    EXPECT_EQ(f->SOUND_VOL->maximum(), 128);
    EXPECT_EQ(f->SOUND_VOL->value(), 128);
    EXPECT_EQ(f->PLAY_BAR->size(), QSize(1, 5));
    EXPECT_EQ(f->Button_set->text(), "Advanced");
    EXPECT_EQ(f->bsSkinButton1->text(), "Open");
    EXPECT_TRUE(f->video_name1->isReadOnly());

    QStringList menus;
    for (const QAction* a : f->menuBar()->actions())
        menus << QString(a->text()).remove('&');
    EXPECT_EQ(menus, QStringList({"File", "Edit", "Tools", "Actions", "Help"}));
    for (const QList<QAction*>& items :
         {f->menuBar()->actions(), f->File1->actions(), f->Edit1->actions(), f->Tools1->actions(),
          f->Actions1->actions(), f->AfterDone1->actions(), f->Help1->actions(),
          f->TreePopupMenu->actions()}) {
        const QStringList keys = mnemonics(items);
        EXPECT_FALSE(keys.contains("?")) << keys.join(' ').toStdString();
        EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size())
            << keys.join(' ').toStdString();
    }
    EXPECT_EQ(captions(f->File1), QStringList({"Add Files", "Add Folder", "Information",
                                               "Preferences...", "-", "Exit"}));
    EXPECT_EQ(captions(f->Edit1), QStringList({"Remove", "Clear", "Select All",
                                               "Profile Settings", "Check All",
                                               "Uncheck All"}));
    EXPECT_EQ(captions(f->Tools1),
              QStringList({"Add Profile", "Merge", "Clip", "Crop", "Effects"}));
    EXPECT_EQ(captions(f->Actions1), QStringList({"Start Conversion", "After Done"}));
    EXPECT_EQ(captions(f->AfterDone1),
              QStringList({"No Action", "Exit", "Open Destination Folder",
                           "Exit and Open Destination Folder", "Restart Computer",
                           "Shut Down"}));
    EXPECT_EQ(captions(f->Help1),
              QStringList({"Home Page", "Product Page", "Help", "Email", "About"}));
    EXPECT_EQ(captions(f->TreePopupMenu),
              QStringList({"Change Profile", "Add Effect", "Add Clip", "Add Crop", "-",
                           "Remove", "Clear", "Check All", "Uncheck All", "-",
                           "Information"}));
    EXPECT_EQ(captions(f->TrayPopupMenu2), QStringList({"Open Window", "Pause", "Exit"}));
    EXPECT_TRUE(f->NoActions1->isChecked());

    // Menu items off at start; the others on.
    for (QAction* a : {f->Information1, f->Remove2, f->Clear1, f->SelectAll1,
                       f->ProfileSettings1, f->CheckAll1, f->UncheckAll1, f->casdf1, f->Merge1,
                       f->Clip1, f->Crop1, f->Effects1})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    for (QAction* a : {f->N1231, f->N34531, f->N5671, f->Exit1, f->StartConversion1,
                       f->HomePage1, f->ProductPage1, f->Help2, f->Email1, f->About1})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    // Menu items are known by their designer names too.
    for (const char* name : {"N1231", "Remove2", "casdf1", "StartConversion1", "ShutDown1",
                             "ExitandOpenDestinaltionFolder1", "ChangeProfile1", "INFO1",
                             "OpenWindow1", "Pause1", "Exit2"})
        EXPECT_NE(f->findChild<QAction*>(name), nullptr) << name;

    // The task list: six columns with their captions and widths, grey ground.
    QHeaderView* h = f->Tree1->header();
    // (Name, profile and state share what the others leave of the list's width.)
    const std::pair<const char*, int> columns[] = {{"File Name", -1}, {"Duration", 60},
                                                   {"Size", 60},       {"Profile", -1},
                                                   {"Estimated Size", 86}, {"States", -1}};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(f->Tasks()->headerData(c, Qt::Horizontal).toString(), columns[c].first);
        // At least its width; wider where the desktop's font needs it.
        if (columns[c].second > 0) {
            EXPECT_GE(h->sectionSize(c), columns[c].second) << c;
            // Its texts whole; its caption whole, or wrapped between words where the list is narrow.
            EXPECT_GE(h->sectionSize(c), TTaskTree::FittingWidth(c, columns[c].second, f->Tree1->font(), true)) << c;
            EXPECT_LE(h->sectionSize(c), TTaskTree::FittingWidth(c, columns[c].second, f->Tree1->font())) << c;
        }
    }
    EXPECT_TRUE(h->sectionsMovable());
    EXPECT_EQ(f->Tree1->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(f->Tree1->palette().color(QPalette::Base), QColor(242, 242, 242));
    EXPECT_EQ(f->Tree1->palette().color(QPalette::Inactive, QPalette::Highlight),
              f->Tree1->palette().color(QPalette::Active, QPalette::Highlight));
}

TEST(MainWindow, OutputFolderComesFromSetupIni)
{
    {
        Program p;
        ASSERT_TRUE(p.created);
        EXPECT_EQ(Form1->video_name1->text().toStdString(), p.folder.Dir() + "Output");
    }
    TempProgramFolder folder(true, true);
    IniFile(folder.Dir() + "Setup.ini").WriteString("Setup", "OutputDir", "/data/converted");
    ASSERT_TRUE(CreateProgramWindows());
    EXPECT_EQ(Form1->video_name1->text(), "/data/converted");
    DestroyProgramWindows();
}

// Selecting rows previews their file (the probe's duration in the total-time label) and
// follows the task list's rules; a parameter row never takes the focus.
TEST(MainWindow, SelectionPreviewsAndParameterRowsRefuseTheFocus)
{
    Program p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    QTemporaryDir media;
    const std::string a = media.filePath("a.mp4").toStdString();
    const std::string b = media.filePath("b.mp4").toStdString();
    ztest::ClipSpec twoSeconds;
    twoSeconds.seconds = 2.0;
    ASSERT_TRUE(ztest::makeClip(a));
    ASSERT_TRUE(ztest::makeClip(b, twoSeconds));

    TaskModel* m = f->Tasks();
    TaskRow* rowA = m->AddChild(nullptr, fileTask(a), true);
    rowA->data.Brightness = 10;
    TaskRow* effect = f->ApplyEditRow(rowA, 0);
    EXPECT_TRUE(rowA->data.EffectOn);
    EXPECT_TRUE(f->Tree1->IsExpanded(effect));
    EXPECT_TRUE(f->Tree1->IsSelected(effect));
    TTree merge;
    merge.FilePath = merge.FileName = merge.OutputName = "Merged Item 1";
    merge.IsMerge = true;
    merge.HasVideo = true;
    merge.ProfileIndex = -1;
    TaskRow* mergeRow = m->AddChild(nullptr, merge, true);
    m->AddChild(mergeRow, fileTask(b), false);
    m->AddChild(mergeRow, fileTask(a), false);

    f->Tree1->SelectOnly(rowA);
    EXPECT_EQ(f->CurrentPreviewFile, a);
    EXPECT_EQ(f->Label7->text(), "00:00:01.000");
    EXPECT_TRUE(f->SorbButton_play->isEnabled());
    EXPECT_FALSE(f->Button_set->isEnabled());  // no profile yet

    // A second row added with Ctrl keeps the preview of the first.
    f->Tree1->SetSelected(mergeRow, true);
    EXPECT_EQ(f->CurrentPreviewFile, a);

    // A merge row previews its first member.
    f->Tree1->SelectOnly(mergeRow);
    EXPECT_EQ(f->CurrentPreviewFile, b);
    EXPECT_EQ(f->Label7->text(), "00:00:02.000");

    // Clicking a parameter row leaves the focus on the previous row and selects it again.
    f->MAIN_LOGO->hide();  // as adding the first file does
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    f->Tree1->SelectOnly(effect);
    TaskRow* param = effect->Child(0);
    const QRect r = f->Tree1->visualRect(m->IndexOf(param));
    ASSERT_TRUE(r.isValid());
    QTest::mouseClick(f->Tree1->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(f->Tree1->FocusedRow(), effect);
    EXPECT_EQ(f->Tree1->SelectedRows(), std::vector<TaskRow*>{effect});
    // Nor can the keyboard move the focus there.
    QTest::keyClick(f->Tree1, Qt::Key_Down);
    EXPECT_EQ(f->Tree1->FocusedRow(), effect);

    // A right click selects the row under the mouse; a double click folds a row up and out.
    f->Tree1->SetExpanded(mergeRow, true);
    QApplication::processEvents();
    // (Through the window, as the platform delivers them, so the context menu event follows.)
    const QPoint mp = f->Tree1->viewport()->mapTo(
        f, f->Tree1->visualRect(m->IndexOf(mergeRow, 1)).center());
    QTest::mouseClick(f->windowHandle(), Qt::RightButton, {}, mp);
    EXPECT_EQ(f->Tree1->SelectedRows(), std::vector<TaskRow*>{mergeRow});
    EXPECT_TRUE(QTest::qWaitFor([&] { return f->TreePopupMenu->isVisible(); }, 2000));
    EXPECT_FALSE(f->AddClip1->isEnabled());  // a merge row has no clip
    f->TreePopupMenu->close();
    f->Tree1->grab().save(QString::fromStdString(ztest::artifactsDir()) + "/task_list.png");
    const QPoint vp = f->Tree1->viewport()->mapFrom(f, mp);
    QTest::mouseDClick(f->Tree1->viewport(), Qt::LeftButton, {}, vp);
    EXPECT_FALSE(f->Tree1->IsExpanded(mergeRow));
    QTest::mouseDClick(f->Tree1->viewport(), Qt::LeftButton, {}, vp);
    EXPECT_TRUE(f->Tree1->IsExpanded(mergeRow));

    // Clicking an empty part of the list selects nothing: the preview is forgotten and the
    // commands that need a selection are disabled after the repaint.
    f->Tree1->ClearSelection();
    f->Tree1AfterPaint();
    EXPECT_EQ(f->CurrentPreviewFile, "");
    EXPECT_FALSE(f->SorbButton_remove->isEnabled());
    EXPECT_FALSE(f->Remove2->isEnabled());
    EXPECT_FALSE(f->SorbButton_play->isEnabled());
    EXPECT_TRUE(f->Clear1->isEnabled());
}

// The check box of an edit row switches its edit; the enabling after a repaint follows the
// selected task; the context menu reads the row under the mouse.
TEST(MainWindow, CheckBoxesAndCommandEnabling)
{
    Program p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    TaskModel* m = f->Tasks();

    f->Tree1AfterPaint();
    for (QAction* a : {f->Clear1, f->Clear2, f->SelectAll1, f->CheckAll1, f->CheckAll2,
                       f->UncheckAll1, f->UncheckAll2, f->StartConversion1})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();

    TaskRow* video = m->AddChild(nullptr, fileTask("/none/a.avi"), true);
    TaskRow* audio = m->AddChild(nullptr, fileTask("/none/b.mp3", false), true);
    video->data.ClipEnd = 1'000'000;
    TaskRow* clip = f->ApplyEditRow(video, 1);
    ASSERT_TRUE(video->data.ClipOn);

    // The user unchecks the clip row: the task's clip is off, its times stay.
    ASSERT_TRUE(m->setData(m->IndexOf(clip), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(video->data.ClipOn);
    EXPECT_EQ(video->data.ClipEnd, 1'000'000);
    // Check All checks tasks directly and leaves edit rows alone.
    m->SetCheckState(video, CheckState::Unchecked);
    f->CheckAll1Click();
    EXPECT_TRUE(video->IsChecked());
    EXPECT_FALSE(clip->IsChecked());
    EXPECT_FALSE(video->data.ClipOn);

    f->Tree1->SelectOnly(audio);
    f->Tree1AfterPaint();
    EXPECT_TRUE(f->SorbButton_remove->isEnabled());
    EXPECT_TRUE(f->button_clip->isEnabled());
    EXPECT_FALSE(f->button_effect->isEnabled());
    EXPECT_FALSE(f->Button_Crop->isEnabled());
    EXPECT_FALSE(f->Crop1->isEnabled());
    EXPECT_FALSE(f->SorbButton_RUN->isEnabled());  // nothing is "Ready"

    audio->data.State = TRowState::Ready;
    f->Tree1AfterPaint();
    EXPECT_TRUE(f->SorbButton_RUN->isEnabled());
    EXPECT_TRUE(f->StartConversion1->isEnabled());

    // Nothing changes while the progress dialog shows.
    Form_Convert->show();
    audio->data.State = TRowState::Done;
    f->Tree1AfterPaint();
    EXPECT_TRUE(f->SorbButton_RUN->isEnabled());
    Form_Convert->hide();
    f->Tree1AfterPaint();
    EXPECT_FALSE(f->SorbButton_RUN->isEnabled());

    EXPECT_EQ(f->Tree1GetPopupMenu(audio), f->TreePopupMenu);
    EXPECT_TRUE(f->Remove1->isEnabled());
    EXPECT_FALSE(f->Effect1->isEnabled());
    EXPECT_FALSE(f->AddCrop1->isEnabled());
    EXPECT_TRUE(f->AddClip1->isEnabled());
    f->Tree1GetPopupMenu(video);  // not selected
    EXPECT_FALSE(f->Remove1->isEnabled());
    EXPECT_TRUE(f->Clear2->isEnabled());

    f->Tree1->ClearSelection();
    f->Tree1Click();
    EXPECT_FALSE(f->SorbButton_remove->isEnabled());
    EXPECT_FALSE(f->button_clip->isEnabled());
}

TEST(MainWindow, SecondCopyRestoresAMinimisedWindow)
{
    Program p;
    ASSERT_TRUE(p.created);
    Form1->ActivateFromSecondCopy();  // not shown yet (splash time): stays hidden
    EXPECT_FALSE(Form1->isVisible());
    Form1->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    Form1->showMinimized();
    Form1->ActivateFromSecondCopy();
    EXPECT_FALSE(Form1->isMinimized());
    EXPECT_TRUE(Form1->isVisible());
}

// Closing before any conversion only mutes the player; after a run the media components are
// shut down (the probe freed) and the run flag goes back to -1.
TEST(MainWindow, ClosingFollowsTheRunFlag)
{
    {
        Program p;
        ASSERT_TRUE(p.created);
        Form1->close();
        EXPECT_NE(Form1->AVProbe1, nullptr);
        EXPECT_EQ(Form1->FFVCL->Tag, -1);
    }
    Program p;
    ASSERT_TRUE(p.created);
    Form1->FFVCL->Tag = 0;  // a run has ended
    Form1->FFVCL->OnProgress = [](TFFmpegVCL*, const TProgressInfo&) {};
    Form1->close();
    EXPECT_EQ(Form1->AVProbe1, nullptr);
    EXPECT_EQ(Form1->FFVCL->Tag, -1);
    EXPECT_FALSE(Form1->FFVCL->OnProgress);
}
