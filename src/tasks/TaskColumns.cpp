/*
 * Shares a width among columns. Fixed and pinned columns take the larger of least and wanted. The
 * pinned column then shrinks until the flexible ones can get their least. The flexible ones split
 * the rest by wanted, and any whose share falls below its least is set to that least and dropped
 * from the split.
 */
#include "tasks/TaskColumns.h"

#include <algorithm>
#include <numeric>

namespace TaskColumns {

std::vector<int> Share(int available, const std::vector<int>& wanted, const std::vector<int>& least,
                       const std::vector<bool>& flexible, int pinned)
{
    const size_t n = wanted.size();
    std::vector<int> widths(n);
    std::vector<size_t> sharing;
    int leastSum = 0, taken = 0, sharedLeast = 0;
    for (size_t c = 0; c < n; ++c) {
        leastSum += least[c];
        if (flexible[c] && static_cast<int>(c) != pinned) {
            sharing.push_back(c);
            sharedLeast += least[c];
        } else {
            widths[c] = std::max(least[c], wanted[c]);
            taken += widths[c];
        }
    }
    if (available < leastSum)
        return least;
    if (pinned >= 0 && static_cast<size_t>(pinned) < n) {
        // The dragged column leaves the others their least.
        const int over = taken + sharedLeast - available;
        if (over > 0) {
            widths[static_cast<size_t>(pinned)] -= over;
            taken -= over;
        }
    }
    if (sharing.empty())
        return widths;

    // Columns whose share would fall under their least take the least and leave the sharing.
    int room = available - taken;
    for (bool changed = true; changed && !sharing.empty();) {
        changed = false;
        long long weights = 0;
        for (size_t c : sharing)
            weights += std::max(1, wanted[c]);
        for (auto it = sharing.begin(); it != sharing.end(); ++it) {
            const long long share = room * static_cast<long long>(std::max(1, wanted[*it])) / weights;
            if (share < least[*it]) {
                widths[*it] = least[*it];
                room -= least[*it];
                // Erasing invalidates the iterator, so the scan breaks and restarts with fresh
                // weights and less room.
                sharing.erase(it);
                changed = true;
                break;
            }
        }
    }
    if (sharing.empty())
        return widths;
    long long weights = 0;
    for (size_t c : sharing)
        weights += std::max(1, wanted[c]);
    int given = 0;
    for (size_t c : sharing) {
        widths[c] = static_cast<int>(room * static_cast<long long>(std::max(1, wanted[c])) / weights);
        given += widths[c];
    }
    // What rounding left over, a pixel each, so the shares keep their proportions.
    for (size_t k = 0; given < room; ++k, ++given)
        ++widths[sharing[k % sharing.size()]];
    return widths;
}

}  // namespace TaskColumns
