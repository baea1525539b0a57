#include "settings/IniFile.h"

#include "settings/PathInside.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool sameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// What a load of the file found: its lines when it could be read.
struct Loaded {
    PathInside::ReadStatus status = PathInside::ReadStatus::Missing;
    int error = 0;
    bool text = true;  // UTF-8 without NUL bytes
    std::vector<std::string> lines;
};
using LoadedPtr = std::shared_ptr<const Loaded>;

std::vector<std::string> splitLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        at = end + 1;
    }
    return lines;
}

bool isText(const std::string& text);

// The same file, unchanged since it was parsed: same inode, size and change times.
bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Whether a file's identity can tell every later change: file times come from a clock that
// advances in steps of a few milliseconds, so a change made within the same step as the read
// may leave them as they were. Only a file last changed well before it was read is kept.
bool settled(const struct stat& info, const struct timespec& readAt)
{
    constexpr long long kStepNs = 50'000'000;  // far above the file clock's step
    const long long changed = info.st_ctim.tv_sec * 1'000'000'000LL + info.st_ctim.tv_nsec;
    const long long read = readAt.tv_sec * 1'000'000'000LL + readAt.tv_nsec;
    return changed + kStepNs < read;
}

// Parsed files by path: every key read of a start-up would otherwise read and split the whole
// file again. An entry is used only while the file on disk is the one it was parsed from, so
// changes by others are seen.
struct Cache {
    std::mutex mutex;
    std::map<std::string, std::pair<struct stat, LoadedPtr>> files;
};

Cache& cache()
{
    static Cache c;
    return c;
}

void remember(const std::string& path, const struct stat& info, LoadedPtr loaded)
{
    std::lock_guard lock(cache().mutex);
    cache().files[path] = {info, std::move(loaded)};
}

LoadedPtr load(const std::string& path)
{
    struct timespec readAt {};
    ::clock_gettime(CLOCK_REALTIME, &readAt);
    PathInside::RegularFile f = PathInside::OpenRegularFile(path, IniFile::kMaxBytes);
    if (f.status != PathInside::ReadStatus::Read) {
        auto gone = std::make_shared<Loaded>();
        gone->status = f.status;
        gone->error = f.error;
        return gone;
    }
    {
        std::lock_guard lock(cache().mutex);
        const auto it = cache().files.find(path);
        if (it != cache().files.end() && sameFile(it->second.first, f.info))
            return it->second.second;
    }
    auto loaded = std::make_shared<Loaded>();
    std::string bytes;
    loaded->status = PathInside::ReadRest(f, IniFile::kMaxBytes, bytes);
    loaded->error = f.error;
    if (loaded->status != PathInside::ReadStatus::Read)
        return loaded;
    loaded->text = isText(bytes);
    loaded->lines = splitLines(bytes);
    if (settled(f.info, readAt))
        remember(path, f.info, loaded);
    return loaded;
}

// The lines of the file; none when it is missing or cannot be read.
const std::vector<std::string>& linesOf(const LoadedPtr& loaded) { return loaded->lines; }

// "[Name]" gives Name; anything else gives nothing.
std::optional<std::string> sectionOf(const std::string& line)
{
    const std::string t = trim(line);
    if (t.size() >= 2 && t.front() == '[' && t.back() == ']')
        return trim(t.substr(1, t.size() - 2));
    return std::nullopt;
}

// "Key=Value" gives Key; comments and lines without '=' give nothing.
std::optional<std::string> keyOf(const std::string& line)
{
    const std::string t = trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#')
        return std::nullopt;
    const auto eq = line.find('=');
    if (eq == std::string::npos)
        return std::nullopt;
    return trim(line.substr(0, eq));
}

