/*
 * Tests the functions that turn task rows (TTree) into tasks on a TFFmpegVCL component, while a
 * TJobBook records which row each job belongs to, which output name it took and which merge pieces
 * exist. A suite-wide setup loads the libraries and makes three shared source clips, and each test
 * gets fresh output and merge folders in a temporary directory. Plain rows go through AddTaskJob,
 * or step by step through AddJobInput, BuildOutputOptions and AddJobOutput. Merge rows take two
 * passes: AddMergeJobs makes one piece per member, the pieces are converted and the tasks cleared,
 * and then AddJoinJobs builds one join task per merge row from the recorded pieces.
 */
#include "convert/JobBook.h"
#include "media/FFmpegVCL.h"
#include "support/Fixtures.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Paths of the shared clips: wide is 192x108 and 0.6 s, narrow is 0.8 s at the spec's default
// size, and shortNarrow is 0.4 s at the same size.
struct Sources {
    std::string wide, narrow, shortNarrow;
};
// Owned by the suite: it is created in SetUpTestSuite and deleted in TearDownTestSuite, and it is
// null outside them.
Sources* g_sources = nullptr;

class JobAssembly : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The libraries must load before any component in the suite builds a task.
        ASSERT_TRUE(TFFmpegVCL::LoadLibraries(ztest::programDir() + "/LibAV"));
        g_sources = new Sources;
        ztest::ClipSpec wide;
        wide.width = 192;
        wide.height = 108;
        wide.seconds = 0.6;
        g_sources->wide = ztest::sharedClip("wide.mp4", wide);
        ztest::ClipSpec narrow;
        narrow.seconds = 0.8;
        g_sources->narrow = ztest::sharedClip("narrow.mp4", narrow);
        // The same spec with only the length changed, so the short clip has narrow's picture size.
        narrow.seconds = 0.4;
        g_sources->shortNarrow = ztest::sharedClip("short.mp4", narrow);
        ASSERT_TRUE(fs::exists(g_sources->shortNarrow));
    }
    static void TearDownTestSuite()
    {
        delete g_sources;
        g_sources = nullptr;
    }

    void SetUp() override
    {
        // OutputFolder has no trailing slash and out() adds one, while MergeFolder ends in "/" and
        // piece() appends the name directly.
        settings.OutputFolder = dir.path().toStdString() + "/Output";
        settings.MergeFolder = dir.path().toStdString() + "/Merge/";
        settings.ClipAccuracy = true;
        fs::create_directory(settings.OutputFolder);
        fs::create_directory(settings.MergeFolder);
    }

    std::string out(const std::string& name) const { return settings.OutputFolder + "/" + name; }
    std::string piece(const std::string& name) const { return settings.MergeFolder + name; }

    // A file row with an MPEG-4 profile of 160x120 that fits the picture with bars.
    static TTree fileRow(const std::string& path, int id)
    {
        // The source size equals the output size, so a plain narrow row needs no bars; a name such
        // as "Holiday" in place of a path serves as a merge row.
        TTree t;
        t.FilePath = t.OutputName = path;
        t.FileName = fs::path(path).filename().string();
        t.ID = id;
        t.ProfileName = "MP4 - MPEG-4 Video";
        t.State = TRowState::Ready;
        t.HasAudio = t.HasVideo = true;
        t.SourceWidth = 160;
        t.SourceHeight = 120;
        t.Extension = ".mp4";
        t.FormatCode = "mp4";
        t.Width = 160;
        t.Height = 120;
        t.Video_Bitrate = 200000;
        t.Frame_Rate = 25;
        t.Sample_Rate = 44100;
        t.Audio_Bitrate = 64000;
        t.Channels = 2;
        t.VideoEncoder = "mpeg4";
        t.AudioEncoder = "aac";
        t.Volume = -1;
        return t;
    }

    // Runs the component's tasks to the end, serving the event loop meanwhile.
    void runToEnd()
    {
        QEventLoop loop;
        bool allFinished = true;
        // A TaskIndex below zero marks the end of the whole run and quits the loop; any other call
        // reports one task, and an unfinished one clears allFinished.
        ffvcl.OnTerminate = [&](TFFmpegVCL*, const TTerminateInfo& t) {
            if (t.TaskIndex < 0)
                loop.quit();
            else if (!t.Finished)
                allFinished = false;
            EXPECT_FALSE(t.Exception) << t.ErrorText;
        };
        // The handler is set before the start so that no termination is missed.
        ASSERT_TRUE(ffvcl.StartTask(1)) << ffvcl.LastError();
        // 180 s, well past any run of these short clips.
        QTimer guard;  // only against a hang
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, [&loop] {
            ADD_FAILURE() << "the run did not end";
            loop.quit();
        });
        guard.start(180000);
        // Blocks until either the end of the run or the guard quits the loop.
        loop.exec();
        EXPECT_TRUE(allFinished);
    }

    // Members are destroyed in reverse order, so the component, book and settings go before this
    // directory is removed.
    QTemporaryDir dir;
    TJobSettings settings;
    TJobBook book;
    TFFmpegVCL ffvcl;
};

