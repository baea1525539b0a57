#pragma once

#include <cstdint>
#include <string>

// The numbers and texts the progress dialog, the tray icon and the task list show during a
// conversion run. Plain functions, so that the dialog only puts their results on screen.

// Whole hours, minutes (mod 60) and seconds (mod 60) of a time in microseconds as
// "%.2d:%.2d:%.2d", truncated (3,725,999,999 us gives "01:02:05"). Negative times count as 0.
std::string RunTimeText(int64_t microseconds);

// The remaining time while the total gauge stands at `value` of `maximum` after `elapsed`
// microseconds: round((maximum - value) / value x elapsed). Negative (unknown) for a value of 0
// or less.
int64_t RemainingTime(int value, int maximum, int64_t elapsed);

// The remaining time the progress dialog shows after `elapsed` microseconds, from the share of
// the run's work done (`workDone`, 0..1, each job weighed by the media it converts):
// round((1 - workDone) / workDone x elapsed). Until the run reports any work done, the total
// gauge's `value` of `maximum` stands for it (RemainingTime above); negative when neither knows.
int64_t RunRemainingTime(double workDone, int value, int maximum, int64_t elapsed);

// "??:??:??" for an unknown (negative) remaining time, otherwise RunTimeText.
std::string RemainingTimeText(int64_t microseconds);

// Percentage of one task: round(current / total x 100), held to 0..100; -1 when the total is
// not known (0 or less).
int TaskPercent(int64_t currentDuration, int64_t totalDuration);

// Percentage of the whole run while task `index` (from 0) of `count` stands at `percent`:
// round(percent / count + 100 / count x index), held to 0..100.
int TotalPercent(int percent, int index, int count);

// The text of the line of job `index` (from 0) of `count` while several convert at once: its
// number and its output's file name, "[2/4] clip_(new).mp4".
std::string RunningTaskText(int index, int count, const std::string& outputFile);

// The tray's progress picture for a total percentage: tenths, 0..10.
int TrayImageIndex(int totalPercent);

// The longest job line the dialog shows.
inline constexpr int kJobLineMax = 63;

// "Current Clip [" index+1 "/" count "]: " followed by the output file, shortened to
// kJobLineMax characters: folders are replaced by ".." from the deepest one upward, one per
// round, the drive or root marker ("C:/.." or "/..") is kept, and a line that is still too long
// is cut and ended with "..".
std::string JobLine(int index, int count, const std::string& outputFile);

// The waiting animation ("Converting" with 1, 2, 3 or no points) runs until a task percentage
// has been shown: while the gauge has no text yet or its text holds a capital C.
bool WaitingAnimationRuns(const std::string& gaugeText);
std::string ConvertingText(int dotCount);       // dotCount 1..4
int NextDotCount(int dotCount);                 // 1, 2, 3, 4, 1 ...
int NextWaitingGaugeValue(int value);           // steps by 1, back to 1 after 99

// Rectangles as left, top, right (exclusive), bottom (exclusive).
struct TRunRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const TRunRect&) const = default;
};

// Fits `source` into `target` keeping its proportions, centred: the relatively wider side
// fills the target and equal bands stay free on the other (rounded half to even).
TRunRect FitRect(const TRunRect& source, const TRunRect& target);
