// zandoval-cli --merge: several files joined into one output through pieces in a temporary
// folder that never outlives the run.
#include "CliFixture.h"

#include "platform/ProcessMark.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class CliMerge : public Cli {
protected:
    void SetUp() override
    {
        Cli::SetUp();
        tmpDir = dir.path().toStdString() + "/tmp";
        fs::create_directory(tmpDir);
        first = clip;  // 0.6 s, 160x120
        ztest::ClipSpec b;
        b.seconds = 0.8;
        b.width = 120, b.height = 160;
        second = ztest::sharedClip("second.mkv", b);
    }

    void start(QProcess& p, QStringList args) const override
    {
        // The pieces' temporary folder goes where the test can see it.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", QString::fromStdString(tmpDir));
        p.setProcessEnvironment(env);
        p.start(QString::fromStdString(ztest::programDir() + "/zandoval-cli"),
                QStringList{"--settings", dir.path(), "--output", QString::fromStdString(outDir)} + args);
    }

    bool tmpEmpty() const { return fs::is_empty(tmpDir); }

    // Starts a join of two long files and returns once it shows progress (pieces are being
    // made); false when it never does.
    bool startLongJoin(QProcess& p) const
    {
        const std::string clip = longClip();
        start(p, {"--merge", "--profile", "MP4 Video (H.264)", q(clip), q(clip)});
        p.setReadChannel(QProcess::StandardError);
        std::string err;
        while (err.find("%") == std::string::npos && p.waitForReadyRead(30000))
            err += p.readAllStandardError().toStdString();
        return err.find("%") != std::string::npos;
    }

    std::string tmpDir, first, second;
};

// What a player makes of a file: the errors of decoding it all.
std::string decodeErrors(const std::string& path)
{
    QProcess p;
    p.start("ffmpeg", {"-nostdin", "-v", "error", "-i", QString::fromStdString(path), "-f", "null", "-"});
    p.waitForFinished(60000);
    return p.readAllStandardError().toStdString();
}

}  // namespace

// Each container joins the two files in the order given; the output plays, lasts as long as
// both together and has the profile's frame; no piece is left.
TEST_F(CliMerge, JoinsWithEveryContainer)
{
    struct Case { const char* profile; const char* ext; bool video; };
    const double total = ztest::probeValue(first, "", "format=duration").empty()
                             ? 0
                             : std::stod(ztest::probeValue(first, "", "format=duration")) +
                                   std::stod(ztest::probeValue(second, "", "format=duration"));
    for (const Case c : {Case{"MP4 Video (H.264)", ".mp4", true}, Case{"MKV Video (H.264)", ".mkv", true},
                         Case{"DivX Video (*.avi)", ".avi", true}, Case{"MP3 Audio (*.mp3)", ".mp3", false},
                         Case{"MPEG-1 Video (*.mpg)", ".mpg", true}}) {
        SCOPED_TRACE(c.profile);
        const std::string name = std::string("Joined") + (c.ext + 1);
        QStringList args{"--merge=" + q(name), "--profile", c.profile, q(first), q(second)};
        if (c.video)
            args << "--size" << "160x120";
        const Result r = run(args);
        const std::string out = outDir + "/" + name + "_(new)" + c.ext;
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, out + "\n");
        EXPECT_EQ(decodeErrors(out), "");
        const std::string duration = ztest::probeValue(out, "", "format=duration");
        ASSERT_FALSE(duration.empty());
        EXPECT_NEAR(std::stod(duration), total, 0.12);
        if (c.video)
            EXPECT_EQ(ztest::probeValue(out, "v:0", "stream=width,height"), "160\n120");
        else
            EXPECT_EQ(ztest::probeValue(out, "v", "stream=index"), "");
        EXPECT_TRUE(tmpEmpty());
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(outDir), fs::directory_iterator()), 5);
}

// The dry run shows both passes and creates nothing; a file that cannot be read is reported
// and the join goes on with the others; with none readable nothing is written.
TEST_F(CliMerge, DryRunAndFailingFiles)
{
    const Result dry = run({"--dry-run", "--merge", "--profile", "MP4 Video (H.264)", q(first), q(second)});
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_NE(dry.out.find("[job 1] " + first + "\n"), std::string::npos) << dry.out;
    EXPECT_NE(dry.out.find("[job 2] " + second + "\n"), std::string::npos);
    const size_t join = dry.out.find("[join] Merged Item 1\n");
    ASSERT_NE(join, std::string::npos) << dry.out;
    const std::string joinJob = dry.out.substr(join);
    EXPECT_NE(joinJob.find("Merge_Temp_(new).mp4\n"), std::string::npos) << joinJob;
    EXPECT_NE(joinJob.find("Merge_Temp_(new_1).mp4\n"), std::string::npos) << joinJob;
    EXPECT_NE(joinJob.find("output.VideoCodec=copy\n"), std::string::npos) << joinJob;
    EXPECT_NE(joinJob.find("output.Join=true\n"), std::string::npos) << joinJob;
    EXPECT_NE(joinJob.find("output.FileName=" + outDir + "/Merged Item 1_(new).mp4\n"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(outDir));
    EXPECT_TRUE(tmpEmpty());

    const std::string junk = dir.path().toStdString() + "/junk.mp4";
    ztest::writeFile(junk, "no media here");
    const Result partly = run({"--merge", "--profile", "MP4 Video (H.264)", "--size", "160x120", q(first), q(junk),
                               q(second)});
    EXPECT_EQ(partly.status, 1);
    EXPECT_NE(partly.err.find(junk + ": cannot be read as media"), std::string::npos) << partly.err;
    EXPECT_EQ(partly.out, outDir + "/Merged Item 1_(new).mp4\n");
    EXPECT_TRUE(tmpEmpty());

    const Result none = run({"--merge", "--profile", "MP4 Video (H.264)", q(junk)});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_NE(none.err.find("nothing to join"), std::string::npos) << none.err;
    EXPECT_TRUE(tmpEmpty());
}

// Stopped from outside while the pieces are made: no output, no piece, no temporary folder.
TEST_F(CliMerge, InterruptedRunLeavesNothing)
{
    QProcess p;
    ASSERT_TRUE(startLongJoin(p)) << "no progress seen";
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 130);
    EXPECT_TRUE(fs::is_empty(outDir));
    EXPECT_TRUE(tmpEmpty());
}

// Killed outright (nothing can tidy up then), a run leaves its pieces' folder; the next join
// removes it, and leaves the folders of runs that still go on and folders it cannot tell the
// owner of.
TEST_F(CliMerge, TheNextJoinRemovesWhatAKilledJoinLeft)
{
    for (const int sig : {SIGKILL, SIGQUIT}) {
        SCOPED_TRACE(sig);
        QProcess p;
        ASSERT_TRUE(startLongJoin(p)) << "no progress seen";
        ::kill(static_cast<pid_t>(p.processId()), sig);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_FALSE(tmpEmpty());
    }
    const fs::path live = fs::path(tmpDir) / ("zandoval-merge-" + ProcessMark::Own() + "-abc123");
    const fs::path unmarked = fs::path(tmpDir) / "zandoval-merge-Xy12Zq";
    fs::create_directory(live);
    fs::create_directory(unmarked);

    const Result r = run({"--merge", "--dry-run", "--profile", "MP4 Video (H.264)", q(first), q(second)});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<fs::path> left;
    for (const auto& e : fs::directory_iterator(tmpDir))
        left.push_back(e.path());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<fs::path>{live, unmarked}));
}