TEST_F(JobAssembly, PlainTaskAddsOneJobAndRecordsItsRow)
{
    TTree task = fileRow(g_sources->narrow, 7);
    ASSERT_EQ(AddTaskJob(ffvcl, book, settings, task), TJobResult::Added) << ffvcl.LastError();
    EXPECT_EQ(ffvcl.TaskCount(), 1);
    EXPECT_EQ(book.Queue.RowIDs(), std::vector<int32_t>{7});
    EXPECT_EQ(book.Queue.Jobs[0].Output, out("narrow_(new).mp4"));
    EXPECT_TRUE(book.Queue.Jobs[0].Pieces.empty());
    EXPECT_TRUE(book.MergeRows.empty());
    EXPECT_EQ(ffvcl.GetOutputOptions(0).FileName, out("narrow_(new).mp4"));
    // The row's ID travels with the output as its tag.
    EXPECT_EQ(ffvcl.GetOutputOptions(0).Tag, 7);
    // The name is taken, though nothing stands under it before the output is whole.
    EXPECT_TRUE(OutputNameTaken(out("narrow_(new).mp4")));
    // The name is reserved in memory only; the file appears once the output is whole.
    EXPECT_FALSE(fs::exists(out("narrow_(new).mp4")));
}

TEST_F(JobAssembly, TwoTasksWithOneBaseNameGetTwoFiles)
{
    TTree a = fileRow(g_sources->narrow, 1);
    TTree b = fileRow(g_sources->narrow, 2);
    ASSERT_EQ(AddTaskJob(ffvcl, book, settings, a), TJobResult::Added);
    ASSERT_EQ(AddTaskJob(ffvcl, book, settings, b), TJobResult::Added);
    EXPECT_EQ(ffvcl.GetOutputOptions(0).FileName, out("narrow_(new).mp4"));
    // The second job finds the base name taken and moves on to the "_(new_1)" name.
    EXPECT_EQ(ffvcl.GetOutputOptions(1).FileName, out("narrow_(new_1).mp4"));
    EXPECT_EQ(book.Queue.RowIDs(), (std::vector<int32_t>{1, 2}));
}

TEST_F(JobAssembly, FailuresLeaveNoTaskNoRowAndNoFile)
{
    TTree missing = fileRow(dir.path().toStdString() + "/missing.mp4", 1);
    // Each kind of failure has its own result: a missing source gives InputFailed, an unknown
    // encoder gives OutputFailed, and a row already Done gives NotConverted.
    EXPECT_EQ(AddTaskJob(ffvcl, book, settings, missing), TJobResult::InputFailed);

    TTree badEncoder = fileRow(g_sources->narrow, 2);
    badEncoder.VideoEncoder = "nosuchencoder";
    EXPECT_EQ(AddTaskJob(ffvcl, book, settings, badEncoder), TJobResult::OutputFailed);

    TTree done = fileRow(g_sources->narrow, 3);
    done.State = TRowState::Done;
    EXPECT_EQ(AddTaskJob(ffvcl, book, settings, done), TJobResult::NotConverted);

    // None of the three leaves a task, a queued job or a file behind.
    EXPECT_EQ(ffvcl.TaskCount(), 0);
    EXPECT_TRUE(book.Queue.Jobs.empty());
    EXPECT_TRUE(fs::is_empty(settings.OutputFolder));
}

