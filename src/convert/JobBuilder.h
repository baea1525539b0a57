#pragma once

#include "media/MediaOptions.h"
#include "tasks/TaskRecord.h"

#include <cstdint>
#include <string>

// The job builder: turns one task record into the option records of one conversion job.
// Everything it needs from the rest of the program arrives as parameters, so it runs
// without any window.

// Where outputs are written and how a clip's start is applied. The main window fills it from
// its "Output:" box and the preferences before every start.
struct TJobSettings {
    std::string OutputFolder;   // the "Output:" box; a '/' is appended when missing
    std::string MergeFolder;    // where merge pieces go (DefaultMergeFolder())
    bool ClipAccuracy = true;   // clip-mode preference: true "Accuracy", false "Speed"
    // Set: jobs are only checked and named (a dry run). The component sets each job up on a
    // file of its own in this private folder; the name the job would write is chosen and
    // queued but nothing is created or reserved under it, and no piece is kept.
    std::string CheckFolder;
};

// The program-wide flags the builder reads (owned with the job lists, see JobBook.h).
struct TJobFlags {
    bool JoinInputs = false;    // every output concatenates its inputs
    bool FinalPass = false;     // join pass of merge groups, or a stopped run
};

// "Merge/" in the folder where the program keeps its writable files (the program folder, or
// the per-user configuration folder of a system-wide install). Created there if missing in
// the per-user case, where no install step could have made it.
std::string DefaultMergeFolder();

TInputOptions BuildInputOptions(const TTree& task, bool clipAccuracy);

// Builds the output options of `task` into `out` and returns true. Returns false and leaves
// `out` untouched for a task without profile ("---") or one already "Done". Normalises the
// task's VideoEncoder and AudioEncoder in place ("Default" emptied, lower case).
// The output name is the first free one at the moment of the call (see FreeOutputName).
bool BuildOutputOptions(TTree& task, const TJobSettings& settings, const TJobFlags& flags,
                        TOutputOptions& out);

// Output naming. A name is folder + base + "_(new)" + ext for n = 0, and
// folder + base + "_(new_" n ")" + ext for n >= 1. A base so long that the file name would pass
// the file system's limit is shortened to fit (see FitBaseName).
struct TOutputNaming {
    std::string Folder;   // ends with '/' (unless empty)
    std::string Base;     // file name of OutputName without its extension, or "Merge_Temp"
    std::string Ext;      // FileExt of the built options
    std::string Candidate(int n) const;
};

// The longest file name (in bytes) the file systems take.
inline constexpr size_t kMaxFileNameBytes = 255;

// `base` cut so that base + a tail of `tailBytes` bytes ("_(new)" and the extension) fits in
// kMaxFileNameBytes, never in the middle of a UTF-8 character. Unchanged when it fits already
// (or when the tail alone would not fit).
std::string FitBaseName(const std::string& base, size_t tailBytes);

// Folder and base of a task's output; `ext` is the FileExt its options were built with.
TOutputNaming OutputNamingFor(const TTree& task, const TJobSettings& settings,
                              const std::string& ext);

// Whether `path` names an existing file (or a link, even a dangling one), or one that is being
// written under its hidden name.
bool OutputNameTaken(const std::string& path);

// The first candidate (n = 0, 1, 2 ...) whose name is not taken (OutputNameTaken). The conversion component creates the output exclusively, so a caller whose
// creation lost a race simply asks again: the name just taken by the other writer is skipped.
std::string FreeOutputName(const TOutputNaming& naming);

// The number form used for frame rates and aspect ratios: shortest decimal text with up to 15
// significant digits and a point as decimal separator, whatever the locale (25, 29.97,
// 1.33333333333333).
std::string FormatJobNumber(double value);
