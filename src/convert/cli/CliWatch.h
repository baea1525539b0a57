#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

// What converting a batch of watched files gave: the exit status of the batch (CliExit) and
// each source that was converted with its output.
struct WatchBatch {
    int status = 0;
    std::map<std::string, std::string> converted;
};
using ConvertBatch = std::function<WatchBatch(const std::vector<std::string>& files)>;

// How long a watched file stays unchanged before it counts as complete, unless --settle says.
inline constexpr int64_t kDefaultSettleMs = 2000;

// zandoval-cli --watch: converts each complete media file of `folder` once, with `convert`,
// until `signalFd` (the read end of the signal pipe) becomes readable. What was converted or
// failed is remembered in `ledgerPath`, so a later start leaves it alone. Returns the exit
// status: 0 when every file was converted, 1 when one failed, 130 when a conversion was stopped.
int RunWatch(const std::string& folder, std::chrono::milliseconds settle, const std::string& ledgerPath,
             int signalFd, const ConvertBatch& convert);