// The component forgets its reason when the task is removed; the book keeps it for the message.
TEST_F(JobAssembly, AFailureKeepsTheComponentsReason)
{
    ztest::ClipSpec silent;
    silent.audio = false;
    silent.seconds = 0.4;
    const std::string picture = ztest::sharedClip("silent.mp4", silent);
    struct Case {
        const char* name;
        std::function<void(TTree&)> arrange;
        TJobResult result;
        std::string reason;  // a part of book.LastError
    } cases[] = {
        {"missing input", [&](TTree& t) { t.FilePath = dir.path().toStdString() + "/missing.mp4"; },
         TJobResult::InputFailed, "missing.mp4"},
        {"unknown encoder", [](TTree& t) { t.VideoEncoder = "nosuchencoder"; }, TJobResult::OutputFailed,
         "Unknown video encoder 'nosuchencoder'"},
        {"audio profile on a file without sound",
         [&](TTree& t) {
             // An audio-only profile (.mp3, no size, no encoders) on a clip without sound, so the
             // job ends up with no stream at all.
             t.FilePath = t.OutputName = picture;
             t.HasAudio = false;
             t.Width = t.Height = 0;
             t.Extension = ".mp3";
             t.VideoEncoder = t.AudioEncoder = "";
         },
         TJobResult::OutputFailed, "neither video nor audio"},
    };
    for (const Case& c : cases) {
        TTree task = fileRow(g_sources->narrow, 1);
        c.arrange(task);
        // Cleared on each turn so that the search matches this case's reason and not one left over
        // from the case before.
        book.LastError.clear();
        EXPECT_EQ(AddTaskJob(ffvcl, book, settings, task), c.result) << c.name;
        EXPECT_NE(book.LastError.find(c.reason), std::string::npos) << c.name << ": " << book.LastError;
    }
    EXPECT_EQ(ffvcl.TaskCount(), 0);
    EXPECT_TRUE(fs::is_empty(settings.OutputFolder));
}

TEST_F(JobAssembly, FinalPassRecordsNoRow)
{
    // In the final pass, added jobs are not queued in the book and their output gets no custom
    // hook.
    book.FinalPass = true;
    TTree task = fileRow(g_sources->narrow, 7);
    ASSERT_EQ(AddTaskJob(ffvcl, book, settings, task), TJobResult::Added);
    EXPECT_TRUE(book.Queue.Jobs.empty());
    EXPECT_FALSE(ffvcl.GetOutputOptions(0).CustomHook);
}

TEST_F(JobAssembly, ANameTakenByAnotherWriterMovesToTheNextName)
{
    TTree task = fileRow(g_sources->narrow, 7);
    // An index of -1 asks for a new task; the first one is index 0.
    const int index = AddJobInput(ffvcl, -1, BuildInputOptions(task, true), true);
    ASSERT_EQ(index, 0);
    TOutputOptions output;
    ASSERT_TRUE(BuildOutputOptions(task, settings, book.Flags(), output));
    ASSERT_EQ(output.FileName, out("narrow_(new).mp4"));
    // Writing the file between choosing the name and adding the output makes the name taken by
    // someone else at add time.
    ztest::writeFile(output.FileName, "someone else's");  // created after the name was chosen

    ASSERT_TRUE(AddJobOutput(ffvcl, book, settings, index, output, task)) << ffvcl.LastError();
    EXPECT_EQ(output.FileName, out("narrow_(new_1).mp4"));
    EXPECT_EQ(ffvcl.GetOutputOptions(0).FileName, out("narrow_(new_1).mp4"));
    EXPECT_EQ(ztest::readFile(out("narrow_(new).mp4")), "someone else's");
    EXPECT_EQ(book.Queue.RowIDs(), std::vector<int32_t>{7});
    // The queue records the name that was actually used, not the one first chosen.
    EXPECT_EQ(book.Queue.Jobs[0].Output, out("narrow_(new_1).mp4"));
}

TEST_F(JobAssembly, AddInputToAnExistingTaskKeepsTheIndex)
{
    const int index = AddJobInput(ffvcl, -1, BuildInputOptions(fileRow(g_sources->narrow, 1), true), true);
    ASSERT_EQ(index, 0);
    TTree missing = fileRow("/nonexistent/x.mp4", 2);
    // Adding to an existing task returns that task's index even though this input is missing,
    // while asking for a new task with the missing input returns -1.
    EXPECT_EQ(AddJobInput(ffvcl, index, BuildInputOptions(missing, true), false), index);
    EXPECT_EQ(AddJobInput(ffvcl, -1, BuildInputOptions(missing, true), true), -1);
}

