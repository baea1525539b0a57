#pragma once

#include "media/FastDIB.h"

#include <cstdint>
#include <string>

// What the conversion component reports to its caller.

// The conversion workers' scheduling: Idle runs only when nothing else wants the processor;
// the others lower or raise each worker's nice value (raising it needs privilege and is
// silently skipped when refused).
enum class TThreadPriority { Idle, Lowest, Lower, Normal, Higher, Highest };

// About every 500 ms while a task runs, and once at its end.
struct TProgressInfo {
    int32_t TaskIndex = -1;       // the component task
    int32_t FileIndex = 0;        // the input being read (several with Join)
    int64_t CurrentDuration = 0;  // microseconds of output written so far
    int64_t TotalDuration = 0;    // microseconds the output will have; 0 when unknown
    int32_t Percent = -1;         // CurrentDuration / TotalDuration in 0..100; -1 when unknown
    int64_t FrameNumber = 0;      // video frames written
    int64_t CurrentSize = 0;      // bytes written
    int64_t ElapsedTime = 0;      // microseconds the task has been running, pauses excluded
    double FPS = 0;               // video frames written per second of ElapsedTime
};

// Once per task that the run reached, then once with TaskIndex -1 when the run is over.
struct TTerminateInfo {
    int32_t TaskIndex = -1;       // -1: the whole run is over
    bool Finished = false;        // the task converted to its end
    bool Exception = false;       // the task failed (its partial output file is deleted)
    std::string ErrorText;        // why it failed
};
// A task stopped by StopTasks has neither Finished nor Exception; what it wrote is kept,
// properly closed.

// The frame hook: called on the worker converting the task for every decoded video frame of an
// output whose CustomHook is set, before cropping, scaling and padding. Bitmap holds the frame at
// the input's picture size, 3 bytes a pixel, bottom row first; what the hook changes in it is
// encoded. If the hook throws, the frame goes on unchanged.
struct THookInfo {
    int32_t TaskIndex = -1;
    int32_t Tag = -1;             // the output options' Tag
    TFastDIB* Bitmap = nullptr;
    int64_t PTS = 0;              // microseconds on the output's time line
};

// The picture being encoded (after the hook, crop, scaling and bars), about every 500 ms
// while PreviewBitmap is on.
struct TPreviewInfo {
    int32_t TaskIndex = -1;
    TFastDIB Bitmap;
};
