// zandoval-cli --dry-run: the jobs a run would queue, named as the run names them, with nothing
// created on disk.
#include "CliFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every entry below `folder` with its size: what a dry run must leave as it was.
std::map<std::string, uintmax_t> contentsOf(const std::string& folder)
{
    std::map<std::string, uintmax_t> entries;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        entries[e.path().string()] = e.is_regular_file() ? e.file_size() : 0;
    return entries;
}

// The job headers of a dry run ("[job 1] ...", "[join] ...") and the outputs the run would
// print: each plain job's, or with a join only the join's.
struct Plan {
    std::vector<std::string> headers, outputs;
};

Plan planOf(const Result& dry)
{
    Plan plan;
    bool join = false;
    std::vector<std::string> jobOutputs;
    for (const std::string& line : dry.outLines()) {
        if (line.rfind("[", 0) == 0) {
            plan.headers.push_back(line);
            join = join || line.rfind("[join] ", 0) == 0;
        } else if (line.rfind("output.FileName=", 0) == 0) {
            (join ? plan.outputs : jobOutputs).push_back(line.substr(16));
        }
    }
    if (!join)
        plan.outputs = jobOutputs;
    return plan;
}

}  // namespace

// A plain file (twice, with the first name already taken in the folder), a clip of it and a
// merge of it: the dry run shows the queue's jobs, leaves the output folder as it was, and the
// real run of the same inputs then writes exactly the outputs the dry run named.
TEST_F(Cli, ADryRunShowsTheQueuedJobsAndNamesWhatTheRunWrites)
{
    struct Case {
        std::string name;
        QStringList args;
        std::vector<std::string> headers;
        std::vector<std::string> outputs;  // below the case's own output folder
    } cases[] = {
        {"plain", {q(clip), q(clip)}, {"[job 1] " + clip, "[job 2] " + clip}, {"clip_(new_1).mp4", "clip_(new_2).mp4"}},
        {"clip", {"--clip", "0.1", "0.4", q(clip)}, {"[job 1] " + clip}, {"clip_(new_1).mp4"}},
        {"merge", {"--merge=Joined", q(clip), q(clip)},
         {"[job 1] " + clip, "[job 2] " + clip, "[join] Joined"}, {"Joined_(new).mp4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = outDir + "/" + c.name;
        fs::create_directory(folder);
        ztest::writeFile(folder + "/clip_(new).mp4", "taken");
        const auto before = contentsOf(outDir);
        const QStringList common = QStringList{"--profile", "MP4 Video (MPEG-4)", "--output", q(folder)} + c.args;

        const Result dry = run(QStringList{"--dry-run"} + common);
        ASSERT_EQ(dry.status, 0) << dry.err;
        EXPECT_EQ(contentsOf(outDir), before);
        const Plan plan = planOf(dry);
        EXPECT_EQ(plan.headers, c.headers) << dry.out;
        std::vector<std::string> expected;
        for (const std::string& name : c.outputs)
            expected.push_back(folder + "/" + name);
        EXPECT_EQ(plan.outputs, expected) << dry.out;

        const Result real = run(common);
        ASSERT_EQ(real.status, 0) << real.err;
        EXPECT_EQ(real.outLines(), plan.outputs);
        for (const std::string& output : expected)
            EXPECT_GT(fs::file_size(output), 0u) << output;
    }
}