// A merge row with members C (16:9), A and B (4:3), an effect row and a member whose file is
// gone: one piece per member that opens, each fitted to its own shape, in list order.
TEST_F(JobAssembly, MergeRowMakesOnePiecePerMemberThenTheJoinConcatenatesThem)
{
    // Members are passed in list order c, effect, a, gone, b; the effect row has no file and
    // gone's file is missing, so neither yields a piece, leaving three tasks.
    TTree mergeRow = fileRow("Holiday", 20);
    mergeRow.IsMerge = true;
    mergeRow.FileName = "Holiday";
    TTree c = fileRow(g_sources->wide, 21);
    c.SourceWidth = 192;
    c.SourceHeight = 108;
    TTree effect;
    effect.FileName = "Effect";
    TTree a = fileRow(g_sources->narrow, 22);
    TTree gone = fileRow(dir.path().toStdString() + "/gone.mp4", 23);
    TTree b = fileRow(g_sources->shortNarrow, 24);

    ASSERT_EQ(AddMergeJobs(ffvcl, book, settings, mergeRow, {&c, &effect, &a, &gone, &b}),
              TJobResult::Added)
        << ffvcl.LastError();
    ASSERT_EQ(ffvcl.TaskCount(), 3);
    // Piece names share the base "Merge_Temp" and take counters in member order.
    const std::vector<std::string> pieces = {piece("Merge_Temp_(new).mp4"), piece("Merge_Temp_(new_1).mp4"),
                                             piece("Merge_Temp_(new_2).mp4")};
    // All three piece jobs are recorded under merge row 20, and each job holds only its own piece.
    EXPECT_EQ(book.Queue.RowIDs(), (std::vector<int32_t>{20, 20, 20}));
    EXPECT_EQ(book.Queue.PiecesOf(20), pieces);
    EXPECT_EQ(book.Queue.Jobs[1].Pieces, std::vector<std::string>{pieces[1]});
    EXPECT_EQ(book.MergeRows, std::vector<int32_t>{20});
    EXPECT_EQ(book.PieceFiles, pieces);
    const TOutputOptions wide = ffvcl.GetOutputOptions(0);
    // The 16:9 picture keeps its shape at width 160 and is 92 high here; the 120 − 92 = 28 spare
    // rows give a top bar of 14.
    EXPECT_EQ(wide.FrameSize, "160x92");
    EXPECT_EQ(wide.PadTop, 14);
    EXPECT_EQ(wide.PadLeft, 0);
    const TOutputOptions narrow = ffvcl.GetOutputOptions(1);
    EXPECT_EQ(narrow.FrameSize, "160x120");
    EXPECT_EQ(narrow.PadTop, 0);

    runToEnd();
    ASSERT_TRUE(ffvcl.ClearTasks());

    int nextTaskId = 30;
    const auto findRow = [&](int id) -> const TTree* { return id == 20 ? &mergeRow : nullptr; };
    ASSERT_TRUE(AddJoinJobs(ffvcl, book, settings, findRow, nextTaskId)) << ffvcl.LastError();
    // The counter advanced by three here, as many as the pieces.
    EXPECT_EQ(nextTaskId, 33);
    EXPECT_TRUE(book.JoinInputs);
    EXPECT_TRUE(book.FinalPass);
    EXPECT_EQ(book.Queue.RowIDs(), std::vector<int32_t>{20});
    EXPECT_EQ(book.Queue.Jobs[0].Pieces, pieces);
    ASSERT_EQ(ffvcl.TaskCount(), 1);
    const TOutputOptions join = ffvcl.GetOutputOptions(0);
    EXPECT_EQ(join.FileName, out("Holiday_(new).mp4"));
    // The pieces are already in the profile's codecs, so the join only copies the streams, and the
    // aspect ratio is that of 160x120, i.e. 4:3.
    EXPECT_EQ(join.VideoCodec, "copy");
    EXPECT_EQ(join.AudioCodec, "copy");
    EXPECT_TRUE(join.Join);
    EXPECT_EQ(join.FrameAspectRatio, "1.33333333333333");

    runToEnd();
    const std::string result = out("Holiday_(new).mp4");
    EXPECT_EQ(ztest::probeValue(result, "v:0", "stream=width,height"), "160\n120");
    const double seconds = std::stod(ztest::probeValue(result, "", "format=duration"));
    // The join lasts as long as the three pieces together: 0.6 + 0.8 + 0.4 = 1.8 s.
    EXPECT_NEAR(seconds, 0.6 + 0.8 + 0.4, 0.15);
}

