#pragma once

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

// Whether paths stay inside a folder once symbolic links are followed. Header only: the
// program, the outside updater and the uninstaller (programs of their own) all use it.
namespace PathInside {

// True when `p` is `root` or lies below it, part by part (both already resolved).
inline bool Within(const std::filesystem::path& root, const std::filesystem::path& p)
{
    auto r = root.begin();
    auto q = p.begin();
    for (; r != root.end(); ++r, ++q)
        if (q == p.end() || *q != *r)
            return false;
    return true;
}

// True when every part of `relative` that already exists below the resolved `root` resolves
// inside it; the first missing part ends the check (the rest will be made inside).
inline bool Resolves(const std::filesystem::path& root, const std::filesystem::path& relative)
{
    std::filesystem::path at = root;
    for (const std::filesystem::path& part : relative) {
        at /= part;
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::symlink_status(at, ec)))
            return true;
        const std::filesystem::path real = std::filesystem::canonical(at, ec);
        if (ec || !Within(root, real))
            return false;
    }
    return true;
}

}  // namespace PathInside

// Files and folders reached through folder handles, never through a symbolic link: a folder
// swapped for a link between a check and the change it allows makes the change fail instead of
// landing outside. And files read only when they are regular files of a bounded size, so a FIFO
// or a device put in a settings or list file's place never blocks or floods a reader.
namespace PathInside {

// An open file descriptor, closed when it goes.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Fd& operator=(Fd&& other) noexcept
    {
        if (this != &other) {
            reset();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void reset()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// The folder `path` itself (its own links followed: it is the trusted starting point).
inline Fd OpenFolder(const std::filesystem::path& path)
{
    return Fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// The folder `relative` below the folder open as `at`, walked part by part without following a
// link (a link, a file or ".." on the way fails with errno set). With `make`, missing folders
// are made (mode 0755) and their paths below `at` appended to `made` in order.
inline Fd OpenFolderBelow(int at, const std::filesystem::path& relative, bool make = false,
                          std::vector<std::filesystem::path>* made = nullptr)
{
    Fd current(::fcntl(at, F_DUPFD_CLOEXEC, 0));
    std::filesystem::path walked;
    for (const std::filesystem::path& part : relative) {
        if (!current)
            return current;
        if (part.empty() || part == ".")
            continue;
        if (part == ".." || part == "/") {
            errno = EPERM;
            return Fd();
        }
        walked /= part;
        const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int next = ::openat(current.get(), part.c_str(), flags);
        if (next < 0 && errno == ENOENT && make && ::mkdirat(current.get(), part.c_str(), 0755) == 0) {
            if (made)
                made->push_back(walked);
            next = ::openat(current.get(), part.c_str(), flags);
        }
        current = Fd(next);
    }
    return current;
}

enum class ReadStatus { Read, Missing, NotRegular, TooLarge, Failed };

// A regular file opened for reading without waiting (a FIFO does not block the open) and
// checked before a byte is read. `status` says why nothing can be read; `error` holds errno for
// Failed.
struct RegularFile {
    ReadStatus status = ReadStatus::Missing;
    int error = 0;
    struct stat info {};
    Fd fd;
};

inline RegularFile OpenRegularFile(const std::string& path, std::size_t limit)
{
    RegularFile f;
    f.fd = Fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!f.fd) {
        f.error = errno;
        f.status = errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing : ReadStatus::Failed;
        return f;
    }
    if (::fstat(f.fd.get(), &f.info) != 0) {
        f.error = errno;
        f.status = ReadStatus::Failed;
    } else if (!S_ISREG(f.info.st_mode)) {
        f.status = ReadStatus::NotRegular;
    } else if (static_cast<unsigned long long>(f.info.st_size) > limit) {
        f.status = ReadStatus::TooLarge;
    } else {
        f.status = ReadStatus::Read;
        return f;
    }
    f.fd.reset();
    return f;
}

// The rest of an open regular file, at most `limit` bytes: a file that grew past it since it
// was checked gives TooLarge.
inline ReadStatus ReadRest(RegularFile& f, std::size_t limit, std::string& bytes)
{
    bytes.clear();
    char buffer[65536];
    while (true) {
        const ssize_t n = ::read(f.fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            f.error = errno;
            return f.status = ReadStatus::Failed;
        }
        if (n == 0)
            return f.status;
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (bytes.size() > limit) {
            bytes.clear();
            return f.status = ReadStatus::TooLarge;
        }
    }
}

// The whole of `path` when it is a regular file of at most `limit` bytes.
inline ReadStatus ReadRegularFile(const std::string& path, std::size_t limit, std::string& bytes)
{
    RegularFile f = OpenRegularFile(path, limit);
    bytes.clear();
    return f.status == ReadStatus::Read ? ReadRest(f, limit, bytes) : f.status;
}

// Why a file could not be read, as the end of a sentence that starts with its name.
inline std::string ReadProblem(ReadStatus status, int error = 0)
{
    switch (status) {
    case ReadStatus::Read: return {};
    case ReadStatus::Missing: return "does not exist";
    case ReadStatus::NotRegular: return "is not a regular file";
    case ReadStatus::TooLarge: return "is too large";
    case ReadStatus::Failed: break;
    }
    return std::string("cannot be read (") + std::strerror(error) + ")";
}

}  // namespace PathInside
