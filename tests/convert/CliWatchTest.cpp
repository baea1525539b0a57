// zandoval-cli --watch: files dropped into a folder, one of them written slowly by a writer that
// keeps it open, are converted once each; Ctrl+C ends the watch; a restart leaves them alone.

#include "convert/CliFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The watching program with what it wrote so far.
struct Watching {
    QProcess p;
    std::string out, err;

    // Reads on until `done` holds for what came on the channel (stdout or stderr).
    bool waitFor(bool onStdout, const std::function<bool(const std::string&)>& done)
    {
        p.setReadChannel(onStdout ? QProcess::StandardOutput : QProcess::StandardError);
        while (true) {
            out += p.readAllStandardOutput().toStdString();
            err += p.readAllStandardError().toStdString();
            if (done(onStdout ? out : err))
                return true;
            if (!p.waitForReadyRead(60000))
                return false;
        }
    }
    bool waitForError(const std::string& text)
    {
        return waitFor(false, [&](const std::string& s) { return s.find(text) != std::string::npos; });
    }
    bool waitForOutputs(size_t lines)
    {
        return waitFor(true, [&](const std::string& s) { return size_t(std::count(s.begin(), s.end(), '\n')) >= lines; });
    }
    // Ctrl+C; the exit status.
    int interrupt()
    {
        ::kill(static_cast<pid_t>(p.processId()), SIGINT);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
            return -1;
        out += p.readAllStandardOutput().toStdString();
        err += p.readAllStandardError().toStdString();
        return p.exitCode();
    }
    std::vector<std::string> outputs() const
    {
        Result r;
        r.out = out;
        return r.outLines();
    }
};

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class CliWatch : public Cli {
protected:
    void SetUp() override
    {
        Cli::SetUp();
        watched = dir.path().toStdString() + "/in";
        fs::create_directory(watched);
    }
    void startWatching(Watching& w) const
    {
        start(w.p, {"--watch", q(watched), "--settle", "0.2", "--profile", "MP4 Video (H.264)", "--output", q(outDir)});
        ASSERT_TRUE(w.waitForError("watching ")) << w.err;
    }
    // Dropped whole: made beside the folder and moved in, as a file manager's move does.
    void drop(const std::string& source, const std::string& name) const
    {
        const std::string staged = dir.path().toStdString() + "/staged";
        fs::copy_file(source, staged, fs::copy_options::overwrite_existing);
        fs::rename(staged, watched + "/" + name);
    }
    std::set<std::string> outputFolder() const
    {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(outDir))
            names.insert(e.path().string());
        return names;
    }
    double seconds(const std::string& file) const { return std::stod(ztest::probeValue(file, "", "format=duration")); }

    std::string watched;
};

TEST_F(CliWatch, ConvertsEachDroppedFileOnceAndEndsOnInterrupt)
{
    const std::string root = dir.path().toStdString();
    const std::string junk = root + "/junk.mp4";
    ztest::writeFile(junk, std::string(4096, 'x'));
    // A stream format that is readable part-way: taken too early, its output would be short.
    const std::string slowSource = root + "/slow.ts";
    ztest::ClipSpec shape;
    shape.seconds = 1.2;
    ASSERT_TRUE(ztest::makeClip(slowSource, shape));
    const std::string bytes = ztest::readFile(slowSource);

    Watching w;
    startWatching(w);
    drop(clip, "one.mp4");
    drop(clip, "two.mp4");
    drop(junk, "damaged.mp4");
    // The slow writer: its first part, then it keeps the file open until it is told to wait.
    const std::string slow = watched + "/slow.ts";
    const int fd = ::open(slow.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const size_t step = bytes.size() / 4;
    ASSERT_EQ(::write(fd, bytes.data(), step), ssize_t(step));
    ASSERT_TRUE(w.waitForError(slow + ": waiting; another program is still writing it")) << w.err;
    for (size_t at = step; at < bytes.size(); at += step) {
        const size_t n = std::min(step, bytes.size() - at);
        ASSERT_EQ(::write(fd, bytes.data() + at, n), ssize_t(n));
    }
    ::close(fd);

    ASSERT_TRUE(w.waitForOutputs(3)) << w.out << w.err;
    ASSERT_TRUE(w.waitForError(watched + "/damaged.mp4: cannot be read as media")) << w.err;
    EXPECT_EQ(w.interrupt(), 1) << "a file failed";
    const std::vector<std::string> outputs = w.outputs();
    ASSERT_EQ(outputs.size(), 3u) << w.out;
    EXPECT_EQ(outputFolder(), std::set<std::string>(outputs.begin(), outputs.end())) << "nothing else, no partial output";
    for (const std::string& o : outputs)
        EXPECT_NEAR(seconds(o), o.find("slow") != std::string::npos ? 1.2 : 0.6, 0.1) << o;
    EXPECT_EQ(occurrences(w.err, "damaged.mp4: cannot be read as media"), 1u) << "a failed file is reported once:\n" << w.err;

    // A restart leaves the converted and the failed files alone: a file dropped now (last by
    // name, so the old ones would convert before it) is the only new output. Ctrl+C during a
    // conversion stops it and leaves nothing of it behind.
    Watching again;
    startWatching(again);
    drop(clip, "zz-four.mp4");
    ASSERT_TRUE(again.waitForOutputs(1)) << again.err;
    drop(Cli::longClip(), "zzz-long.mp4");
    ASSERT_TRUE(again.waitForError("% " + outDir + "/zzz-long")) << again.err;
    EXPECT_EQ(again.interrupt(), 130);
    ASSERT_EQ(again.outputs().size(), 1u) << again.out;
    EXPECT_NE(again.outputs()[0].find("zz-four"), std::string::npos) << again.out;
    EXPECT_EQ(occurrences(again.err, "damaged.mp4"), 0u) << again.err;
    std::set<std::string> expected(outputs.begin(), outputs.end());
    expected.insert(again.outputs()[0]);
    EXPECT_EQ(outputFolder(), expected);
}

// Options that --watch cannot go with are refused before anything is watched.
TEST_F(CliWatch, RefusesWhatDoesNotFit)
{
    const std::string file = dir.path().toStdString() + "/afile";
    ztest::writeFile(file, "x");
    struct Case {
        QStringList args;
        std::string err;
    } cases[] = {
        {{"--watch", q(watched), q(clip)}, "--watch takes no FILE: it converts the files that appear in its folder"},
        {{"--watch", q(watched), "--merge"}, "--watch cannot be used with --merge"},
        {{"--settle", "1", q(clip)}, "--settle applies only to --watch"},
        {{"--watch", q(watched), "--settle", "soon"}, "--settle needs a number of seconds such as 2 or 0.5"},
        {{"--watch", q(file), "--output", q(outDir)}, "the watched folder " + file + " is not a folder"},
    };
    for (const Case& c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.err;
        EXPECT_EQ(r.err, "zandoval-cli: " + c.err + "\n");
    }
}

}  // namespace
