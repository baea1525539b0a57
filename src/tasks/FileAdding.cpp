/*
 * Decides which files count as media and turns added files into task records. The extension lists
 * build the open-dialog filters and decide what a folder scan picks up; a scan returns the
 * qualifying files sorted, as full paths. NewFileRecord fills a new task record from a probe's
 * info text and facts, with the profile still unset.
 */
#include "tasks/FileAdding.h"

#include "tasks/TaskRules.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace FileAdding {

namespace {

// The cast to unsigned char keeps bytes above 127 valid for tolower; only single-byte case is
// changed.
std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// "Caption (*.x *.X *.y *.Y)" from upper-case extensions.
template <class List>
std::string filterOf(const char* caption, const List& extensions)
{
    // Each extension gives a lower- and an upper-case pattern, e.g. caption "YouTube Video" with
    // {"FLV"} gives "YouTube Video (*.flv *.FLV)".
    std::string patterns;
    for (const auto& written : extensions) {
        const std::string e = written;
        for (const std::string& form : {lower(e), e}) {
            if (!patterns.empty())
                patterns += ' ';
            patterns += "*." + form;
        }
    }
    return std::string(caption) + " (" + patterns + ")";
}

std::string filter(const char* caption, std::initializer_list<const char*> extensions)
{
    return filterOf(caption, extensions);
}

bool lessIgnoringCase(const std::string& a, const std::string& b)
{
    const std::string la = lower(a), lb = lower(b);
    // Compares case-insensitively and breaks ties on the exact bytes, so "a.mp4" and "A.mp4"
    // always sort the same way.
    return la != lb ? la < lb : a < b;
}

}  // namespace

// Searched as plain text by QualifiesForFolderScan, next to MediaExtensions.
const char* const kFolderExtensions =
    "*.avi*.avm*.avs|*.mpg*.mpeg*.m1v*.mp2*.dat|*.wmv*.wm*.asf|*.vob|*.dvr-ms|*.rm*.rmvb|*.flv|"
    "*.mov|*.mp4*.3gp*.mkv*.ogm*.ts*.tp*.ifo*.nsv*.mp3*.aac*.wav*.wma*.cda*.flac*.m4a*.mid*.mka*"
    ".mp2*.mpa*.mpc*.ape*.ofr*.ogg*.ra*.wv*.tta*.ac3*.dts";

namespace {

// Lower case without the dot, the form LowerExtension returns after its dot is dropped.
const std::vector<std::string> kVideoExtensions = {
    "3g2", "3gp", "amv", "asf", "avi", "avm", "avs", "dat", "divx", "dv", "dvr-ms", "f4v",
    "flv", "ifo", "m1v", "m2t", "m2ts", "m2v", "m4v", "mkv", "mk3d", "mod", "mov", "mp4",
    "mpe", "mpeg", "mpg", "mpv", "mts", "mxf", "nsv", "nut", "ogm", "ogv", "qt", "rm",
    "rmvb", "swf", "tod", "tp", "trp", "ts", "vob", "vro", "webm", "wm", "wmv", "wtv", "y4m",
};
const std::vector<std::string> kAudioExtensions = {
    "aac", "ac3", "adts", "aif", "aifc", "aiff", "amr", "ape", "au", "caf", "cda", "dts",
    "eac3", "flac", "m4a", "m4b", "mid", "mka", "mp2", "mp3", "mpa", "mpc", "oga", "ogg",
    "ofr", "opus", "ra", "spx", "tta", "voc", "w64", "wav", "weba", "wma", "wv",
};

// The kinds a filter has always listed first, in their order, then every other extension of
// `kind` that "All media files" takes.
std::vector<std::string> kindFilter(std::vector<std::string> first, const std::vector<std::string>& kind)
{
    // For example, "avi" is already listed as "AVI" and is skipped, while "webm" is appended as
    // "WEBM".
    for (const std::string& e : kind)
        if (std::find(first.begin(), first.end(), upper(e)) == first.end())
            first.push_back(upper(e));
    return first;
}

}  // namespace

const std::vector<std::string>& MediaExtensions()
{
    // Built once on first use: the video extensions, then the audio ones.
    static const std::vector<std::string> extensions = [] {
        std::vector<std::string> all = kVideoExtensions;
        all.insert(all.end(), kAudioExtensions.begin(), kAudioExtensions.end());
        return all;
    }();
    return extensions;
}

