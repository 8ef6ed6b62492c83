/*
 * Sends ProPhoto white to the profile connection space, expects D50 there, and takes it back to
 * three equal channels.
 */
#include "DngSpaceProPhoto.h"

#include <gtest/gtest.h>

TEST(DngSpaceProPhoto, WhiteMapsToD50AndBack)
{
    const DngVector xyz = DngSpaceProPhoto::matrixToPCS() * DngVector{1.0, 1.0, 1.0};
    EXPECT_NEAR(xyz[0], 0.96422, 1e-6);
    EXPECT_NEAR(xyz[1], 1.0, 1e-6);
    EXPECT_NEAR(xyz[2], 0.82521, 1e-6);
    const DngVector rgb = DngSpaceProPhoto::matrixFromPCS() * xyz;
    for (double v : rgb)
        EXPECT_NEAR(v, 1.0, 1e-9);
}
