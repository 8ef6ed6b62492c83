#include "BFImageUtils.h"

#include <gtest/gtest.h>

// The umbrella header must compile on its own, whatever order its families come in.
TEST(BFImageUtilsHeader, CompilesAlone)
{
    EXPECT_EQ(BFImageUtils::NumberOfTaps(3, 0.5f, 100), 4);
}
