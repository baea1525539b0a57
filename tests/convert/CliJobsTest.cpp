// zandoval-cli --jobs: several files converted at once give what one at a time gives.
#include "CliFixture.h"

#include "convert/CliOptions.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

TEST(CliOptions, JobsTakeAWholeNumberAndZeroMeansOnePerCore)
{
    struct Case { std::vector<std::string> args; int jobs; bool ok; };
    for (const Case& c : std::vector<Case>{
             {{"a.mp4"}, 1, true},
             {{"--jobs", "2", "a.mp4"}, 2, true},
             {{"-j", "0", "a.mp4"}, 0, true},
             {{"--jobs"}, 1, false},
             {{"--jobs", "-1"}, 1, false},
             {{"--jobs", "two"}, 1, false},
             {{"--jobs", "2.5"}, 1, false},
             {{"--jobs", "99999"}, 1, false},
         }) {
        CliOptions o;
        const std::string error = ParseCliOptions(c.args, o);
        EXPECT_EQ(error.empty(), c.ok) << c.args[0] << " " << (c.args.size() > 1 ? c.args[1] : "") << ": " << error;
        if (c.ok)
            EXPECT_EQ(o.jobs, c.jobs);
        else
            EXPECT_NE(error.find("--jobs"), std::string::npos) << error;
    }
}

namespace {

class CliJobs : public Cli {
protected:
    void SetUp() override
    {
        Cli::SetUp();
        ztest::ClipSpec longer;
        longer.seconds = 1.6;
        longer.width = 176, longer.height = 144;
        other = ztest::sharedClip("jobs_longer.mkv", longer);
        ztest::ClipSpec silent;
        silent.audio = false;
        silent.seconds = 0.8;
        mute = ztest::sharedClip("jobs_mute.mp4", silent);
        junk = dir.path().toStdString() + "/junk.mp4";
    }

    // Converts the batch into `folder` with `jobs` at once.
    Result convert(const std::string& folder, const char* jobs)
    {
        fs::create_directory(folder);
        return run({"--jobs", jobs, "--profile", "DivX Video (*.avi)", "--size", "160x120", "--output", q(folder),
                    q(clip), q(other), q(junk), q(mute), q(clip), q(other)});
    }

    std::string other, mute, junk;
};

// Names relative to their folder.
std::vector<std::string> namesIn(const std::vector<std::string>& lines, const std::string& folder)
{
    std::vector<std::string> names;
    for (const std::string& l : lines)
        names.push_back(l.rfind(folder + "/", 0) == 0 ? l.substr(folder.size() + 1) : "outside: " + l);
    return names;
}

}  // namespace

// The same sources twice each (their names are taken before any job starts), a file that is
// no media and sources of different lengths: two at a time prints the same names in the same
// order and writes the same files as one at a time, and the bad file fails alone.
TEST_F(CliJobs, TwoAtATimeGiveTheSameOutputsAsOneAtATime)
{
    const std::string one = dir.path().toStdString() + "/one", two = dir.path().toStdString() + "/two";
    ztest::writeFile(junk, std::string(4000, 'x'));

    const Result serial = convert(one, "1");
    const Result side = convert(two, "2");
    EXPECT_EQ(serial.status, 1) << serial.err;
    EXPECT_EQ(side.status, 1) << side.err;
    const std::vector<std::string> expected{"clip_(new).avi", "jobs_longer_(new).avi", "jobs_mute_(new).avi",
                                            "clip_(new_1).avi", "jobs_longer_(new_1).avi"};
    EXPECT_EQ(namesIn(serial.outLines(), one), expected) << serial.err;
    EXPECT_EQ(namesIn(side.outLines(), two), expected) << side.err;
    EXPECT_NE(side.err.find(junk), std::string::npos) << side.err;
    for (const std::string& name : expected) {
        SCOPED_TRACE(name);
        const std::string entries = "stream=codec_name,width,height,nb_frames:format=duration";
        const std::string a = ztest::probeEntries(one + "/" + name, "v:0", entries);
        EXPECT_FALSE(a.empty());
        EXPECT_EQ(ztest::probeEntries(two + "/" + name, "v:0", entries), a);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(two), fs::directory_iterator()), 5);
}

// Ctrl+C while two long files convert at once stops both: neither leaves a file.
TEST_F(CliJobs, InterruptingTwoJobsAtOnceLeavesNoOutputBehind)
{
    const std::string longClip = Cli::longClip();
    QProcess p;
    start(p, {"--jobs", "2", "--profile", "MP4 Video (H.264)", "--output", q(outDir), q(longClip), q(longClip),
              q(longClip)});
    p.setReadChannel(QProcess::StandardError);
    std::string err;
    while ((err.find("[1/3]") == std::string::npos || err.find("[2/3]") == std::string::npos) &&
           p.waitForReadyRead(60000))
        err += p.readAllStandardError().toStdString();
    ASSERT_NE(err.find("[2/3]"), std::string::npos) << err;
    EXPECT_EQ(err.find("[3/3]"), std::string::npos) << "the third started before either of the first two ended";
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 130);
    EXPECT_EQ(p.readAllStandardOutput().toStdString(), "");
    EXPECT_TRUE(outputEmpty());
}

// The pieces of a join convert side by side; the join waits for all of them and keeps the
// order given.
TEST_F(CliJobs, AJoinWaitsForPiecesMadeSideBySide)
{
    const std::string name = "Joined";
    const Result r = run({"--jobs", "3", "--merge=" + q(name), "--profile", "MP4 Video (H.264)", "--size",
                          "160x120", "--output", q(outDir), q(other), q(clip), q(other)});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string out = outDir + "/Joined_(new).mp4";
    EXPECT_EQ(r.out, out + "\n");
    double total = 0;
    for (const std::string& f : {other, clip, other})
        total += std::stod(ztest::probeValue(f, "", "format=duration"));
    EXPECT_NEAR(std::stod(ztest::probeValue(out, "", "format=duration")), total, 0.15);
    EXPECT_EQ(std::distance(fs::directory_iterator(outDir), fs::directory_iterator()), 1);
}
