#pragma once

// A conversion component run from a test: every event recorded, the run served by an event
// loop until it is over, jobs added with their options.

#include "MediaFixtures.h"

#include "media/AVProbe.h"
#include "media/FFmpegVCL.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

struct RunLog {
    std::vector<TProgressInfo> progress;
    std::vector<TTerminateInfo> ends;
    std::vector<TPreviewInfo> previews;
    const TTerminateInfo* end(int task) const
    {
        for (const auto& e : ends)
            if (e.TaskIndex == task)
                return &e;
        return nullptr;
    }
};

class Convert : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mtest::loadEngine());
        source = mtest::clip("av-160x120-25.mp4", {});
    }

    // Records every event of `c` and ends `loop` at the end of the run.
    void record(TFFmpegVCL& c, RunLog& log, QEventLoop& loop)
    {
        c.OnProgress = [&log](TFFmpegVCL*, const TProgressInfo& p) { log.progress.push_back(p); };
        c.OnPreviewBitmap = [&log](TFFmpegVCL*, const TPreviewInfo& p) { log.previews.push_back(p); };
        c.OnTerminate = [&log, &loop](TFFmpegVCL*, const TTerminateInfo& t) {
            log.ends.push_back(t);
            if (t.TaskIndex < 0)
                loop.quit();
        };
    }

    // Starts the run and serves the event loop until it is over.
    RunLog run(TFFmpegVCL& c, const std::function<void(TFFmpegVCL&, RunLog&)>& beforeStart = {})
    {
        RunLog log;
        QEventLoop loop;
        record(c, log, loop);
        if (beforeStart)
            beforeStart(c, log);
        EXPECT_TRUE(c.StartTask(1)) << c.LastError();
        // Only a guard against a hang; no test depends on it.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, [&loop] {
            ADD_FAILURE() << "the run did not end";
            loop.quit();
        });
        guard.start(180000);
        loop.exec();
        EXPECT_FALSE(c.IsRunning());
        return log;
    }

    int addJob(TFFmpegVCL& c, const std::string& input, const std::string& output, const TOutputOptions& o,
               const TInputOptions& in = {})
    {
        const int index = c.AddTask(input, in);
        EXPECT_GE(index, 0) << c.LastError();
        if (index < 0)
            return -1;
        EXPECT_TRUE(c.SetOutputFile(index, output, o)) << c.LastError();
        return index;
    }

    static int countFrames(const std::string& path)
    {
        TAVProbe p;
        if (!p.OpenMedia(path))
            return -1;
        int n = 0;
        while (p.DecodeNextFrame())
            ++n;
        return n;
    }

    mtest::TempDir dir;
    std::string source;
};
