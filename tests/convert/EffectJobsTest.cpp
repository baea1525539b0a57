// Every picture effect, alone and all at once, on the real run: one job, two jobs at once, and a
// merge whose pieces convert side by side; through zandoval-cli and through the main window's
// Start. Every output must decode whole: all its pictures, as long as its sources, no damage.
#include "CliFixture.h"
#include "RunFixture.h"

#include "app/ui/MainWindow.h"
#include "app/ui/Forms.h"
#include "convert/CliOptions.h"
#include "editors/EffectEdit.h"
#include "settings/Preferences.h"
#include "settings/SetupIni.h"
#include "tasks/TaskModel.h"

#include <QLineEdit>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct EffectCase {
    std::string name;
    TEffectLevels levels;
};

// Each effect at a level that shows, then all of them at once.
std::vector<EffectCase> effectCases()
{
    const int32_t shown[EffectLevelCount] = {60, 6, 40, -80, 3, 3, 2, 40, 20, 50, -50, 50};
    std::vector<EffectCase> cases{{"None", {}}};
    TEffectLevels all;
    for (int slider = 0; slider < EffectLevelCount; ++slider) {
        TEffectLevels one;
        SetLevelAt(one, slider, shown[slider]);
        SetLevelAt(all, slider, shown[slider]);
        cases.push_back({CliEffectName(slider), one});
    }
    cases.push_back({"All", all});
    return cases;
}

std::string caseName(const ::testing::TestParamInfo<EffectCase>& info) { return info.param.name; }
void PrintTo(const EffectCase& c, std::ostream* os) { *os << c.name; }

// The three ways to run the two sources: one of them alone, both at once, and both joined with
// their pieces converted at once.
struct Shape {
    const char* name;
    int sources;  // how many of the two sources it converts
    int jobs;     // at once
    bool merge;
};
constexpr Shape kShapes[] = {{"one", 1, 1, false}, {"two at once", 2, 2, false}, {"merge", 2, 2, true}};

// The profile all cases use; it writes 29.97 pictures a second, 30 for each one-second source.
constexpr const char* kProfile = "MP4 Video (MPEG-4)";
constexpr int kPicturesPerSource = 30;

// What ffprobe (an independent decoder) reads of an output when it decodes every picture.
struct Decoded {
    int pictures = -1;
    double seconds = -1;
    std::string errors;  // what the decoder complained about
};

Decoded decodeWhole(const std::string& path)
{
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                        "stream=nb_read_frames:format=duration", "-of", "default=nw=1:nk=1",
                        QString::fromStdString(path)});
    p.waitForFinished(60000);
    Decoded d;
    d.errors = p.readAllStandardError().toStdString();
    const QStringList values = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    if (values.size() == 2) {
        d.pictures = values[0].toInt();
        d.seconds = values[1].toDouble();
    }
    return d;
}

// Every file of `folder` is whole; as many as `count`, each made of `sources` one-second sources.
void expectWhole(const std::string& folder, size_t count, int sources)
{
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(folder))
        files.push_back(e.path().string());
    EXPECT_EQ(files.size(), count) << folder;
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        const Decoded d = decodeWhole(f);
        EXPECT_EQ(d.errors, "");
        EXPECT_EQ(d.pictures, kPicturesPerSource * sources);
        EXPECT_NEAR(d.seconds, sources, 0.1);
    }
}

std::vector<std::string> twoSources()
{
    return {ztest::sharedClip("effect_jobs_a.mp4"), ztest::sharedClip("effect_jobs_b.mp4")};
}

}  // namespace

// zandoval-cli with --effect, --jobs and --merge.
class EffectJobsSimultaneousCli : public Cli, public ::testing::WithParamInterface<EffectCase> {};

TEST_P(EffectJobsSimultaneousCli, EveryOutputIsWhole)
{
    const std::vector<std::string> sources = twoSources();
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        const std::string folder = outDir + "/" + shape.name;
        fs::create_directory(folder);
        QStringList args{"--profile", kProfile, "--size", "160x120", "--output", q(folder), "--jobs",
                         QString::number(shape.jobs)};
        for (int slider = 0; slider < EffectLevelCount; ++slider)
            if (const int32_t level = LevelAt(GetParam().levels, slider); level != 0)
                args << "--effect" << q(CliEffectName(slider) + "=" + std::to_string(level));
        if (shape.merge)
            args << "--merge=joined";
        for (int i = 0; i < shape.sources; ++i)
            args << q(sources[static_cast<size_t>(i)]);
        const Result r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        const size_t outputs = shape.merge ? 1 : static_cast<size_t>(shape.sources);
        EXPECT_EQ(r.outLines().size(), outputs) << r.out;
        expectWhole(folder, outputs, shape.merge ? shape.sources : 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Effects, EffectJobsSimultaneousCli, ::testing::ValuesIn(effectCases()), caseName);

// The main window: rows with the effect, "Simultaneous conversions" at the shape's count, Start.
class EffectJobsSimultaneousWindow : public ::testing::TestWithParam<EffectCase> {
protected:
    void SetUp() override
    {
        if (SetupIni::SimultaneousMax() < 2)
            GTEST_SKIP() << "one processor core: one conversion at a time only";
    }
};

TEST_P(EffectJobsSimultaneousWindow, EveryOutputIsWhole)
{
    rtest::RunProgram p;
    ASSERT_TRUE(p.created);
    const std::vector<std::string> sources = twoSources();
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        const std::string folder = p.outputDir + "/" + shape.name;
        fs::create_directory(folder);
        Form1->video_name1->setText(QString::fromStdString(folder));
        Form1->Tasks()->Clear();
        std::vector<TaskRow*> rows;
        if (shape.merge) {
            rows.push_back(rtest::addMergeRow("joined", {sources[0], sources[1]}, kProfile));
        } else {
            for (int i = 0; i < shape.sources; ++i)
                rows.push_back(p.addRow(sources[static_cast<size_t>(i)], kProfile));
        }
        // As the effect dialog leaves a row whose band covers the whole picture.
        for (TaskRow* row : rows) {
            row->data.EffectOn = true;
            row->data.EffectWholeFrame = true;
            row->data.Levels() = GetParam().levels;
        }
        Form1->Prefs().SetSimultaneous(shape.jobs);
        ASSERT_TRUE(p.run());
        EXPECT_TRUE(p.messages.boxes.empty());
        expectWhole(folder, shape.merge ? 1 : static_cast<size_t>(shape.sources), shape.merge ? shape.sources : 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Effects, EffectJobsSimultaneousWindow, ::testing::ValuesIn(effectCases()), caseName);
