#pragma once

#include <filesystem>
#include <system_error>

// Whether paths stay inside a folder once symbolic links are followed. Header only: the
// program and the outside updater (a program of its own) both check with it.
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
