// The task list outlives the process: what a user set up in the real main window (profiles, a
// clip, a crop, effects, a merge group, check boxes) and what a run wrote (states) comes back in
// a new main window that finds only the kept file, as after a crash.
#include "RunFixture.h"

#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "convert/ui/Form_Merge.h"
#include "editors/ui/Form_clip.h"
#include "editors/ui/Form_crop.h"
#include "editors/ui/Form_effect.h"
#include "profiles/ProfileStore.h"
#include "support/Fixtures.h"
#include "support/WindowProgram.h"
#include "tasks/TaskListFile.h"
#include "tasks/TaskListKeeper.h"
#include "tasks/TaskModel.h"
#include "tasks/ui/TaskTree.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace {

namespace fs = std::filesystem;

constexpr const char* kUserIni = "[Save_1]\nIndex=0\nName=Mine\ncategoryid=4\n";

// Runs `act` once the edit dialog has become active, while `open` shows it.
template <class Dialog>
void Drive(Dialog* dialog, const std::function<void(Dialog&)>& act, const std::function<void()>& open)
{
    auto c = QObject::connect(dialog, &Dialog::activated, [dialog, &act] {
        if (dialog->isVisible())
            act(*dialog);
    });
    QTimer::singleShot(30000, dialog, [dialog] { dialog->reject(); });
    open();
    QObject::disconnect(c);
}

TaskRow* TaskOf(const std::string& path)
{
    for (int i = 0; i < Form1->Tasks()->TopLevelCount(); ++i)
        if (Form1->Tasks()->TopLevel(i)->data.FilePath == path)
            return Form1->Tasks()->TopLevel(i);
    return nullptr;
}

QJsonArray SavedRows(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).object().value("rows").toArray();
}

QJsonArray ModelRows()
{
    return SavedRows(TaskListToJson(*Form1->Tasks(), Form1->NextTaskID));
}

std::string TasksFile(const std::string& dir)
{
    return dir + "Tasks.json";
}

}  // namespace

TEST(TaskListRestart, EveryRowAndFieldComesBackInANewWindowAfterTheProcessDied)
{
    QTemporaryDir sources;
    std::vector<std::string> paths;
    for (const char* name : {"mine.mp4", "clipped.mp4", "cropped.mp4", "effect.mp4", "merge1.mp4", "merge2.mp4"}) {
        paths.push_back(sources.filePath(name).toStdString());
        fs::copy_file(rtest::clip("source.mp4"), paths.back());
    }
    const std::string &mine = paths[0], &clipped = paths[1], &cropped = paths[2], &effect = paths[3];

    QByteArray kept;
    QJsonArray expected;
    int nextID = 0;
    {
        ztest::WindowProgram p([](const std::string& dir) {
            ztest::writeFile(dir + "User.ini", kUserIni);
            fs::create_directory(dir + "data");
            fs::copy_file(rtest::clip("texture.mp4"), dir + "data/oldfilm.dat");
        });
        ASSERT_TRUE(p.created);
        TForm1* f = Form1;
        ASSERT_TRUE(f->TaskKeeper);
        f->AddFiles(paths);
        ASSERT_EQ(f->Tasks()->TopLevelCount(), 6);

        // A user profile on one, another built-in profile on the next.
        const int32_t user = rtest::profileNamed("Mine");
        ASSERT_GE(user, 0);
        f->Tree1->SelectOnly(TaskOf(mine));
        ASSERT_EQ(f->ApplyProfile(user), 1);
        const int32_t other = rtest::profileNamed("MP4 Video (MPEG-4)");
        ASSERT_GE(other, 0);
        ASSERT_NE(other, f->Profiles->CurrentProfile);
        f->Tree1->SelectOnly(TaskOf(clipped));
        ASSERT_EQ(f->ApplyProfile(other), 1);

        // A clip, a crop and effects through their dialogs.
        Drive<TForm_clip>(Form_clip, [](TForm_clip& d) {
            d.Edit2->setText("0:0:0.8");
            d.bsSkinButton2->click();
            d.Edit1->setText("0:0:0.2");
            d.bsSkinButton1->click();
            d.Button_OK->click();
        }, [f] { f->button_clipClick(); });
        ASSERT_TRUE(TaskOf(clipped)->data.ClipOn);
        f->Tree1->SelectOnly(TaskOf(cropped));
        Drive<TForm_crop>(Form_crop, [](TForm_crop& d) {
            d.PREVIEW_CHECK->setChecked(false);
            d.edit1->setValue(16);
            d.edit2->setValue(136);
            d.edit3->setValue(20);
            d.edit4->setValue(100);
            d.Button_OK->click();
        }, [f] { f->Button_CropClick(); });
        ASSERT_TRUE(TaskOf(cropped)->data.CropOn);
        f->Tree1->SelectOnly(TaskOf(effect));
        Drive<TForm_effect>(Form_effect, [](TForm_effect& d) {
            d.Sliders[0]->setValue(-20);
            d.Sliders[1]->setValue(3);
            d.Button_OK->click();
        }, [f] { f->button_effectClick(); });
        ASSERT_TRUE(TaskOf(effect)->data.EffectOn);
        ASSERT_EQ(TaskOf(effect)->data.Brightness, -20);

        // The last two files become one merge group.
        rtest::mergeCommand([](TForm_Merge& d) {
            d.ListBox1->clearSelection();
            for (int r = 0; r < d.ListBox1->count(); ++r)
                d.ListBox1->item(r)->setSelected(d.ListBox1->item(r)->text().contains("merge"));
            d.button_merge->click();
        });
        TaskRow* merge = nullptr;
        for (int i = 0; i < f->Tasks()->TopLevelCount(); ++i)
            if (f->Tasks()->TopLevel(i)->data.IsMerge)
                merge = f->Tasks()->TopLevel(i);
        ASSERT_TRUE(merge);
        ASSERT_EQ(merge->ChildCount(), 2);

        // What a run writes, and a box the user unchecked.
        TaskRow* done = TaskOf(mine);
        done->data.State = TRowState::Done;
        f->Tasks()->RowChanged(done);
        TaskOf(clipped)->data.State = TRowState::Converting;
        f->Tasks()->RowChanged(TaskOf(clipped));
        merge->data.State = TRowState::Waiting;
        f->Tasks()->RowChanged(merge);
        ASSERT_TRUE(f->Tasks()->setData(f->Tasks()->IndexOf(TaskOf(cropped)), Qt::Unchecked, Qt::CheckStateRole));
        ASSERT_FALSE(TaskOf(cropped)->IsChecked());

        // The list reaches its file on its own shortly after the last change.
        const std::string file = TasksFile(p.Dir());
        QTRY_VERIFY_WITH_TIMEOUT(!f->TaskKeeper->Pending() && fs::exists(file) &&
                                     SavedRows(QByteArray::fromStdString(ztest::readFile(file))) == ModelRows(),
                                 20000);
        kept = QByteArray::fromStdString(ztest::readFile(file));
        expected = ModelRows();
        nextID = f->NextTaskID;
        EXPECT_TRUE(p.warnings.empty());
    }

    // A new program folder that has the list but no longer the user profile.
    ztest::WindowProgram p([&](const std::string& dir) { ztest::writeFile(TasksFile(dir), kept.toStdString()); });
    ASSERT_TRUE(p.created);
    EXPECT_TRUE(p.warnings.empty()) << p.warnings.front().toStdString();
    TForm1* f = Form1;
    EXPECT_TRUE(f->MAIN_LOGO->isHidden());
    EXPECT_EQ(f->NextTaskID, nextID);
    const QJsonArray restored = ModelRows();
    ASSERT_EQ(restored.size(), expected.size());

    for (qsizetype i = 0; i < expected.size(); ++i) {
        QJsonObject want = expected[i].toObject();
        QJsonObject record = want["record"].toObject();
        const std::string path = record["FilePath"].toString().toStdString();
        SCOPED_TRACE(path);
        const TaskRow* row = TaskOf(path);
        ASSERT_TRUE(row);
        if (path == mine) {
            // The user profile is gone: the current profile instead, the task stays done, and
            // the tooltip says so.
            EXPECT_EQ(row->data.ProfileName, f->Profiles->Formats[f->Profiles->CurrentProfile].Name);
            EXPECT_EQ(row->data.State, TRowState::Done);
            const QString tip = f->Tasks()->data(f->Tasks()->IndexOf(row), Qt::ToolTipRole).toString();
            EXPECT_TRUE(tip.contains("\"Mine\" no longer exists")) << tip.toStdString();
            continue;
        }
        // Interrupted and waiting tasks are ready to convert again.
        if (record["State"] == "Converting" || record["State"] == "Waiting")
            record["State"] = "Ready";
        want["record"] = record;
        EXPECT_EQ(restored[i].toObject(), want)
            << QJsonDocument(restored[i].toObject()).toJson().toStdString() << "\nexpected\n"
            << QJsonDocument(want).toJson().toStdString();
        EXPECT_TRUE(row->Note.empty()) << row->Note;
    }
}

