// A source whose pixels are not square (a PAL widescreen clip: 64:45 pixels shown 16:9) keeps
// its shape whichever way it reaches a run: added to the main window, grouped in the merge
// dialog, or named to zandoval-cli, plain or --merge. Every way gives the same frame with the
// same picture in it.
#include "CliFixture.h"
#include "RunFixture.h"

#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "convert/ui/Form_Merge.h"
#include "profiles/ProfileStore.h"
#include "support/Fixtures.h"
#include "tasks/TaskModel.h"
#include "tasks/ui/TaskTree.h"

#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using rtest::RunProgram;

namespace {

const char* const kProfile = "MP4 Video (MPEG-4)";

// The frame of a file's first picture and where its picture lies in it (the bright part of a
// white source between black bars).
struct Shape {
    int width = 0, height = 0;
    int left = -1, top = -1, right = -1, bottom = -1;  // inclusive; -1 when all is dark
};

std::ostream& operator<<(std::ostream& os, const Shape& s)
{
    return os << s.width << "x" << s.height << " picture " << s.left << "," << s.top << " to " << s.right << ","
              << s.bottom;
}

Shape shapeOf(const std::string& path)
{
    Shape s;
    const std::string size = ztest::probeValue(path, "v:0", "stream=width,height");
    if (std::sscanf(size.c_str(), "%d\n%d", &s.width, &s.height) != 2)
        return s;
    const std::vector<uint8_t> grey = FirstPictureGrey(path, s.width, s.height);
    if (grey.size() != static_cast<size_t>(s.width * s.height))
        return s;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            if (grey[static_cast<size_t>(y * s.width + x)] < 128)
                continue;
            s.left = s.left < 0 ? x : std::min(s.left, x);
            s.right = std::max(s.right, x);
            s.top = s.top < 0 ? y : s.top;
            s.bottom = y;
        }
    return s;
}

int32_t profileIndex(const std::string& name)
{
    const auto& formats = Form1->Profiles->Formats;
    for (size_t i = 0; i < formats.size(); ++i)
        if (formats[i].Name == name)
            return static_cast<int32_t>(i);
    ADD_FAILURE() << "no profile " << name;
    return -1;
}

// The profile chosen for the selected row, as from the profile menu, with a small frame.
void chooseProfile(TaskRow* row)
{
    Form1->Tree1->SelectOnly(row);
    Form1->ApplyProfile(profileIndex(kProfile));
    row->data.Width = 160;
    row->data.Height = 120;
}

// The shape of the one output of a run from the window (read before its folder goes).
Shape onlyOutput(const RunProgram& p)
{
    const std::vector<std::string> names = p.outputs();
    EXPECT_EQ(names.size(), 1u);
    return names.empty() ? Shape() : shapeOf(p.outputDir + "/" + names.front());
}

// zandoval-cli with the same profile and frame, into a folder of its own under `scratch`.
std::string cli(const QTemporaryDir& scratch, const QStringList& inputs, bool merge)
{
    static int runs = 0;
    const std::string base = scratch.path().toStdString() + "/cli" + std::to_string(++runs);
    const std::string out = base + "/out";
    fs::create_directories(out);
    QStringList args{"--settings", QString::fromStdString(base), "--profile", kProfile, "--size", "160x120",
                     "--output", QString::fromStdString(out)};
    if (merge)
        args << "--merge";
    QProcess p;
    p.start(QString::fromStdString(ztest::programDir() + "/zandoval-cli"), args + inputs);
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    std::string path;
    for (const auto& e : fs::directory_iterator(out))
        path = e.path().string();
    return path;
}

}  // namespace

TEST(AnamorphicSource, EveryWayToARunKeepsThePixelShape)
{
    ztest::ClipSpec pal;
    pal.width = 180, pal.height = 144, pal.sar = "64:45", pal.seconds = 0.4, pal.colour = "white";
    const std::string source = ztest::sharedClip("pal.mp4", pal);
    QTemporaryDir scratch;
    ASSERT_EQ(ztest::probeValue(source, "v:0", "stream=sample_aspect_ratio"), "64:45");

    struct Way {
        const char* name;
        std::function<Shape()> convert;  // what the output holds
    };
    const std::vector<Way> ways = {
        {"added to the window",
         [&] {
             RunProgram p;
             EXPECT_TRUE(p.created);
             Form1->AddFiles({source});
             EXPECT_EQ(Form1->Tasks()->TopLevelCount(), 1);
             if (Form1->Tasks()->TopLevelCount() != 1)
                 return Shape();
             TaskRow* row = Form1->Tasks()->TopLevel(0);
             EXPECT_EQ(row->data.SourceSarNum * 45, row->data.SourceSarDen * 64);
             chooseProfile(row);
             EXPECT_TRUE(p.run());
             return onlyOutput(p);
         }},
        {"grouped in the merge dialog",
         [&] {
             RunProgram p;
             EXPECT_TRUE(p.created);
             const std::string second = p.dir + "second.mp4";
             fs::copy_file(source, second);
             Form1->AddFiles({source, second});
             rtest::mergeCommand([](TForm_Merge& d) {
                 d.ListBox1->selectAll();
                 d.button_merge->click();
             });
             EXPECT_EQ(Form1->Tasks()->TopLevelCount(), 1);
             if (Form1->Tasks()->TopLevelCount() != 1)
                 return Shape();
             TaskRow* row = Form1->Tasks()->TopLevel(0);
             EXPECT_TRUE(row->data.IsMerge);
             for (int i = 0; i < row->ChildCount(); ++i)
                 EXPECT_EQ(row->Child(i)->data.SourceSarNum * 45, row->Child(i)->data.SourceSarDen * 64)
                     << "member " << i;
             chooseProfile(row);
             EXPECT_TRUE(p.run());
             return onlyOutput(p);
         }},
        {"named to zandoval-cli", [&] { return shapeOf(cli(scratch, {QString::fromStdString(source)}, false)); }},
        {"named to zandoval-cli --merge",
         [&] {
             return shapeOf(cli(scratch, {QString::fromStdString(source), QString::fromStdString(source)}, true));
         }},
    };

    // 16:9 in a 4:3 frame: the full width, a quarter of the height in two bars.
    const Shape expected{160, 120, 0, 15, 159, 104};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const Shape got = way.convert();
        EXPECT_EQ(got.width, expected.width) << got;
        EXPECT_EQ(got.height, expected.height) << got;
        EXPECT_NEAR(got.left, expected.left, 2) << got;
        EXPECT_NEAR(got.right, expected.right, 2) << got;
        EXPECT_NEAR(got.top, expected.top, 2) << got;
        EXPECT_NEAR(got.bottom, expected.bottom, 2) << got;
    }
}
