#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

// A mark that names one process for as long as it runs: its id and its start time. A process id
// is used again by later processes; together with the start time it is not, so a leftover
// marked by a process that was killed can be told from one of a process that still runs.
namespace ProcessMark {

// When process `pid` started, in clock ticks since the system started; nothing when no such
// process runs (or the system does not say).
std::optional<unsigned long long> StartTicks(pid_t pid);

// "<pid>-<start ticks>" of this process.
std::string Own();

// Whether the process `mark` names has ended: no process runs under its id, or one that started
// at another time. A text that is no mark counts as not ended (it is not ours to judge).
bool Ended(const std::string& mark);

}  // namespace ProcessMark
