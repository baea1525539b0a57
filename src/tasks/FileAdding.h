#pragma once

#include "tasks/TaskRecord.h"

#include <cstdint>
#include <string>
#include <vector>

// What adding files and folders decides without a window: the open dialog's filters, which
// entries of a folder are offered to the media probe, and the record of a new file row.
namespace FileAdding {

// Every extension of a media file the program offers to the media probe, lower-case, without
// the dot: what the probe's formats read (WebM, Matroska, MPEG transport streams, Ogg, ...).
// The open dialog's "All media files" and the folder scan both take this one list.
const std::vector<std::string>& MediaExtensions();

// The open dialog's filters in Qt's "Caption (*.a *.b)" form: "All media files"
// (MediaExtensions), "YouTube Video", "All Supported Video Formats", "All Supported Audio
// Formats" and "All files". Linux tells upper and lower case apart in file names, so every
// pattern is offered in both ("*.avi *.AVI").
std::vector<std::string> OpenDialogFilters();
// The filter chosen when the dialog first opens: all media files.
inline constexpr int kInitialFilter = 0;

// The extensions a folder scan accepts, as one string.
extern const char* const kFolderExtensions;

// The file name's extension, lower-cased, with its dot ("" when the name has no dot).
std::string LowerExtension(const std::string& fileName);

// A media extension (MediaExtensions), or a plain substring test: the lower-cased extension
// with its dot occurs anywhere in kFolderExtensions (so ".m" and ".mp" qualify too); a name
// without extension never does.
bool QualifiesForFolderScan(const std::string& fileName);

struct FolderScan {
    bool readable = true;             // false: the folder could not be listed
    std::vector<std::string> paths;   // full paths, by name
};
// The entries of one folder that a scan offers to the probe, without descending: names that
// start with "." and directories (also links to directories) are skipped, and the extension must
// qualify. Sorted by name, ignoring case, so the rows come in the order a file manager shows.
FolderScan ScanFolder(const std::string& folder);

// The 8 characters that start 10 after the first "Duration:" of the probe's information text
// (hours, minutes and seconds of its "hh:mm:ss.mmm").
std::string DurationText(const std::string& infoText);

// The "File Size:" value of the probe's information text: from 11 characters after the start of
// "File Size:" up to the line's end (looked for within 51 characters from that start),
// upper-cased ("1.52 KB", "100 BYTE").
std::string SizeText(const std::string& infoText);

// What the media probe tells about a file it opened.
struct ProbeFacts {
    std::string infoText;
    int64_t duration = 0;  // microseconds
    bool hasAudio = false;
    bool hasVideo = false;
    int32_t width = 0;     // the video stream, as it is shown (turned upright)
    int32_t height = 0;
    int32_t sarNum = 0;    // its pixel shape; 0 square
    int32_t sarDen = 0;
};

// The record of a new file row: the source facts, "---" for profile, estimate and state, no
// profile, the original volume, and the output name equal to the path.
TTree NewFileRecord(const std::string& path, int32_t id, const ProbeFacts& facts);

}  // namespace FileAdding