// A list that cannot be read gives one warning naming the file and where it was kept, and an
// empty list; a list that cannot be written gives one box however many changes follow.
TEST(TaskListRestart, AnUnreadableListIsKeptAsideAndAFailedSaveIsToldOnce)
{
    ztest::WindowProgram p([](const std::string& dir) { ztest::writeFile(TasksFile(dir), "{\"format\": \"Zandoval task"); });
    ASSERT_TRUE(p.created);
    const std::string file = TasksFile(p.Dir());
    ASSERT_EQ(p.warnings.size(), 1u);
    const std::string warning = p.warnings.front().toStdString();
    EXPECT_NE(warning.find(file + ":"), std::string::npos) << warning;
    EXPECT_NE(warning.find("kept as " + file + ".broken"), std::string::npos) << warning;
    EXPECT_TRUE(Form1->Tasks()->IsEmpty());
    EXPECT_EQ(ztest::readFile(file + ".broken"), "{\"format\": \"Zandoval task");
    p.warnings.clear();

    // A folder where the list goes: no save can replace it.
    fs::create_directories(file + "/in the way");
    Form1->AddFiles({rtest::clip("source.mp4")});
    QTRY_COMPARE_WITH_TIMEOUT(p.warnings.size(), size_t(1), 20000);
    EXPECT_TRUE(p.warnings.front().startsWith("The task list could not be saved"));
    EXPECT_TRUE(p.warnings.front().contains(QString::fromStdString(file))) << p.warnings.front().toStdString();
    Form1->AddFiles({rtest::clip("source.mp4")});
    QTRY_VERIFY_WITH_TIMEOUT(!Form1->TaskKeeper->Pending(), 20000);
    EXPECT_FALSE(Form1->TaskKeeper->SaveNow());
    QCoreApplication::processEvents();
    EXPECT_EQ(p.warnings.size(), 1u);

    // Once the way is free again, the list is saved.
    fs::remove_all(file);
    Form1->AddFiles({rtest::clip("source.mp4")});
    QTRY_VERIFY_WITH_TIMEOUT(fs::is_regular_file(file) &&
                                 SavedRows(QByteArray::fromStdString(ztest::readFile(file))).size() == 3,
                             20000);
    EXPECT_EQ(p.warnings.size(), 1u);
}
