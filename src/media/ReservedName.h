#pragma once

#include <cstddef>
#include <string>

// While an output waits for its conversion or is being written, its name is held by a hidden
// empty file beside it: "." + the file name + ".zandoval". The output itself appears under its
// name only once it is complete, so nothing under a final name is ever empty or half-written,
// and the next name chosen for another output still sees the name as taken.
inline constexpr char kReservedNameSuffix[] = ".zandoval";
// What the hidden name adds to the output's name, in bytes.
inline constexpr size_t kReservedNameExtraBytes = 1 + sizeof kReservedNameSuffix - 1;

inline std::string ReservedNameOf(const std::string& fileName)
{
    const size_t slash = fileName.find_last_of('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    return fileName.substr(0, start) + "." + fileName.substr(start) + kReservedNameSuffix;
}
