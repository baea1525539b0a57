#include "settings/UpdateSettings.h"

#include "settings/SetupIni.h"

#include <algorithm>

namespace UpdateSettings {

namespace {

UpdateFetch::Options options(int64_t maxBytes)
{
    IniFile ini = SetupIni::File();
    UpdateFetch::Options o;
    o.userAgent = std::string("Zandoval/") + kOwnVersion;
    o.caFile = ini.ReadString(SetupIni::kSetup, "UpdateCAFile", "");
    o.stallSeconds = std::clamp<int32_t>(ini.ReadInteger(SetupIni::kSetup, "UpdateStallSeconds", 30), 1, 300);
    o.maxBytes = maxBytes;
    return o;
}

}  // namespace

std::string Host()
{
    std::string host = SetupIni::File().ReadString(SetupIni::kSetup, "UpdateHost", kDefaultUpdateHost);
    // Only a host name with an optional port: anything that could change the path or the
    // scheme falls back to the built-in host.
    if (host.empty() || host.find_first_of("/?#@\\ \t\r\n") != std::string::npos)
        host = kDefaultUpdateHost;
    return host;
}

std::string TextUrl()
{
    return "https://" + Host() + kUpdatePath;
}

UpdateFetch::Options TextOptions() { return options(kMaxTextBytes); }
UpdateFetch::Options FileOptions() { return options(kMaxFileBytes); }

}  // namespace UpdateSettings
