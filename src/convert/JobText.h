#pragma once

#include "media/MediaOptions.h"

#include <string>
#include <vector>

// The fields of an option record that hold a value (differ from "not set"), one "name=value"
// a line, in field order: what a job will ask of the conversion component. Line breaks inside
// a value are written as "\r" and "\n", so every field stays on one line.
std::vector<std::string> SetFieldLines(const TInputOptions& options);
std::vector<std::string> SetFieldLines(const TOutputOptions& options);

// A value as those lines write it: "\r", "\n" and "\\" for CR, LF and a backslash.
std::string EscapeJobText(const std::string& value);