// A whole decimal number within 32 bits, or nothing.
std::optional<int32_t> parseInteger(const std::optional<std::string>& v)
{
    if (!v || v->empty())
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long long n = std::strtoll(v->c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || n < INT32_MIN || n > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(n);
}

// A decimal number with a point or a comma as decimal separator, or nothing.
std::optional<double> parseFloat(std::optional<std::string> v)
{
    if (!v || v->empty())
        return std::nullopt;
    std::replace(v->begin(), v->end(), ',', '.');
    std::istringstream in(*v);
    in.imbue(std::locale::classic());
    double d = 0;
    in >> d;
    if (in.fail() || !in.eof())
        return std::nullopt;
    return d;
}

std::string oneLine(std::string s)
{
    std::replace(s.begin(), s.end(), '\r', ' ');
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
}

// Sets Key=Value in [Section] of `lines`: replaces the key's line, or adds the key after the
// section's last entry, or adds the section at the end.
void setEntry(std::vector<std::string>& lines, const std::string& section, const std::string& key,
              const std::string& value)
{
    const std::string entry = oneLine(key) + "=" + oneLine(value);
    bool inSection = false;
    std::optional<size_t> lastOfSection;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (auto s = sectionOf(lines[i])) {
            inSection = sameName(*s, section);
            if (inSection)
                lastOfSection = i;
            continue;
        }
        if (!inSection)
            continue;
        if (auto k = keyOf(lines[i]); k && sameName(*k, key)) {
            lines[i] = entry;
            return;
        }
        if (!trim(lines[i]).empty())
            lastOfSection = i;
    }
    if (lastOfSection) {
        lines.insert(lines.begin() + static_cast<long>(*lastOfSection) + 1, entry);
    } else {
        if (!lines.empty() && !trim(lines.back()).empty())
            lines.emplace_back();
        lines.push_back("[" + oneLine(section) + "]");
        lines.push_back(entry);
    }
}

// The file a write lands in: a symbolic link is followed (relative targets from the link's own
// folder), so that the link stays and its target is what changes.
std::string writeTarget(const std::string& path)
{
    fs::path target = path;
    std::error_code ec;
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(target, ec)); ++hops) {
        const fs::path next = fs::read_symlink(target, ec);
        if (ec)
            break;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target.string();
}

bool writeAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Replaces the file atomically: a temporary file beside it, with the file's own permissions,
// renamed over it. A file that is there but could not be read (too large, not a regular file,
// no permission) is left as it is rather than replaced by the few keys written now.
bool writeLines(const std::string& path, const Loaded& before, const std::vector<std::string>& lines)
{
    if (before.status != PathInside::ReadStatus::Read && before.status != PathInside::ReadStatus::Missing)
        return false;
    const std::string target = writeTarget(path);
    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0;
    if (existed && !S_ISREG(old.st_mode))
        return false;  // a folder or device in its place is not overwritten
    const std::string tmp = target + ".tmp" + std::to_string(::getpid());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    std::string data;
    for (const auto& l : lines)
        data += l + '\n';
    // The permissions the file had (a private 600 stays private); a new file takes the umask's.
    bool ok = (!existed || ::fchmod(fd, old.st_mode & 07777) == 0) && writeAll(fd, data) &&
              ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), target.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

// Whether `text` is UTF-8 without NUL bytes: what a settings file written by people and by
// this program holds.
bool isText(const std::string& text)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0)
            return false;
        size_t extra = 0;
        if (c < 0x80)
            extra = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            extra = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            extra = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            extra = 3;
        else
            return false;
        if (i + extra >= text.size())
            return false;  // cut off in the middle of a character
        for (size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        // Overlong three- and four-byte forms, surrogates and values past U+10FFFF.
        const auto c1 = extra ? static_cast<unsigned char>(text[i + 1]) : 0;
        if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F) || (c == 0xF0 && c1 < 0x90) ||
            (c == 0xF4 && c1 > 0x8F))
            return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace

