#include "WholeLocalPath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WholeLocalPath, TakesOnlyAPathFromTheRoot)
{
    using namespace std::string_literals;
    struct Case {
        std::string path;
        bool whole;
    };
    // Qt takes ":x" and ":/x" for its resources; "//x" names a host.
    const Case cases[] = {
        {"/x", true},
        {"/", true},
        {"/a/../b", true},   // whole; callers that need it clean check that
        {":x", false},
        {":/x", false},
        {"x", false},
        {"./x", false},
        {"~/x", false},
        {"//x", false},
        {"", false},
        {"/x\0/y"s, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isWholeLocalPath(c.path), c.whole) << c.path;
}

} // namespace
