// The command line of zandoval-cli, one argument a line, and its time texts.
#include "convert/CliOptions.h"
#include "editors/ClipMarkers.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args;
    for (size_t start = 0; start <= bytes.size();) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        args.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    CliOptions o;
    const std::string error = ParseCliOptions(args, o);
    if (error.empty() && o.clip && (*o.clip)[1] <= (*o.clip)[0])
        std::abort();  // an accepted clip always ends after it starts
    for (const std::string& a : args)
        if (const auto t = ClipMarkers::ParseTime(a); t && *t < 0)
            std::abort();  // times are never negative
    return 0;
}