std::string IniFile::Problem() const
{
    const LoadedPtr loaded = load(path_);
    switch (loaded->status) {
    case PathInside::ReadStatus::Missing: return {};
    case PathInside::ReadStatus::Read:
        return loaded->text ? std::string() : path_ + " is not a text file; its settings cannot be read";
    case PathInside::ReadStatus::NotRegular: {
        struct stat st {};
        if (::stat(path_.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return path_ + " is a folder, not a settings file";
        return path_ + " is not a regular file; its settings cannot be read";
    }
    case PathInside::ReadStatus::TooLarge:
        return path_ + " is larger than 1 MiB; its settings cannot be read";
    case PathInside::ReadStatus::Failed: break;
    }
    return path_ + " cannot be read (" + std::strerror(loaded->error) + ")";
}

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

std::optional<std::string> IniFile::Read(const std::string& section, const std::string& key) const
{
    bool inSection = false;
    const LoadedPtr loaded = load(path_);
    for (const auto& line : linesOf(loaded)) {
        if (auto s = sectionOf(line)) {
            inSection = sameName(*s, section);
            continue;
        }
        if (!inSection)
            continue;
        if (auto k = keyOf(line); k && sameName(*k, key))
            return trim(line.substr(line.find('=') + 1));
    }
    return std::nullopt;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) const
{
    return Read(section, key).value_or(def);
}

int32_t IniFile::ReadInteger(const std::string& section, const std::string& key, int32_t def) const
{
    return parseInteger(Read(section, key)).value_or(def);
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool def) const
{
    const auto n = parseInteger(Read(section, key));
    return n ? *n != 0 : def;
}

double IniFile::ReadFloat(const std::string& section, const std::string& key, double def) const
{
    return parseFloat(Read(section, key)).value_or(def);
}

IniFile::Section IniFile::ReadSection(const std::string& section) const
{
    Section result;
    bool inSection = false;
    const LoadedPtr loaded = load(path_);
    for (const auto& line : linesOf(loaded)) {
        if (auto s = sectionOf(line)) {
            inSection = sameName(*s, section);
            result.exists_ = result.exists_ || inSection;
            continue;
        }
        if (!inSection)
            continue;
        if (auto k = keyOf(line))
            result.entries_.emplace_back(*k, trim(line.substr(line.find('=') + 1)));
    }
    return result;
}

std::optional<std::string> IniFile::Section::Read(const std::string& key) const
{
    for (const auto& [k, v] : entries_)
        if (sameName(k, key))
            return v;
    return std::nullopt;
}

std::string IniFile::Section::ReadString(const std::string& key, const std::string& def) const
{
    return Read(key).value_or(def);
}

int32_t IniFile::Section::ReadInteger(const std::string& key, int32_t def) const
{
    return parseInteger(Read(key)).value_or(def);
}

double IniFile::Section::ReadFloat(const std::string& key, double def) const
{
    return parseFloat(Read(key)).value_or(def);
}

bool IniFile::SectionExists(const std::string& section) const
{
    const LoadedPtr loaded = load(path_);
    for (const auto& line : linesOf(loaded))
        if (auto s = sectionOf(line); s && sameName(*s, section))
            return true;
    return false;
}

bool IniFile::WriteString(const std::string& section, const std::string& key,
                          const std::string& value)
{
    const LoadedPtr loaded = load(path_);
    auto lines = loaded->lines;
    setEntry(lines, section, key, value);
    return writeLines(path_, *loaded, lines);
}

bool IniFile::WriteEntries(const std::vector<Entry>& entries)
{
    const LoadedPtr loaded = load(path_);
    auto lines = loaded->lines;
    for (const auto& e : entries)
        setEntry(lines, e.section, e.key, e.value);
    return writeLines(path_, *loaded, lines);
}

bool IniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value)
{
    return WriteString(section, key, std::to_string(value));
}

bool IniFile::WriteBool(const std::string& section, const std::string& key, bool value)
{
    return WriteString(section, key, value ? "1" : "0");
}

bool IniFile::EraseSection(const std::string& section)
{
    const LoadedPtr loaded = load(path_);
    const auto& lines = loaded->lines;
    std::vector<std::string> kept;
    bool inSection = false;
    bool found = false;
    for (const auto& l : lines) {
        if (auto s = sectionOf(l)) {
            inSection = sameName(*s, section);
            found = found || inSection;
        }
        if (!inSection)
            kept.push_back(l);
    }
    return !found || writeLines(path_, *loaded, kept);
}
