// The user changes the list while a batch converts: files added meanwhile join the running
// batch at the end of its queue, and a removed row that was still waiting leaves it.

#include "RunFixture.h"

#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "convert/ConversionRun.h"
#include "convert/ui/Form_Convert.h"
#include "profiles/ProfileStore.h"
#include "settings/Preferences.h"
#include "settings/SetupIni.h"
#include "support/Fixtures.h"
#include "tasks/TaskModel.h"
#include "tasks/ui/TaskTree.h"

#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Starts a batch of `batch` from the window, pauses it with the dialog's button as soon as it
// runs (its first jobs are long: none of them can have ended), lets `change` alter the list
// and resumes. Returns every job line the
// dialog showed.
std::vector<std::string> RunAndChange(rtest::RunProgram& p, const std::vector<std::string>& batch,
                                      const std::function<void()>& change, TRunCounts& counts)
{
    Form1->AddFiles(batch);
    std::vector<std::string> lines;
    QObject::connect(Form1->Run.get(), &ConversionRun::jobLine, Form1,
                     [&](const QString& line) { lines.push_back(line.toStdString()); });
    QObject::connect(Form1->Run.get(), &ConversionRun::runFinished, Form1,
                     [&](const TRunCounts& c) { counts = c; });
    bool changed = false;
    EXPECT_TRUE(p.run([&] {
        if (changed)
            return true;
        if (Form_Convert->Button_SP->text() != "Pause")
            return false;
        Form_Convert->Button_SP->click();  // Pause
        change();
        EXPECT_EQ(Form_Convert->Button_SP->text(), "Resume");
        Form_Convert->Button_SP->click();
        changed = true;
        return true;
    }));
    QObject::disconnect(Form1->Run.get(), nullptr, Form1, nullptr);
    return lines;
}

// One job at a time, and two at once.
class WorkWhileConverting : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        if (SetupIni::SimultaneousMax() < GetParam())
            GTEST_SKIP() << "one processor core: one conversion at a time only";
        ASSERT_TRUE(p.created);
        const int32_t profile = rtest::profileNamed("MP4 Video (MPEG-4)");
        ASSERT_GE(profile, 0);
        Form1->Profiles->CurrentProfile = profile;
        Form1->Prefs().SetSimultaneous(GetParam());
    }

    rtest::RunProgram p;
    const std::string first = rtest::clip("first.avi", 6), second = rtest::clip("second.avi", 6);
    const std::string third = rtest::clip("third.avi");
};

INSTANTIATE_TEST_SUITE_P(AtOnce, WorkWhileConverting, ::testing::Values(1, 2));

TEST_P(WorkWhileConverting, AFileAddedDuringTheRunIsConvertedInTheSameRun)
{
    TRunCounts counts;
    const auto lines = RunAndChange(p, {first, second}, [&] { Form1->AddFiles({third}); }, counts);

    EXPECT_EQ(counts.Converted, 3);
    EXPECT_TRUE(counts.Complete);
    ASSERT_EQ(Form1->Tasks()->TopLevelCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Form1->Tasks()->TopLevel(i)->data.State, TRowState::Done) << i;
    EXPECT_EQ(p.outputs(), (std::vector<std::string>{"first_(new).mp4", "second_(new).mp4", "third_(new).mp4"}));
    // The dialog counts the added file with the others.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("Current Clip [3/3]: ", 0), 0u) << lines.back();
    EXPECT_TRUE(p.messages.boxes.empty());
}

TEST_P(WorkWhileConverting, RemovingAWaitingRowTakesItsJobOut)
{
    TRunCounts counts;
    const auto lines = RunAndChange(p, {first, second, third}, [&] {
        // The Remove command on the last row, which has not started.
        Form1->Tree1->SelectOnly(Form1->Tasks()->TopLevel(2));
        Form1->SorbButton_removeClick();
    }, counts);

    EXPECT_EQ(counts.Converted, 2);
    EXPECT_EQ(counts.Failed, 0);
    EXPECT_TRUE(counts.Complete);
    ASSERT_EQ(Form1->Tasks()->TopLevelCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Form1->Tasks()->TopLevel(i)->data.State, TRowState::Done) << i;
    // No output of the removed row: its reserved name went with its job.
    EXPECT_EQ(p.outputs(), (std::vector<std::string>{"first_(new).mp4", "second_(new).mp4"}));
    for (const fs::directory_entry& e : fs::directory_iterator(p.outputDir))
        EXPECT_EQ(e.path().filename().string().find("third"), std::string::npos) << e.path();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("Current Clip [2/2]: ", 0), 0u) << lines.back();
}

}  // namespace
