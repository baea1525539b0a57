#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The uninstall list "Uninstall.txt": a header line, then one entry per line, processed in
// file order (files before the folders that hold them).
//
//   "<SDIR>path"  remove the folder, then each parent in turn while it is empty
//   "<DIR>path"   remove the folder when it is empty
//   anything else a file to delete
//
// A marker counts only at the very start of a line; a line that merely contains one names a
// file. Empty lines are skipped and a trailing carriage return is dropped, so a list written
// with CR LF line ends reads the same.
namespace UninstallList {

inline constexpr std::string_view kHeader = "Crelvin Uninstall";
inline constexpr std::string_view kSubDirMarker = "<SDIR>";
inline constexpr std::string_view kDirMarker = "<DIR>";

enum class Kind { File, Dir, SubDir };

struct Entry {
    Kind kind = Kind::File;
    std::string path;  // as written, marker removed
};

// The entries of a list, or nothing when the first line is not exactly the header.
std::optional<std::vector<Entry>> Parse(std::string_view text);

// Far more than any install lists.
inline constexpr std::size_t kMaxBytes = 16 << 20;

// Reads and parses `file`; nothing when it is not a regular file of at most kMaxBytes, cannot
// be read or has no header.
std::optional<std::vector<Entry>> Load(const std::string& file);

// The confirmation question is asked only when the program runs under its own name: a copy
// started under another name (as the installer does for a silent removal) skips it.
bool AsksQuestion(std::string_view programFileName);

}  // namespace UninstallList
