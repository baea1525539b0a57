#include "editors/ClipMarkers.h"

#include "tasks/TaskRules.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace ClipMarkers {

double UnitsPerPixel(int64_t duration) { return duration > 0 ? static_cast<double>(duration) / kPixels : 0.0; }

int64_t RoundedUnitsPerPixel(int64_t duration)
{
    return static_cast<int64_t>(std::nearbyint(UnitsPerPixel(duration)));
}

int TimeToMarker(int64_t time, int64_t duration, int offset, Marker marker)
{
    const double upp = UnitsPerPixel(duration);
    if (upp <= 0)
        return marker == Marker::Start ? kStartLeft : kEndLeft;
    const double left = std::nearbyint(static_cast<double>(time) / upp) + offset;
    return static_cast<int>(std::clamp(left, static_cast<double>(kStartLeft), static_cast<double>(kEndLeft)));
}

int64_t MarkerToTime(int left, int64_t duration) { return (left - kStartLeft) * RoundedUnitsPerPixel(duration); }

Bar BarFor(int startLeft, int endLeft) { return {startLeft + 6, endLeft - startLeft - 5}; }

int DragStart(int startLeft, int dx, int endLeft)
{
    const int moved = startLeft + dx;
    int left = startLeft;
    if (moved > kStartLeft - 1 && startLeft < endLeft - 6)
        left = moved;
    if (left >= endLeft - 6)
        left = endLeft - 7;
    return left;
}

int DragEnd(int endLeft, int dx, int startLeft)
{
    const int moved = endLeft + dx;
    int left = endLeft;
    if (moved < kEndLeft + 1 && startLeft + 6 < endLeft)
        left = moved;
    if (startLeft + 6 >= left)
        left = startLeft + 7;
    return left;
}

std::string TimeText(int64_t us) { return FormatTime(us); }

namespace {

// One part of a time: "12", "12.5" or "12,5" in units of `unit` microseconds, exactly; fraction
// digits beyond the twelfth are cut off, and so is what is left below a microsecond.
std::optional<int64_t> TimePart(const std::string& part, int64_t unit)
{
    const size_t sep = part.find_first_of(".,");
    const std::string whole = part.substr(0, sep);
    std::string frac = sep == std::string::npos ? std::string() : part.substr(sep + 1);
    if (whole.empty() || (sep != std::string::npos && frac.empty()))
        return std::nullopt;
    for (char c : whole + frac)
        if (c < '0' || c > '9')
            return std::nullopt;
    int64_t w = 0;
    for (char c : whole) {
        if (w > (std::numeric_limits<int64_t>::max() / 2 - (c - '0')) / 10)
            return std::nullopt;
        w = w * 10 + (c - '0');
    }
    if (w > std::numeric_limits<int64_t>::max() / 2 / unit)
        return std::nullopt;
    frac.resize(12, '0');
    int64_t f = 0;  // twelve digits: below 10^12
    for (char c : frac)
        f = f * 10 + (c - '0');
    // f / 10^12 units of unit / 10^6 x 10^6 microseconds; unit / 10^6 is at most 3600.
    return w * unit + f * (unit / 1'000'000) / 1'000'000;
}

}  // namespace

std::optional<int64_t> ParseTime(const std::string& text)
{
    // Separators: a colon (with any blanks around it) or a run of blanks; an empty part between
    // two colons makes the text invalid.
    std::vector<std::string> parts(1);
    bool pendingBlank = false;
    const size_t first = text.find_first_not_of(" \t");
    const size_t last = text.find_last_not_of(" \t");
    const std::string t = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    for (char c : t) {
        if (c == ' ' || c == '\t') {
            pendingBlank = true;
            continue;
        }
        if (c == ':') {
            parts.emplace_back();
            pendingBlank = false;
            continue;
        }
        if (pendingBlank && !parts.back().empty())
            parts.emplace_back();
        pendingBlank = false;
        parts.back() += c;
    }
    if (parts.size() > 3)
        return std::nullopt;
    // The last part counts seconds, the one before it minutes, the first of three hours.
    constexpr int64_t kUnits[] = {3'600'000'000, 60'000'000, 1'000'000};
    int64_t total = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        const auto v = TimePart(parts[i], kUnits[3 - parts.size() + i]);
        if (!v || *v > std::numeric_limits<int64_t>::max() / 4 - total)
            return std::nullopt;
        total += *v;
    }
    return total;
}

}  // namespace ClipMarkers
