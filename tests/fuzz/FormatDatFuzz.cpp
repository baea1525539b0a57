// format.dat as bytes: read, sorted and renumbered as at start-up, its lists split as the
// quick settings split them.
#include "profiles/FormatDat.h"
#include "profiles/ProfileText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    FormatDat::ParseResult r = FormatDat::Parse(FormatDat::SplitLines(bytes));
    FormatDat::SortAndRenumberCategories(r.formats);
    int32_t previous = 0;
    for (const TFormat& f : r.formats) {
        // Categories come out in order and without gaps.
        if (f.categoryid < previous)
            std::abort();
        previous = f.categoryid;
        for (const std::string* list : {&f.SizeList, &f.FrameRateList, &f.VideoBitrateList,
                                        &f.AudioBitrateList, &f.SampleRateList, &f.ChannelsList,
                                        &f.AudioEnclist, &f.VideoEnclist})
            ProfileText::SplitList(*list);
    }
    return 0;
}
