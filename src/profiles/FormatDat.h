#pragma once

#include "profiles/Format.h"

#include <optional>
#include <string>
#include <vector>

// The built-in profile database format.dat: a line-oriented text read by line position.
namespace FormatDat {

// The file's lines (CR LF or LF), or nothing when it cannot be read.
std::optional<std::vector<std::string>> ReadLines(const std::string& path);
// The lines of a file's bytes, as ReadLines gives them.
std::vector<std::string> SplitLines(const std::string& bytes);

struct ParseResult {
    std::vector<TFormat> formats;       // in file order
    std::vector<std::string> problems;  // one sentence per fault, naming the line
};

// Reads the records from line 1 on until a record line holds "</Product>". A record with a
// value that is not a whole number, or whose record line lacks its five quoted values, is left
// out and reading goes on with the next record; a record cut short by the end of the file ends
// the reading. Nothing outside `lines` is ever read.
ParseResult Parse(const std::vector<std::string>& lines);

// Orders the records by category, keeping the file order inside a category, and renumbers the
// categories so that they run without gaps (stored 1,1,3,3,7 become 1,1,2,2,3).
void SortAndRenumberCategories(std::vector<TFormat>& formats);

}  // namespace FormatDat
