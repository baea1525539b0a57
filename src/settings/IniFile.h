#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A plain INI file: "[Section]" lines, "Key=Value" lines. Sections and keys match without
// regard to case. Only a regular file of at most kMaxBytes is read (a FIFO, a device or a huge
// file reads as missing, and Problem says why); its parsed lines are kept for the process and
// used again while the file on disk has not changed, so many key reads cost one read of the
// file. A write replaces the file atomically (a temporary file beside it, renamed over it), so
// a failed write never leaves a half-written settings file, and lines the program does not know
// are kept. A symbolic link stays a link (its target is replaced) and the file keeps its
// permissions. A file that is there but cannot be read is never replaced.
class IniFile {
public:
    static constexpr std::size_t kMaxBytes = 1 << 20;

    explicit IniFile(std::string path);

    const std::string& path() const { return path_; }

    // Why the file cannot be used, in one sentence naming it, or empty. A missing file is no
    // problem (every key reads as its default); a folder, FIFO or device in its place, a file
    // larger than kMaxBytes, one that cannot be read, or one that is not text (NUL bytes, not
    // UTF-8) is.
    std::string Problem() const;

    // The raw value, or nothing when the file, the section or the key is missing.
    std::optional<std::string> Read(const std::string& section, const std::string& key) const;

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& def) const;
    // A value that is not a whole decimal number in range gives `def`.
    int32_t ReadInteger(const std::string& section, const std::string& key, int32_t def) const;
    // Any non-zero integer is true; a value that is not a number gives `def`.
    bool ReadBool(const std::string& section, const std::string& key, bool def) const;
    // Accepts a point or a comma as decimal separator; anything else gives `def`.
    double ReadFloat(const std::string& section, const std::string& key, double def) const;
    bool SectionExists(const std::string& section) const;

    // One section read with a single access, for callers that need many of its keys; its
    // readers follow the rules of the ones above.
    class Section {
    public:
        bool Exists() const { return exists_; }
        std::optional<std::string> Read(const std::string& key) const;
        std::string ReadString(const std::string& key, const std::string& def) const;
        int32_t ReadInteger(const std::string& key, int32_t def) const;
        double ReadFloat(const std::string& key, double def) const;

    private:
        friend class IniFile;
        bool exists_ = false;
        std::vector<std::pair<std::string, std::string>> entries_;
    };
    Section ReadSection(const std::string& section) const;

    // Each returns false when the file could not be written (the old file is then unchanged).
    // Line breaks inside a value are replaced by blanks: they would start a new key.
    bool WriteString(const std::string& section, const std::string& key, const std::string& value);
    bool WriteInteger(const std::string& section, const std::string& key, int32_t value);
    bool WriteBool(const std::string& section, const std::string& key, bool value);
    bool EraseSection(const std::string& section);

    struct Entry {
        std::string section, key, value;
    };
    // Writes all entries with one replacement of the file: either every entry is stored or
    // none is (for changes that belong together, such as moving a whole list of keys).
    bool WriteEntries(const std::vector<Entry>& entries);

private:
    std::string path_;
};
