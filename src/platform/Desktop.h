#pragma once

#include <optional>
#include <string>

// Decisions behind opening things with the desktop (platform/ui/DesktopOpen.h does the opening).
namespace Desktop {

// The absolute, normalised path of `path` when it names an existing folder (a link to a
// folder counts); nothing for an empty path, a file, a program or a missing path. Only what
// this returns may be handed to the desktop to open as a folder: a path that names a file must
// never be opened, since that would run or open it.
std::optional<std::string> FolderToOpen(const std::string& path);

}  // namespace Desktop
