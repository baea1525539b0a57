#pragma once

#include "settings/UpdateFetch.h"

#include <string>

// Where the update check asks and how patiently. The host is kept in Setup.ini so a test or an
// installation can point the check elsewhere; the path is fixed.
//
//   [Setup] "UpdateHost"          host[:port]             default kDefaultUpdateHost
//   [Setup] "UpdateCAFile"        certificate authorities default: the system's
//   [Setup] "UpdateStallSeconds"  1..300                  default 30
namespace UpdateSettings {

inline constexpr const char* kDefaultUpdateHost = "www.zandoval.example";
inline constexpr const char* kUpdatePath = "/update/zandoval/up.txt";
inline constexpr int64_t kMaxTextBytes = 64 * 1024;
inline constexpr int64_t kMaxFileBytes = int64_t{512} * 1024 * 1024;

// The program's version as the about box shows it.
inline constexpr const char* kOwnVersion = "2.0";

std::string Host();
std::string TextUrl();  // "https://" + Host() + kUpdatePath

// Transfer options for the update text (kMaxTextBytes) or for a download (kMaxFileBytes).
UpdateFetch::Options TextOptions();
UpdateFetch::Options FileOptions();

}  // namespace UpdateSettings
