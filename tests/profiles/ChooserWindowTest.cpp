// The profile menu, the profile bar and the quick output settings on the real main window.
#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "profiles/ProfileMenu.h"
#include "profiles/ProfileStore.h"
#include "profiles/ui/ProfileMenuItems.h"
#include "settings/IniFile.h"
#include "settings/SetupIni.h"
#include "support/WindowProgram.h"
#include "tasks/TaskRules.h"
#include "tasks/ui/TaskTree.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <QWidgetAction>

#include <gtest/gtest.h>

namespace {

std::string videoClip()
{
    return ztest::sharedClip("video.avi");
}

std::string toneClip()
{
    ztest::ClipSpec shape;
    shape.video = false;
    return ztest::sharedClip("tone.mp3", shape);
}

QMenu* submenu(TForm1* f, int category)
{
    return f->PROMenu->findChild<QMenu*>(QString::fromStdString(ProfileMenu::TopItemName(category)),
                                         Qt::FindDirectChildrenOnly);
}

QAction* item(TForm1* f, int category, char letter, int32_t p)
{
    QMenu* sub = submenu(f, category);
    if (!sub)
        return nullptr;
    const QString name = QString(letter) + QString::number(p);
    for (QAction* a : sub->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

std::vector<std::string> names(QMenu* menu)
{
    std::vector<std::string> out;
    for (QAction* a : menu->actions())
        out.push_back(a->objectName().toStdString());
    return out;
}

const TFormat& profile(TForm1* f, int32_t p)
{
    return f->Profiles->Formats[static_cast<size_t>(p)];
}

// A second video profile of "Common Video" (the first is the default, profile 0) and the
// first of "Common Audio".
int32_t otherVideoProfile(TForm1* f)
{
    return f->Profiles->ProfilesOfCategory(1).at(1);
}
int32_t audioProfile(TForm1* f)
{
    return f->Profiles->ProfilesOfCategory(2).at(0);
}

// "Default" and the recent list as Setup.ini holds them.
std::string proFilesSection(const std::string& dir)
{
    const IniFile::Section s = IniFile(dir + "Setup.ini").ReadSection("ProFiles");
    std::string out = "Default=" + s.ReadString("Default", "") + ";";
    for (int k = 1; k <= 10; ++k)
        out += s.ReadString("Recent_" + std::to_string(k), "") + ";";
    return out;
}

TEST(ProfileChooser, TheMenuListsEveryCategoryWithItsProfiles)
{
    ztest::WindowProgram p([](const std::string& dir) {
        ztest::writeFile(dir + "Setup.ini", "[ProFiles]\nRecent_1=3\nRecent_2=-1\nRecent_3=1\n");
        ztest::writeFile(dir + "User.ini", "[Save_1]\nIndex=0\nName=Mine\ncategoryid=4\n");
    });
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    ProfileStore& store = *f->Profiles;

    EXPECT_EQ(names(f->PROMenu), (std::vector<std::string>{"R0", "R1", "R2", "R3", "R4"}));
    QStringList captions;
    for (QAction* a : f->PROMenu->actions()) {
        captions << a->text();
        auto* w = qobject_cast<QWidgetAction*>(a)->defaultWidget();
        EXPECT_EQ(w->sizeHint(), QSize(130, 25));
    }
    EXPECT_EQ(captions, (QStringList{"Recent", "Common Video", "Common Audio", "YouTube Video",
                                     "User Defined"}));

    EXPECT_EQ(names(submenu(f, 0)), (std::vector<std::string>{"H3", "H1"}));
    for (int c = 1; c <= 4; ++c) {
        std::vector<std::string> expected;
        for (int32_t i : store.ProfilesOfCategory(c))
            expected.push_back("C" + std::to_string(i));
        EXPECT_EQ(names(submenu(f, c)), expected) << c;
    }
    EXPECT_EQ(names(submenu(f, 4)),
              std::vector<std::string>{"C" + std::to_string(store.BuiltInHigh + 1)});

    // Every profile item is as high as its description needs and names its profile.
    for (int c = 0; c <= 4; ++c)
        for (QAction* a : submenu(f, c)->actions()) {
            const int32_t i = ProfileMenu::ProfileOfItem(a->objectName().toStdString());
            ASSERT_TRUE(store.IsProfile(i));
            EXPECT_EQ(a->text().toStdString(), profile(f, i).Name);
            EXPECT_EQ(a->toolTip(), a->text());
            EXPECT_EQ(qobject_cast<QWidgetAction*>(a)->defaultWidget()->sizeHint(),
                      QSize(380, ProfileMenu::ProfileItemHeight(profile(f, i).Description)));
        }

    // What the user sees: the menu and one submenu, drawn by the program.
    f->show();
    f->PROMenu->popup(QPoint(100, 300));
    f->PROMenu->setActiveAction(f->PROMenu->actions().at(1));
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(f->PROMenu, &right);
    ASSERT_TRUE(submenu(f, 1)->isVisible());
    f->PROMenu->grab().save(QString::fromStdString(ztest::artifactsDir() + "/profile-menu.png"));
    submenu(f, 1)->grab().save(
        QString::fromStdString(ztest::artifactsDir() + "/profile-menu-common-video.png"));
    f->PROMenu->close();
}

TEST(ProfileChooser, ChoosingAProfileAppliesRecordsAndShowsIt)
{
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    f->AddFiles({videoClip()});
    TaskRow* row = f->Tasks()->TopLevel(0);
    ASSERT_EQ(row->data.ProfileIndex, 0);

    const int32_t chosen = otherVideoProfile(f);
    QAction* a = item(f, 1, 'C', chosen);
    ASSERT_NE(a, nullptr);
    const int position = static_cast<int>(submenu(f, 1)->actions().indexOf(a));
    // Chosen as a user does: the menu open, the item active, Enter.
    f->show();
    f->PROMenu->popup(QPoint(100, 300));
    f->PROMenu->setActiveAction(f->PROMenu->actions().at(1));
    ASSERT_TRUE(submenu(f, 1)->isVisible());
    submenu(f, 1)->setActiveAction(a);
    QTest::keyClick(submenu(f, 1), Qt::Key_Return);
    EXPECT_FALSE(f->PROMenu->isVisible());

    EXPECT_EQ(row->data.ProfileIndex, chosen);
    EXPECT_EQ(row->data.ProfileName, profile(f, chosen).Name);
    EXPECT_EQ(row->data.State, TRowState::Ready);
    EXPECT_EQ(row->data.EstimatedSize, OutputSettings::EstimateSize(row->data.Duration, row->data));
    EXPECT_EQ(f->Profiles->CurrentProfile, chosen);
    EXPECT_EQ(f->Profiles->CurrentProfileName, profile(f, chosen).Name);
    EXPECT_EQ(f->Profiles->CurrentCategory, 1);
    EXPECT_EQ(SetupIni::DefaultProfile(), chosen);
    EXPECT_EQ(SetupIni::Recent(1), chosen);
    EXPECT_EQ(SetupIni::LastClickRoot(), "R1");
    EXPECT_EQ(SetupIni::LastClickSubitem(), position);
    EXPECT_EQ(names(submenu(f, 0)), std::vector<std::string>{"H" + std::to_string(chosen)});
    EXPECT_TRUE(f->Button_set->isEnabled());
    EXPECT_FALSE(f->ProfileUpdating);

    // Chosen again from "Recent", with a click: the rows and LastClick change, the recent list
    // does not (the profile is current already).
    const std::string before = proFilesSection(p.Dir());
    row->data.State = TRowState::Done;
    f->PROMenu->popup(QPoint(100, 300));
    f->PROMenu->setActiveAction(f->PROMenu->actions().at(0));
    QMenu* recent = submenu(f, 0);
    ASSERT_TRUE(recent->isVisible());
    QAction* h = recent->actions().at(0);
    QTest::mouseClick(recent, Qt::LeftButton, {}, recent->actionGeometry(h).center());
    EXPECT_EQ(row->data.State, TRowState::Ready);
    EXPECT_EQ(SetupIni::LastClickRoot(), "R0");
    EXPECT_EQ(SetupIni::LastClickSubitem(), 0);
    EXPECT_EQ(proFilesSection(p.Dir()), before);

    // Pressing the profile bar opens "Recent" by itself, on the remembered item.
    f->profile_barMouseDown(Qt::LeftButton);
    EXPECT_TRUE(f->PROMenu->isVisible());
    ASSERT_TRUE(recent->isVisible());
    EXPECT_EQ(recent->activeAction(), nullptr);
    auto* remembered = qobject_cast<TProfileMenuItem*>(
        qobject_cast<QWidgetAction*>(recent->actions().at(0))->defaultWidget());
    ASSERT_NE(remembered, nullptr);
    EXPECT_TRUE(remembered->Remembered());
    EXPECT_FALSE(f->OpenLastCategory);
    f->PROMenu->close();
    EXPECT_FALSE(recent->isVisible());

    // "Change Profile" never opens a submenu by itself.
    f->ChangeProfile1Click();
    EXPECT_TRUE(f->PROMenu->isVisible());
    for (int c = 0; c < ProfileMenu::kCategories; ++c)
        EXPECT_FALSE(submenu(f, c)->isVisible()) << c;
    f->PROMenu->close();

    // The bar's right button opens nothing.
    f->profile_barMouseDown(Qt::RightButton);
    EXPECT_FALSE(f->PROMenu->isVisible());
}

// The wheel scrolls a category taller than the screen; the menu opens whole the next time.
void wheelToTheEnd(QMenu* menu)
{
    for (int i = 0; i < 80; ++i) {
        const QPointF at(menu->width() / 2.0, menu->height() / 2.0);
        QWheelEvent wheel(at, menu->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(menu, &wheel);
    }
}

TEST(ProfileChooser, AScrolledCategoryOpensWholeAgainAndThePressedBarOpensTheRememberedOne)
{
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    f->AddFiles({videoClip()});
    f->show();
    QMenu* video = submenu(f, 1);
    auto openVideo = [&] {
        f->ChangeProfile1Click();  // the menu without a submenu
        f->PROMenu->setActiveAction(f->PROMenu->actions().at(1));
        return video->isVisible();
    };
    ASSERT_TRUE(openVideo());
    const QRect whole = video->geometry();
    ASSERT_GT(video->actionGeometry(video->actions().last()).top(), video->height())
        << "the category must be taller than the screen";

    // Scrolled to its end, its last item chosen with the mouse.
    wheelToTheEnd(video);
    QAction* last = video->actions().last();
    ASSERT_TRUE(video->rect().contains(video->actionGeometry(last).center()));
    QTest::mouseClick(video, Qt::LeftButton, {}, video->actionGeometry(last).center());
    EXPECT_FALSE(f->PROMenu->isVisible());
    EXPECT_EQ(SetupIni::LastClickRoot(), "R1");
    EXPECT_EQ(SetupIni::LastClickSubitem(), video->actions().size() - 1);
    ASSERT_TRUE(openVideo());
    EXPECT_EQ(video->geometry(), whole);

    // Scrolled to its end and left with Esc.
    wheelToTheEnd(video);
    QTest::keyClick(video, Qt::Key_Escape);
    EXPECT_FALSE(video->isVisible());
    f->PROMenu->close();
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(openVideo()) << round;
        EXPECT_EQ(video->geometry(), whole) << round;
        f->PROMenu->close();
    }

    // The bar pressed and let go with the mouse: "Common Video", where the last choice was made,
    // opens by itself and stays open.
    const QPoint onBar = f->profile_bar->rect().center();
    QTest::mousePress(f->profile_bar, Qt::LeftButton, {}, onBar);
    ASSERT_TRUE(f->PROMenu->isVisible());
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    QTest::mouseRelease(popup, Qt::LeftButton, {}, popup->mapFromGlobal(f->profile_bar->mapToGlobal(onBar)));
    QCoreApplication::processEvents();
    EXPECT_TRUE(f->PROMenu->isVisible());
    EXPECT_TRUE(video->isVisible());
    EXPECT_EQ(video->activeAction(), nullptr);
    EXPECT_FALSE(f->OpenLastCategory);
    f->PROMenu->close();
}

TEST(ProfileChooser, AVideoProfileSkipsFilesWithoutVideo)
{
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    f->AddFiles({videoClip(), toneClip()});
    TaskRow* video = f->Tasks()->TopLevel(0);
    TaskRow* audio = f->Tasks()->TopLevel(1);
    ASSERT_EQ(audio->data.ProfileName, "---");

    const int32_t chosen = otherVideoProfile(f);
    f->Tree1->SelectAllVisible();
    item(f, 1, 'C', chosen)->trigger();
    EXPECT_EQ(video->data.ProfileIndex, chosen);
    EXPECT_EQ(audio->data.ProfileIndex, -1);
    EXPECT_EQ(audio->data.State, TRowState::NoProfile);
    // One row took it, so it is the current profile now.
    EXPECT_EQ(f->Profiles->CurrentProfile, chosen);
    EXPECT_EQ(SetupIni::Recent(1), chosen);

    // No selected row takes it: rows, bar, current profile and recent list stay.
    f->Tree1->SelectOnly(audio);
    f->Button_set->setEnabled(false);
    const std::string before = proFilesSection(p.Dir());
    item(f, 1, 'C', 0)->trigger();
    EXPECT_EQ(audio->data.ProfileIndex, -1);
    EXPECT_EQ(f->Profiles->CurrentProfile, chosen);
    EXPECT_EQ(proFilesSection(p.Dir()), before);
    EXPECT_TRUE(f->Button_set->isEnabled());

    // An audio profile fits both.
    f->Tree1->SelectAllVisible();
    item(f, 2, 'C', audioProfile(f))->trigger();
    EXPECT_EQ(video->data.ProfileIndex, audioProfile(f));
    EXPECT_EQ(audio->data.ProfileIndex, audioProfile(f));
    EXPECT_EQ(audio->data.State, TRowState::Ready);
    // The lists show the last row; an audio profile has no frame sizes.
    EXPECT_EQ(f->OutputListsTaskID, audio->data.ID);
    EXPECT_EQ(f->Video_size->count(), 0);
    EXPECT_GT(f->audio_quality->count(), 0);

    // With nothing selected, choosing changes nothing.
    f->Tree1->ClearSelection();
    item(f, 1, 'C', 0)->trigger();
    EXPECT_EQ(video->data.ProfileIndex, audioProfile(f));
    EXPECT_FALSE(f->ProfileUpdating);
}

TEST(ProfileChooser, TheBarShowsItsLooksAndNamesWithoutAmpersands)
{
    ztest::WindowProgram p([](const std::string& dir) {
        ztest::writeFile(dir + "User.ini",
                         "[Save_1]\nIndex=0\nName=Tom & Jerry\ncategoryid=4\nWidth=320\n"
                         "Height=240\nVideo_Bitrate=768000\nAudio_Bitrate=96000\n");
    });
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    f->AddFiles({videoClip()});
    const int32_t mine = f->Profiles->BuiltInHigh + 1;
    item(f, 4, 'C', mine)->trigger();
    EXPECT_EQ(f->Tasks()->TopLevel(0)->data.ProfileName, "Tom & Jerry");
    EXPECT_EQ(f->Profiles->CurrentProfileName, "Tom  Jerry");
    EXPECT_EQ(f->Profiles->CurrentCategory, 4);
    EXPECT_EQ(SetupIni::LastClickRoot(), "R4");

    // The three looks come from the bands of profile_bak; the category icon sits at the left.
    const QImage bak = f->profile_bak->pixmap().toImage();
    const auto lookAt = [&](int x, int y) { return f->profile_bar->Picture().pixel(x, y); };
    f->profile_barMouseEnter();
    EXPECT_EQ(lookAt(470, 10), bak.pixel(470, 21 + 10));
    f->profile_barMouseLeave();
    EXPECT_EQ(lookAt(470, 10), bak.pixel(470, 10));
    f->profile_barMouseDown(Qt::LeftButton);
    EXPECT_EQ(lookAt(470, 10), bak.pixel(470, 42 + 10));
    f->PROMenu->close();  // the bar goes back to normal as the menu closes
    EXPECT_EQ(lookAt(470, 10), bak.pixel(470, 10));
    int iconPixels = 0;
    for (int y = 2; y < 18; ++y)
        for (int x = 5; x < 21; ++x)
            iconPixels += lookAt(x, y) != bak.pixel(x, y);
    EXPECT_GT(iconPixels, 20);
    f->profile_bar->grab().save(QString::fromStdString(ztest::artifactsDir() + "/profile-bar.png"));
}

// ---- Quick output settings ----

TEST(QuickSettings, AChangeMakesADoneRowReadyAndEnablesStart)
{
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    f->AddFiles({videoClip()});
    TaskRow* row = f->Tasks()->TopLevel(0);
    row->data.State = TRowState::Done;
    f->Tree1AfterPaint();
    EXPECT_FALSE(f->SorbButton_RUN->isEnabled());

    // A task of 60 seconds at 1000 kbps video and 128 kbps audio is estimated at 8.46 MB.
    row->data.Duration = 60'000'000;
    ASSERT_EQ(row->data.Audio_Bitrate, 128000);
    f->video_quality->setCurrentIndex(f->video_quality->findText("1000 kbps"));
    EXPECT_EQ(row->data.Video_Bitrate, 1'000'000);
    EXPECT_EQ(row->data.State, TRowState::Ready);
    EXPECT_EQ(row->data.EstimatedSize, "8.46 MB");
    EXPECT_EQ(f->Tasks()->data(f->Tasks()->IndexOf(row, TaskModel::ColEstimatedSize)).toString(),
              "8.46 MB");
    f->Tree1AfterPaint();
    EXPECT_TRUE(f->SorbButton_RUN->isEnabled());

    // "Keep Original" takes the source's size; the dialog's list follows the quick one.
    f->Video_size->setCurrentIndex(f->Video_size->findText("Keep Original"));
    EXPECT_EQ(row->data.Width, 160);
    EXPECT_EQ(row->data.Height, 120);
    EXPECT_EQ(f->OutputLists.Video_size.text(), "Keep Original");
    f->audio_quality->setCurrentIndex(f->audio_quality->findText("64 kbps"));
    EXPECT_EQ(row->data.Audio_Bitrate, 64000);
    EXPECT_EQ(f->OutputLists.audio_quality.text(), "64 kbps");
}

TEST(QuickSettings, OneTaskNeverTakesAnotherTasksVolumeOrAspect)
{
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    f->AddFiles({videoClip(), videoClip()});
    TaskRow* first = f->Tasks()->TopLevel(0);
    TaskRow* second = f->Tasks()->TopLevel(1);
    second->data.Volume = 200;
    second->data.AspectRatio = "16:9";

    // The second task's lists are shown, then the first task's.
    f->Tree1->SelectOnly(first);
    f->Tree1->SelectOnly(second);
    EXPECT_EQ(f->OutputLists.Audio_Volume.text(), "200");
    EXPECT_EQ(f->OutputLists.AspectRatio.text(), "16:9");
    f->Tree1->SelectOnly(first);
    EXPECT_EQ(f->OutputLists.Audio_Volume.text(), "Keep original volume");
    EXPECT_EQ(f->OutputLists.AspectRatio.text(), "Auto");
    f->video_quality->setCurrentIndex(f->video_quality->findText("768 kbps"));
    EXPECT_EQ(first->data.Video_Bitrate, 768000);
    EXPECT_EQ(first->data.Volume, -1);
    EXPECT_NE(first->data.AspectRatio, "16:9");

    // Both selected while the lists still show the second task: only the first selected row
    // changes, and it keeps its own volume and aspect.
    f->Tree1->SelectOnly(second);
    f->Tree1->SetSelected(first, true);
    ASSERT_EQ(f->OutputListsTaskID, second->data.ID);
    f->audio_quality->setCurrentIndex(f->audio_quality->findText("96 kbps"));
    EXPECT_EQ(first->data.Audio_Bitrate, 96000);
    EXPECT_EQ(first->data.Volume, -1);
    EXPECT_NE(first->data.AspectRatio, "16:9");
    EXPECT_EQ(second->data.Audio_Bitrate, 128000);
    EXPECT_EQ(second->data.Volume, 200);
    EXPECT_EQ(second->data.AspectRatio, "16:9");
}

TEST(QuickSettings, FillingTheListsNeverWritesTheTask)
{
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    f->AddFiles({videoClip()});
    TaskRow* row = f->Tasks()->TopLevel(0);
    // A size that is not in the list shows the last item, while the task keeps its own.
    row->data.Width = 700;
    row->data.Height = 500;
    row->data.State = TRowState::Done;
    f->FillOutputCombos(row);
    EXPECT_EQ(f->Video_size->currentText(), "1920*1080");
    EXPECT_EQ(row->data.Width, 700);
    EXPECT_EQ(row->data.State, TRowState::Done);
    // The same while the profile is applied by the program.
    f->ProfileUpdating = true;
    f->video_quality->setCurrentIndex(0);
    f->ProfileUpdating = false;
    EXPECT_EQ(row->data.State, TRowState::Done);
}

}  // namespace

// The search field at the top of the profile menu: what one types lists the profiles of every
// category that it names, in place of the categories.
TEST(ProfileSearch, TypedTextListsTheMatchingProfilesOfEveryCategory)
{
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    f->show();
    f->AddFiles({videoClip()});
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));

