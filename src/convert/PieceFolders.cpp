/*
 * Cleans up merge pieces left behind by processes that have ended. Make creates a private folder
 * per process, named with the process mark, and RemoveLeftovers deletes such folders once their
 * process has ended. NotePieces keeps a journal of the pieces a process has in a folder, and
 * RemoveDeadPieces deletes the pieces listed by the journals of ended processes.
 */
#include "convert/PieceFolders.h"

#include "platform/ProcessMark.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace PieceFolders {

namespace {

constexpr char kPrefix[] = "zandoval-merge-";
constexpr size_t kRandomPart = 7;  // "-XXXXXX"
constexpr char kJournalPrefix[] = ".zandoval-pieces.";

std::string journalOf(const std::string& folder, const std::string& mark)
{
    return (fs::path(folder) / (kJournalPrefix + mark)).string();
}

bool ownRegularFile(const fs::path& path)
{
    struct stat st {};
    // lstat does not follow links, so a link never counts as a regular file, and the file must
    // belong to the effective user.
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

}  // namespace

std::string Make(const std::string& tempDir)
{
    std::string pattern = (fs::path(tempDir) / (kPrefix + ProcessMark::Own() + "-XXXXXX")).string();
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder with mode 0700. An
    // empty string means it failed.
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

void RemoveLeftovers(const std::string& tempDir)
{
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(tempDir, ec)) {
        const std::string name = e.path().filename().string();
        const size_t prefix = sizeof kPrefix - 1;
        // A name must hold something between the prefix and the seven-character random tail, and
        // that part is the process mark.
        if (name.compare(0, prefix, kPrefix) != 0 || name.size() <= prefix + kRandomPart)
            continue;
        // Folders of older versions carry no mark: whose they are cannot be told.
        if (!ProcessMark::Ended(name.substr(prefix, name.size() - prefix - kRandomPart)))
            continue;
        struct stat st {};
        // Only real folders owned by this user are removed, and a link named like one is left
        // alone.
        if (::lstat(e.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        std::error_code removeError;
        fs::remove_all(e.path(), removeError);  // links inside go as links
    }
}

void NotePieces(const std::string& folder, const std::vector<std::string>& pieces)
{
    if (folder.empty())
        return;
    const std::string journal = journalOf(folder, ProcessMark::Own());
    std::error_code ec;
    if (pieces.empty()) {
        fs::remove(journal, ec);
        return;
    }
    // Written whole under another name first: a kill while writing leaves no half list.
    const std::string writing = journal + ".new";
    {
        std::ofstream out(writing, std::ios::trunc);
        for (const std::string& piece : pieces)
            out << fs::path(piece).filename().string() << '\n';
        if (!out)
            return;  // only the tidying after a kill is lost
    }
    // The rename replaces any older journal of this process in one step.
    fs::rename(writing, journal, ec);
}

void RemoveDeadPieces(const std::string& folder)
{
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        const size_t prefix = sizeof kJournalPrefix - 1;
        if (name.compare(0, prefix, kJournalPrefix) != 0 || !ProcessMark::Ended(name.substr(prefix)) ||
            !ownRegularFile(e.path()))
            continue;
        std::ifstream in(e.path());
        for (std::string piece; std::getline(in, piece);) {
            // Names in this folder only, and only files: never a link, never elsewhere.
            if (piece.empty() || piece == "." || piece == ".." || piece.find('/') != std::string::npos)
                continue;
            const fs::path path = fs::path(folder) / piece;
            if (ownRegularFile(path))
                fs::remove(path, ec);
        }
        // The journal is removed even if some piece could not be.
        fs::remove(e.path(), ec);
    }
}

}  // namespace PieceFolders
