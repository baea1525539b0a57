#pragma once

#include "UninstallList.h"
#include "settings/PathInside.h"

#include <filesystem>
#include <string>
#include <vector>

// Removes what the entries of an uninstall list name, confined to the program folder.
//
// Relative entries are taken relative to the program folder (never the current folder). Every
// path is resolved with its symbolic links followed before anything is removed; an entry that
// resolves outside the program folder is left alone and reported. The removal itself walks from
// the program folder's handle without following links, so a folder swapped for a link after
// the check is not followed. A file entry that is itself a
// link inside the folder removes the link, never what it points to. "<SDIR>" climbs no higher
// than the program folder. The program folder itself, when an entry reaches it, is removed
// last (Finish) and only when empty; that it stays is reported only when an entry named it. Something already gone counts as removed; everything else
// that could not be removed is collected in Failures(), one line each.
class Remover {
public:
    explicit Remover(const std::filesystem::path& programDir);
    ~Remover();

    void Remove(const UninstallList::Entry& entry);

    // Removes the program folder if an entry reached it (only when it is empty).
    void Finish();

    const std::vector<std::string>& Failures() const { return failures_; }

private:
    void removeFile(const std::string& written);
    void removeDir(const std::string& written, bool climb);
    std::filesystem::path absolute(const std::string& written) const;
    bool inside(const std::filesystem::path& resolved) const;  // root itself included
    // The already resolved folder `resolved` (inside the program folder) opened from the program
    // folder's handle without following a link; a failure other than "gone" is reported.
    PathInside::Fd folderBelowRoot(const std::filesystem::path& resolved, const std::string& written);
    void fail(const std::string& written, const std::string& why);

    std::filesystem::path root_;  // canonical program folder
    PathInside::Fd rootFd_;       // open on it: every removal starts from here
    bool rootValid_ = false;
    bool removeRoot_ = false;
    bool reportRoot_ = false;
    std::vector<std::string> failures_;
};

// The desktop entry "zandoval.desktop" in `dataHome`/applications and its icons: removed only
// when the entry belongs to the install in `programDir` (it names that folder). Returns what
// could not be removed.
std::vector<std::string> RemoveDesktopEntry(const std::filesystem::path& dataHome,
                                            const std::filesystem::path& programDir);

// $XDG_DATA_HOME, or ~/.local/share.
std::filesystem::path DataHome();

// Where the desktop entry and the icons of an install live below `dataHome`.
std::filesystem::path DesktopEntryPath(const std::filesystem::path& dataHome);
std::vector<std::filesystem::path> DesktopIconPaths(const std::filesystem::path& dataHome);
