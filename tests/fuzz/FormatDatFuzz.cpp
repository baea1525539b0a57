// format.dat as bytes: read, sorted and renumbered as at start-up, its lists split as the
// quick settings split them.
#include "profiles/FormatDat.h"
#include "profiles/ProfileText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    FormatDat::ParseResult r = FormatDat::Parse(FormatDat::SplitLines(bytes));
    // Each record is tagged with its place in the file (the sort looks only at the category),
    // so that where it ends up can be told.
    std::vector<int32_t> stored;
    for (size_t i = 0; i < r.formats.size(); ++i) {
        stored.push_back(r.formats[i].categoryid);
        r.formats[i].Id = static_cast<int32_t>(i);
    }
    std::vector<int32_t> order(stored.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return stored[size_t(a)] < stored[size_t(b)]; });

    FormatDat::SortAndRenumberCategories(r.formats);
    if (r.formats.size() != order.size())
        std::abort();
    // Ordered by stored category, file order kept inside one. With stored categories of 1 and
    // more, the first group keeps its number and the k-th group (k = 2, 3, ...) becomes k; the
    // numbers need not ascend (stored 7, 5 become 5, 2). A stored 0 is the renumbering's starting
    // value, so groups at 0 or below follow no such rule (stored 0, 0 become 0, 1).
    const bool positive = std::all_of(stored.begin(), stored.end(), [](int32_t c) { return c >= 1; });
    int32_t group = 0;
    for (size_t i = 0; i < r.formats.size(); ++i) {
        const TFormat& f = r.formats[i];
        if (f.Id != order[i])
            std::abort();
        const int32_t was = stored[size_t(f.Id)];
        if (i == 0 || was != stored[size_t(r.formats[i - 1].Id)])
            ++group;
        if (positive && f.categoryid != (group == 1 ? was : group))
            std::abort();
        for (const std::string* list : {&f.SizeList, &f.FrameRateList, &f.VideoBitrateList,
                                        &f.AudioBitrateList, &f.SampleRateList, &f.ChannelsList,
                                        &f.AudioEnclist, &f.VideoEnclist})
            ProfileText::SplitList(*list);
    }
    return 0;
}
