#include "editors/ClipMarkers.h"

#include "tasks/TaskRules.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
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
        parts.back() += c == ',' ? '.' : c;
    }
    for (const std::string& p : parts)
        if (p.empty())
            return std::nullopt;
    if (parts.size() != 3)
        return std::nullopt;
    double v[3];
    for (int i = 0; i < 3; ++i) {
        const std::string& p = parts[static_cast<size_t>(i)];
        if (p.find_first_not_of("0123456789.") != std::string::npos || p == ".")
            return std::nullopt;
        char* end = nullptr;
        errno = 0;
        v[i] = std::strtod(p.c_str(), &end);
        if (errno != 0 || end != p.c_str() + p.size() || !std::isfinite(v[i]))
            return std::nullopt;
    }
    const double total = std::nearbyint(v[0] * 3600 * 1e6) + std::nearbyint(v[1] * 60 * 1e6) + std::nearbyint(v[2] * 1e6);
    if (total > 9.0e18)
        return std::nullopt;
    return static_cast<int64_t>(total);
}

}  // namespace ClipMarkers
