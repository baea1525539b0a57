// Merge rows converted end to end on the real main window: the pieces, the join step, the
// states of the row, stopping, members that fail, and sound that stays with its pictures.
#include "RunFixture.h"

#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "convert/ConversionRun.h"
#include "convert/MergeGroups.h"
#include "convert/ui/Form_Convert.h"
#include "media/FFmpegVCL.h"
#include "profiles/OutputSettings.h"
#include "profiles/ProfileStore.h"
#include "support/Fixtures.h"
#include "tasks/TaskModel.h"

#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;
using rtest::RunProgram;
using rtest::kStopQuestion;
using rtest::addMergeRow;

namespace {

size_t filesIn(const std::string& dir)
{
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// The colour in the middle of the picture shown at `seconds`, as R, G, B.
std::vector<int> colourAt(const std::string& path, double seconds)
{
    QProcess p;
    p.start("ffmpeg", {"-nostdin", "-loglevel", "error", "-ss", QString::number(seconds), "-i",
                       QString::fromStdString(path), "-frames:v", "1", "-vf", "crop=8:8,scale=1:1",
                       "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    p.waitForFinished(30000);
    const QByteArray b = p.readAllStandardOutput();
    if (b.size() < 3)
        return {};
    return {static_cast<uint8_t>(b[0]), static_cast<uint8_t>(b[1]), static_cast<uint8_t>(b[2])};
}

// Which of red, green and blue dominates a colour (0, 1, 2), -1 for none.
int dominant(const std::vector<int>& rgb)
{
    if (rgb.size() != 3)
        return -1;
    for (int c = 0; c < 3; ++c)
        if (rgb[static_cast<size_t>(c)] > 120 && rgb[static_cast<size_t>((c + 1) % 3)] < 80 &&
            rgb[static_cast<size_t>((c + 2) % 3)] < 80)
            return c;
    return -1;
}

// Every state a row shows, in order (repeats folded).
struct StateLog {
    std::map<const TaskRow*, std::vector<std::string>> states;
    QMetaObject::Connection c;
    StateLog()
    {
        c = QObject::connect(Form1->Tasks(), &QAbstractItemModel::dataChanged, Form1, [this](const QModelIndex& index) {
            const TaskRow* row = Form1->Tasks()->RowOf(index);
            if (!row)
                return;
            auto& s = states[row];
            if (s.empty() || s.back() != RowStateText(row->data.State))
                s.push_back(RowStateText(row->data.State));
        });
    }
    ~StateLog() { QObject::disconnect(c); }
};

}  // namespace

// Members C (16:9, red), A (4:3, green), B (portrait, blue) joined in that order: one output of
// the summed length and the profile's frame, each colour in its place; an existing file of the
// output's name is not touched; the row goes Converting and Waiting for each piece, then
// Converting and Done for the join.
TEST(MergeRun, ThreeShapesJoinInTheirOrder)
{
    RunProgram p;
    ASSERT_TRUE(p.created);
    ztest::ClipSpec c, a, b;
    c.width = 192, c.height = 108, c.seconds = 1.0, c.colour = "red";
    a.width = 160, a.height = 120, a.seconds = 0.6, a.colour = "lime";
    b.width = 90, b.height = 160, b.seconds = 0.8, b.colour = "blue";
    const std::string cPath = ztest::sharedClip("c.mp4", c), aPath = ztest::sharedClip("a.mp4", a),
                      bPath = ztest::sharedClip("b.mp4", b);
    TaskRow* row = addMergeRow("Holiday", {cPath, aPath, bPath});
    const std::string taken = p.outputDir + "/Holiday_(new).mp4";
    ztest::writeFile(taken, "someone else's");

    StateLog log;
    ASSERT_TRUE(p.run());
    EXPECT_EQ(row->data.State, TRowState::Done);
    EXPECT_EQ(log.states[row], (std::vector<std::string>{"Ready", "Converting", "Waiting", "Converting", "Waiting",
                                                         "Converting", "Waiting", "Converting", "Done"}));
    EXPECT_EQ(ztest::readFile(taken), "someone else's");
    EXPECT_EQ(filesIn(p.dir + "Merge"), 0u) << "the pieces go when the dialog closes";

    const std::string out = p.outputDir + "/Holiday_(new_1).mp4";
    const rtest::Probed probed = rtest::probe(out);
    ASSERT_TRUE(probed.ok);
    EXPECT_NEAR(static_cast<double>(probed.duration), 2400000, 2 * 40000 + 30000);
    EXPECT_EQ(probed.width, 160);
    EXPECT_EQ(probed.height, 120);
    EXPECT_EQ(ztest::probeValue(out, "v:0", "stream=width,height"), "160\n120");
    struct Sample { double at; int colour; };
    for (const Sample s : {Sample{0.5, 0}, Sample{1.3, 1}, Sample{2.1, 2}})
        EXPECT_EQ(dominant(colourAt(out, s.at)), s.colour) << "at " << s.at << " s";
}

// A member that can no longer be read is left out and its group joins the rest; a group none of whose
// members can be read writes nothing, says so, and does not keep the other group from joining.
TEST(MergeRun, FailingMembersAreLeftOutAndAGroupWithoutPiecesIsReported)
{
    RunProgram p;
    ASSERT_TRUE(p.created);
    // Files that were fine when they were grouped and are damaged by the time of the run.
    const std::string junk1 = p.dir + "junk1.mp4", junk2 = p.dir + "junk2.mp4";
    const std::string clip = rtest::clip("source.mp4");
    fs::copy_file(clip, junk1);
    fs::copy_file(clip, junk2);
    TaskRow* broken = addMergeRow("Broken", {junk1, junk2});
    TaskRow* partly = addMergeRow("Partly", {clip, junk1, clip});
    ztest::writeFile(junk1, "not a media file at all");
    ztest::writeFile(junk2, std::string(4096, 'x'));

    ASSERT_TRUE(p.run());
    EXPECT_EQ(partly->data.State, TRowState::Done);
    EXPECT_EQ(broken->data.State, TRowState::Ready);
    EXPECT_EQ(p.messages.count("Broken: none of its files could be converted, so nothing was joined."), 1);
    EXPECT_EQ(p.outputs(), std::vector<std::string>{"Partly_(new).mp4"});
    const rtest::Probed out = rtest::probe(p.outputDir + "/Partly_(new).mp4");
    EXPECT_NEAR(static_cast<double>(out.duration), 2 * rtest::probe(clip).duration, 80000);
    EXPECT_EQ(filesIn(p.dir + "Merge"), 0u);
}

// Stopped while the pieces are being written: nothing joined, no piece left, the row "Ready".
// A missing "Merge" folder is made at the start.
TEST(MergeRun, StopDuringTheFirstPass)
{
    RunProgram p;
    ASSERT_TRUE(p.created);
    fs::remove_all(p.dir + "Merge");
    ztest::ClipSpec longer;
    longer.seconds = 3;
    const std::string clip = ztest::sharedClip("three.mp4", longer);
    TaskRow* row = addMergeRow("Stopped", {clip, clip, clip});
    bool stoppedBetween = false;
    ASSERT_TRUE(p.run([&] {
        if (row->data.State != TRowState::Waiting || !Form1->FFVCL->IsRunning())
            return false;
        stoppedBetween = true;
        Form_Convert->Button_cancel->click();
        return true;
    }));
    EXPECT_TRUE(stoppedBetween);
    EXPECT_EQ(p.messages.count(kStopQuestion), 1);
    EXPECT_EQ(filesIn(p.dir + "Merge"), 0u);
    EXPECT_TRUE(p.outputs().empty());
    EXPECT_EQ(row->data.State, TRowState::Ready);
    EXPECT_TRUE(Form1->Run->Book().PieceFiles.empty());
    EXPECT_FALSE(Form1->Run->JoinTimer()->isActive());
}

namespace {

QByteArray tool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// A one-second clip, black but for one white frame at 0.4 s, silent but for a 1 kHz beep from
// 0.4 s. Its sound lasts `sound` seconds (0: no sound at all): longer than the pictures as an
// encoder's padding would make it, or ending early.
std::string flashBeepClip(const std::string& dir, const std::string& name, const char* sound)
{
    const std::string path = dir + name + ".mp4";
    QStringList args = {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        "color=c=black:s=160x120:r=25:d=1,drawbox=c=white:t=fill:enable='between(t,0.39,0.41)'"};
    if (std::string(sound) != "0")
        args << "-f" << "lavfi" << "-i"
             << QString("aevalsrc='0.8*sin(2*PI*1000*t)*between(t,0.4,0.44)':s=44100:d=") + sound << "-ac" << "1";
    args << "-pix_fmt" << "yuv420p" << QString::fromStdString(path);
    tool("ffmpeg", args);
    return path;
}

// When the white frames show (their time stamps as a player takes them), as a player shows them.
std::vector<double> flashTimes(const std::string& path)
{
    const QString file = QString::fromStdString(path);
    QList<QByteArray> times;
    for (const QByteArray& line :
         tool("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "frame=best_effort_timestamp_time",
                          "-of", "csv=p=0", file}).split('\n'))
        if (!line.trimmed().isEmpty())
            times.push_back(line.split(',').front());
    const QByteArray levels = tool("ffmpeg", {"-nostdin", "-loglevel", "error", "-i", file, "-an", "-fps_mode",
                                              "passthrough", "-vf", "scale=1:1", "-f", "rawvideo", "-pix_fmt",
                                              "gray", "-"});
    std::vector<double> flashes;
    for (int i = 0; i < levels.size() && i < times.size(); ++i)
        if (static_cast<uint8_t>(levels[i]) > 128)
            flashes.push_back(times[i].toDouble());
    return flashes;
}

// When the beeps start, counting the samples as a player plays them one after another from the
// sound's first time stamp.
std::vector<double> beepTimes(const std::string& path, int rate)
{
    const QString file = QString::fromStdString(path);
    const double start =
        tool("ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries", "stream=start_time", "-of",
                         "csv=p=0", file}).trimmed().toDouble();
    const QByteArray pcm = tool("ffmpeg", {"-nostdin", "-loglevel", "error", "-i", file, "-vn", "-ac", "1", "-f",
                                           "s16le", "-acodec", "pcm_s16le", "-"});
    const auto* s = reinterpret_cast<const int16_t*>(pcm.constData());
    const qsizetype n = pcm.size() / 2;
    std::vector<double> beeps;
    qsizetype last = -rate;
    for (qsizetype i = 0; i < n; ++i) {
        if (std::abs(static_cast<int>(s[i])) > 8000 && i - last > rate / 2) {
            beeps.push_back(start + static_cast<double>(i) / rate);
            last = i;
        }
    }
    return beeps;
}

}  // namespace

// Ten pieces joined: most with sound longer than their pictures, two whose sound ends 0.4 s
// early and two without sound. Every beep within one audio frame of its flash, however many
// pieces came before (measured by decoding the output).
TEST(MergeRun, JoinedPiecesKeepTheirSoundWithTheirPictures)
{
    RunProgram p;
    ASSERT_TRUE(p.created);
    const std::string longer = flashBeepClip(p.dir, "longer", "1.03");
    const std::string shorter = flashBeepClip(p.dir, "shorter", "0.6");
    const std::string silent = flashBeepClip(p.dir, "silent", "0");
    const std::vector<std::string> pieces = {longer, shorter, longer, silent, longer,
                                             shorter, silent, longer, longer, longer};
    struct Case { const char* profile; const char* ext; double frame; };
    for (const Case c : {Case{"MP4 Video (MPEG-4)", ".mp4", 1024.0}, Case{"DivX Video (*.avi)", ".avi", 1152.0}}) {
        SCOPED_TRACE(c.profile);
        Form1->Tasks()->Clear();
        const std::string name = std::string("Sync-") + (c.ext + 1);
        TaskRow* row = addMergeRow(name, pieces, c.profile);
        row->data.Sample_Rate = 44100;
        row->data.Channels = 1;
        ASSERT_TRUE(p.run());
        ASSERT_EQ(row->data.State, TRowState::Done);
        const std::string out = p.outputDir + "/" + name + "_(new)" + c.ext;
        const std::vector<double> flashes = flashTimes(out);
        const std::vector<double> beeps = beepTimes(out, 44100);
        ASSERT_EQ(flashes.size(), pieces.size());
        ASSERT_EQ(beeps.size(), pieces.size() - 2);
        for (size_t k = 0, b = 0; k < pieces.size(); ++k) {
            if (pieces[k] == silent)
                continue;
            EXPECT_NEAR(beeps[b++], flashes[k], c.frame / 44100.0) << "piece " << k + 1;
        }
    }
}
