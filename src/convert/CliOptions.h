#pragma once

#include "effects/Effects.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The command line of zandoval-cli.
struct CliOptions {
    bool help = false;
    bool listProfiles = false;
    bool dryRun = false;
    std::optional<std::string> merge;         // join all inputs into one output of this name
    std::string profile;                      // name or index; empty: the program's current one
    std::optional<std::string> output;        // output folder
    std::optional<std::string> settings;      // folder of User.ini and Setup.ini
    int jobs = 1;                             // files converted at once; 0: one per core
    std::optional<std::array<int32_t, 2>> size;  // width, height
    std::optional<int64_t> videoBitrate;      // bits per second
    std::optional<int64_t> audioBitrate;
    std::optional<std::array<int64_t, 2>> clip;  // start, end in microseconds
    std::optional<bool> clipAccuracy;
    std::optional<std::array<int32_t, 4>> crop;  // left, top, right, bottom edges in pixels
    std::optional<TEffectLevels> effects;     // any --effect: the levels, unnamed ones 0
    std::optional<std::string> watch;         // a folder whose new media files are converted
    std::optional<int64_t> settleMs;          // how long a watched file stays unchanged first
    std::vector<std::string> inputs;
};

extern const char* const kCliUsageText;

// Parses the arguments after the program name. Returns an empty string, or one sentence
// saying what is wrong.
std::string ParseCliOptions(const std::vector<std::string>& args, CliOptions& options);

// The name --effect takes for slider `slider` (0 .. 11 in the levels' order): "Brightness",
// "OldFilm" (the dialog's caption without blanks).
std::string CliEffectName(int slider);