    auto shownItems = [f] {
        QStringList out;
        for (QAction* a : f->PROMenu->actions())
            if (a->isVisible())
                out << (a->menu() ? a->objectName() : a->text());
        return out;
    };
    struct Case {
        const char* typed;
        QStringList shown;
    };
    const Case cases[] = {
        {"", {"R0", "R1", "R2", "R3", "R4"}},
        {"psp", {"PSP Video (MPEG-4)", "PSP Video (H.264)"}},
        {"h.264 psp", {"PSP Video (H.264)"}},
        {"IPHONE", {"iPhone Video"}},
        {"mp3", {"MP3 Audio (*.mp3)"}},
        {"  ", {"R0", "R1", "R2", "R3", "R4"}},
        {"no such profile", {"No profile matches"}},
    };
    for (const Case& c : cases) {
        f->profile_barMouseDown(Qt::LeftButton);
        ASSERT_TRUE(f->PROMenu->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([f] { return f->PROMenuSearch->hasFocus(); }));
        QTest::keyClicks(QApplication::focusWidget(), c.typed);
        EXPECT_EQ(f->PROMenuSearch->text(), c.typed);
        EXPECT_EQ(shownItems(), c.shown) << c.typed;
        // The field lies above every item.
        for (QAction* a : f->PROMenu->actions()) {
            if (a->isVisible()) {
                EXPECT_GE(f->PROMenu->actionGeometry(a).top(), f->PROMenuSearch->geometry().bottom())
                    << c.typed;
            }
        }
        f->PROMenu->close();
        EXPECT_EQ(f->PROMenuSearch->text(), "");
        EXPECT_EQ(shownItems(), cases[0].shown) << "after " << c.typed;
    }

