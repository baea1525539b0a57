// The component's event handlers: a handler that replaces itself while it runs.
#include "media/FFmpegVCL.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(EventHandler, AHandlerThatReplacesItselfRunsToItsEndWithWhatItHolds)
{
    TEventHandler<int> handler;
    std::vector<std::string> seen;
    const std::string first(64, 'a');  // long enough to live on the heap
    handler = [&handler, &seen, first](int) {
        handler = [&seen](int) { seen.push_back("second"); };
        seen.push_back(first);  // what the running handler holds outlives its replacement
    };
    EXPECT_TRUE(handler(1));
    EXPECT_TRUE(handler(2));
    handler = [&handler, &seen](int) {
        handler = nullptr;
        seen.push_back("cleared");
    };
    EXPECT_TRUE(handler(3));
    EXPECT_FALSE(handler(4));
    EXPECT_EQ(seen, (std::vector<std::string>{first, "second", "cleared"}));
}