// The join pass copies the streams, but the H.263 rule still holds: at an H.263 size the
// pieces and the join stay H.263 with narrow-band audio; at any other size both are MPEG-4.
TEST_F(JobAssembly, ThreeGpMergeFollowsTheH263RuleInBothPasses)
{
    struct Case {
        int width, height;
        const char* streams;
    };
    // At 176x144 the streams stay H.263, with AAC at 8000 Hz on one channel; at 320x240 they
    // become MPEG-4, with AAC at 44100 Hz on two channels.
    for (const Case& c : {Case{176, 144, "h263\n176\n144\naac\n8000\n1"},
                          Case{320, 240, "mpeg4\n320\n240\naac\n44100\n2"}}) {
        TTree mergeRow = fileRow("Phone", 20);
        mergeRow.IsMerge = true;
        mergeRow.Extension = ".3gp";
        mergeRow.VideoEncoder = "h263";
        mergeRow.AudioEncoder = "Default";
        mergeRow.Width = c.width;
        mergeRow.Height = c.height;
        TTree a = fileRow(g_sources->narrow, 22);
        TTree b = fileRow(g_sources->shortNarrow, 24);
        // A fresh book on each case, so pieces from the first size never join the second.
        book = TJobBook{};
        ASSERT_EQ(AddMergeJobs(ffvcl, book, settings, mergeRow, {&a, &b}), TJobResult::Added)
            << ffvcl.LastError();
        runToEnd();
        ASSERT_TRUE(ffvcl.ClearTasks());
        int nextTaskId = 0;
        // Every row ID maps to the one merge row.
        ASSERT_TRUE(AddJoinJobs(ffvcl, book, settings, [&](int) { return &mergeRow; }, nextTaskId))
            << ffvcl.LastError();
        runToEnd();
        const std::string result = ffvcl.GetOutputOptions(0).FileName;
        EXPECT_EQ(ztest::probeValue(result, "", "stream=codec_name,width,height,sample_rate,channels"),
                  c.streams);
        EXPECT_NEAR(std::stod(ztest::probeValue(result, "", "format=duration")), 0.8 + 0.4, 0.15);
        ASSERT_TRUE(ffvcl.ClearTasks());
    }
}

TEST_F(JobAssembly, JoinSkipsAGroupWithoutPiecesAndStopsAtAnOutputThatFails)
{
    // The first group's only piece is missing and is skipped, the second group has two real
    // pieces, and the third fails on its unknown container, which makes AddJoinJobs return false.
    TTree first = fileRow("First", 1);
    TTree second = fileRow("Second", 2);
    TTree third = fileRow("Third", 3);
    third.Extension = ".nosuchcontainer";
    const auto findRow = [&](int id) -> const TTree* {
        return id == 1 ? &first : id == 2 ? &second : id == 3 ? &third : nullptr;
    };
    const auto pieceJob = [](int32_t row, const std::string& file) {
        TQueuedJob job;
        job.RowID = row;
        job.Pieces = {file};
        return job;
    };
    // The order of MergeRows is the order in which the groups are joined.
    book.MergeRows = {1, 2, 3};
    book.Queue.Jobs = {pieceJob(1, piece("gone.mp4")), pieceJob(2, g_sources->narrow),
                       pieceJob(2, g_sources->shortNarrow), pieceJob(3, g_sources->narrow)};
    int nextTaskId = 0;
    EXPECT_FALSE(AddJoinJobs(ffvcl, book, settings, findRow, nextTaskId));
    // The second group's join task stays; the third's was removed with its output.
    ASSERT_EQ(ffvcl.TaskCount(), 1);
    EXPECT_EQ(ffvcl.GetOutputOptions(0).FileName, out("Second_(new).mp4"));

    // Clearing removes the join task that never ran together with its empty file.
    ASSERT_TRUE(ffvcl.ClearTasks());
    EXPECT_FALSE(fs::exists(out("Second_(new).mp4")));
    // Dropping row 3 leaves groups 1 and 2; group 1 is still skipped, so only row 2 is queued.
    book.MergeRows.resize(2);
    ASSERT_TRUE(AddJoinJobs(ffvcl, book, settings, findRow, nextTaskId));
    EXPECT_EQ(book.Queue.RowIDs(), std::vector<int32_t>{2});
    EXPECT_EQ(book.Queue.Jobs[0].Pieces, (std::vector<std::string>{g_sources->narrow, g_sources->shortNarrow}));
    ASSERT_EQ(ffvcl.TaskCount(), 1);
    EXPECT_EQ(ffvcl.GetOutputOptions(0).FileName, out("Second_(new).mp4"));
}

}  // namespace
