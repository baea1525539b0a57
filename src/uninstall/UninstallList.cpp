/*
 * Turns an uninstall list into entries. Load reads the file through PathInside::ReadRegularFile,
 * capped at kMaxBytes, and passes the text to Parse. Parse rejects the whole list unless its first
 * line equals kHeader, then classifies each later line by its leading marker. AsksQuestion decides
 * from the program's file name alone whether the confirmation is shown.
 */
#include "UninstallList.h"

#include "settings/PathInside.h"

namespace UninstallList {

namespace {

std::string_view dropCarriageReturn(std::string_view line)
{
    // Only one trailing CR is dropped, so "a\r\r" becomes "a\r".
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

}  // namespace

std::optional<std::vector<Entry>> Parse(std::string_view text)
{
    std::vector<Entry> entries;
    bool first = true;
    // `first` makes the loop run once even for empty text, so an empty input reaches the header
    // check and gives nothing, not an empty list.
    while (!text.empty() || first) {
        const size_t end = text.find('\n');
        const std::string_view line = dropCarriageReturn(text.substr(0, end));
        // Without a newline the rest is taken whole, so a last line with no line end is still
        // read.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (first) {
            if (line != kHeader)
                return std::nullopt;
            first = false;
            continue;
        }
        if (line.empty())
            continue;
        Entry e;
        if (line.starts_with(kSubDirMarker)) {
            e.kind = Kind::SubDir;
            e.path = line.substr(kSubDirMarker.size());
        } else if (line.starts_with(kDirMarker)) {
            e.kind = Kind::Dir;
            e.path = line.substr(kDirMarker.size());
        } else {
            e.path = line;
        }
        // A bare marker such as "<DIR>" leaves an empty path, so the line is skipped rather than
        // naming the folder itself.
        if (!e.path.empty())
            entries.push_back(std::move(e));
    }
    return entries;
}

std::optional<std::vector<Entry>> Load(const std::string& file)
{
    // Only a regular file: a FIFO in its place would wait for a writer for ever.
    std::string text;
    if (PathInside::ReadRegularFile(file, kMaxBytes, text) != PathInside::ReadStatus::Read)
        return std::nullopt;
    return Parse(text);
}

bool AsksQuestion(std::string_view programFileName)
{
    return programFileName == "Uninstall";
}

}  // namespace UninstallList