std::vector<std::string> OpenDialogFilters()
{
    std::vector<std::string> media;
    for (const std::string& e : MediaExtensions())
        media.push_back(upper(e));
    std::vector<const char*> all;
    // The pointers point into media, which stays alive and unchanged until every filterOf call
    // below has returned.
    for (const std::string& e : media)
        all.push_back(e.c_str());
    return {
        filterOf("All media files", all),
        filter("YouTube Video", {"FLV"}),
        filterOf("All Supported Video Formats",
                 kindFilter({"AVI", "AVM", "ASF", "WMV", "AVS", "FLV", "SWF", "MKV", "MOV", "3GP", "MP4", "MPG",
                             "MPEG", "DAT", "OGM", "VOB", "RM", "RMVB", "TS", "TP", "IFO", "NSV"},
                            kVideoExtensions)),
        filterOf("All Supported Audio Formats",
                 kindFilter({"MP3", "AAC", "WAV", "WMA", "CDA", "FLAC", "M4A", "MID", "MKA", "MP2", "MPA", "MPC",
                             "APE", "OFR", "OGG", "RA", "WV", "TTA", "AC3", "DTS"},
                            kAudioExtensions)),
        "All files (*)",
    };
}

std::string LowerExtension(const std::string& fileName)
{
    // With no slash, find_last_of gives npos and npos + 1 wraps to 0, so the whole name is used.
    // For example, "/a/B.MKV" gives ".mkv".
    const std::string name = fileName.substr(fileName.find_last_of('/') + 1);
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : lower(name.substr(dot));
}

bool QualifiesForFolderScan(const std::string& fileName)
{
    const std::string ext = LowerExtension(fileName);
    if (ext.empty())
        return false;
    const auto& media = MediaExtensions();
    // The dot is dropped for the list lookup, e.g. ".mkv" becomes "mkv".
    return std::find(media.begin(), media.end(), ext.substr(1)) != media.end() ||
           std::string_view(kFolderExtensions).find(ext) != std::string_view::npos;
}

FolderScan ScanFolder(const std::string& folder)
{
    namespace fs = std::filesystem;
    FolderScan scan;
    std::error_code ec;
    fs::directory_iterator it(fs::path(folder), ec);
    if (ec) {
        // An unreadable folder gives readable false and no paths. An error during listing keeps
        // what was found so far.
        scan.readable = false;
        return scan;
    }
    std::vector<std::string> names;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            break;
        const std::string name = it->path().filename().string();
        // Hidden names are skipped.
        if (name.empty() || name.front() == '.')
            continue;
        std::error_code typeError;
        // is_directory follows links, so a link to a folder is skipped as well. A type error
        // counts as not a folder.
        if (it->is_directory(typeError))
            continue;
        if (QualifiesForFolderScan(name))
            names.push_back(name);
    }
    // Paths are built after sorting, with one '/' added between folder and name when missing.
    std::sort(names.begin(), names.end(), lessIgnoringCase);
    std::string dir = folder;
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    for (const std::string& n : names)
        scan.paths.push_back(dir + n);
    return scan;
}

std::string DurationText(const std::string& infoText)
{
    return DurationFromInfo(infoText, 8);
}

std::string SizeText(const std::string& infoText)
{
    // Takes up to 51 characters from the label and skips the 10-character label plus one space.
    // For example, "File Size: 12.3 mb" gives "12.3 MB", cut at the line end.
    const auto pos = infoText.find("File Size:");
    if (pos == std::string::npos)
        return {};
    const std::string window = infoText.substr(pos, 51);
    if (window.size() <= 11)
        return {};
    std::string value = window.substr(11);
    const auto eol = value.find_first_of("\r\n");
    if (eol != std::string::npos)
        value.resize(eol);
    return upper(value);
}

TTree NewFileRecord(const std::string& path, int32_t id, const ProbeFacts& facts)
{
    TTree t;
    t.ID = id;
    t.FilePath = path;
    t.FileName = path.substr(path.find_last_of('/') + 1);
    t.DurationText = DurationText(facts.infoText);
    t.SizeText = SizeText(facts.infoText);
    t.Duration = facts.duration;
    t.HasAudio = facts.hasAudio;
    t.HasVideo = facts.hasVideo;
    // Frame size and aspect stay 0 for a file without video.
    t.SourceWidth = facts.hasVideo ? facts.width : 0;
    t.SourceHeight = facts.hasVideo ? facts.height : 0;
    t.SourceSarNum = facts.hasVideo ? facts.sarNum : 0;
    t.SourceSarDen = facts.hasVideo ? facts.sarDen : 0;
    // The record starts with no profile; the profile and its state are filled in later.
    t.ProfileName = t.EstimatedSize = "---";
    t.State = TRowState::NoProfile;
    t.ProfileIndex = -1;
    t.Volume = -1;
    // The output name starts as the source path itself.
    t.OutputName = path;
    return t;
}

}  // namespace FileAdding
