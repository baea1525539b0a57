#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

// Where the single-instance socket may live, and who may talk through it. A socket in a folder
// that others can write to can be made first by another user, who would then receive this
// user's file lists; so the socket lives only in a folder of this user that nobody else may
// enter, and both ends check the other's user id.
namespace InstanceFolder {

// Empty when `dir` is a folder itself (not a link) owned by `uid` with no permissions for the
// group or others; else one sentence naming it and what is wrong.
std::string Problem(const std::string& dir, uid_t uid);

// Makes `dir` with mode 0700 when it is missing, then checks it as Problem does.
std::string Make(const std::string& dir, uid_t uid);

// The private folder for the socket: `runtimeDir` ($XDG_RUNTIME_DIR) when it passes the check,
// else "zandoval-<uid>" made in `tempDir`. Empty (with `problem` set) when neither can be used.
std::string Choose(const std::string& runtimeDir, const std::string& tempDir, uid_t uid, std::string& problem);

// The user id of the process at the other end of a connected local socket.
std::optional<uid_t> PeerUid(int fd);

// Only a process of the same user may hand over files or be handed them.
inline bool PeerAllowed(std::optional<uid_t> peer, uid_t own) { return peer && *peer == own; }

}  // namespace InstanceFolder
