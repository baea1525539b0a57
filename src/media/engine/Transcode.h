#pragma once

#include "media/EngineApi.h"
#include "media/engine/Plan.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace zengine {

struct RunControl {
    int taskIndex = -1;
    const std::atomic<bool>* stop = nullptr;
    std::function<void()> waitWhilePaused;       // returns at once when not paused
    std::function<int64_t()> elapsed;            // microseconds of running time, pauses excluded
    // Called once, when the first picture (or, without pictures, sound) packet reaches the output:
    // the decoders and encoders then hold the frames they keep, so the task has taken about the
    // memory it will take.
    std::function<void()> settled;
    IConverterEvents* events = nullptr;
    // Encoders already opened with the plan's settings (its check opened them), taken in place of
    // opening new ones; null: the conversion opens its own.
    CodecContextPtr videoEncoder, audioEncoder;
};

struct RunResult {
    bool finished = false;  // converted to the end
    bool stopped = false;   // ended early on request; the output is complete up to there
    std::string error;      // set when the task failed
};

// Converts the inputs into the plan's output file (which exists and is overwritten).
RunResult RunTask(const std::vector<const InputFacts*>& inputs, const OutputPlan& plan, RunControl& control);

}  // namespace zengine