    // A short query that finds many lists a screenful and says how many more there are.
    f->PROMenu->popup(QPoint(100, 100));
    f->PROMenuSearch->setText("e");
    const QStringList many = shownItems();
    ASSERT_EQ(many.size(), ProfileMenu::kMaxSearchResults + 1);
    EXPECT_TRUE(many.back().endsWith("more: type more of the name")) << many.back().toStdString();
    f->PROMenu->close();

    // Choosing a found profile applies it and remembers its own category.
    f->PROMenu->popup(QPoint(100, 100));
    f->PROMenuSearch->setText("h.264 psp");
    QAction* found = nullptr;
    for (QAction* a : f->PROMenu->actions())
        if (a->isVisible() && !a->menu())
            found = a;
    ASSERT_NE(found, nullptr);
    const int32_t psp = ProfileMenu::ProfileOfItem(found->objectName().toStdString());
    found->trigger();
    f->PROMenu->close();
    TaskRow* task = f->Tasks()->TopLevel(0);
    EXPECT_EQ(task->data.ProfileIndex, psp);
    EXPECT_EQ(task->data.ProfileName, "PSP Video (H.264)");
    const int category = f->Profiles->Formats[static_cast<size_t>(psp)].categoryid;
    EXPECT_EQ(SetupIni::LastClickRoot(), ProfileMenu::TopItemName(category));
    EXPECT_EQ(SetupIni::LastClickSubitem(),
              submenu(f, category)->actions().indexOf(item(f, category, 'C', psp)));
}

TEST(ProfileSearch, TheBarShowsTheProfileOfTheSelectedTask)
{
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    f->show();
    f->AddFiles({videoClip(), videoClip()});
    TaskRow* first = f->Tasks()->TopLevel(0);
    TaskRow* second = f->Tasks()->TopLevel(1);
    f->Tree1->SelectOnly(second);
    QAction* other = submenu(f, 1)->actions().at(3);
    f->PROMENUClick(other);
    ASSERT_NE(first->data.ProfileName, second->data.ProfileName);

    for (TaskRow* row : {first, second, first}) {
        f->Tree1->SelectOnly(row);
        QApplication::processEvents();
        EXPECT_EQ(f->Profiles->CurrentProfileName, row->data.ProfileName);
        EXPECT_EQ(f->Profiles->CurrentCategory,
                  f->Profiles->Formats[static_cast<size_t>(row->data.ProfileIndex)].categoryid);
    }
}
