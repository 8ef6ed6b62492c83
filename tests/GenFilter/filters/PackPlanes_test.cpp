/*
 * Fills float planes by hand, packs them into a tile with packPlanes and compares single samples
 * with values worked out in the test, once with the ProPhoto gamma in byte and float tiles and
 * once in linear light.
 */
#include "PackPlanes.h"

#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "SingleChannelImage.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(PackPlanes, UnpremultipliesAndEncodesInTheTilesGamma)
{
    PixelOrganization rgba(ColorModelRGB, 3, true);
    rgba.SetColorSpace(ColorManager::kProPhotoRGB);
    const IntRect area(0, 0, 3, 1);
    const BlurPlaneList planes = BokehConvolution::makePlanes(4, area);
    // The planes hold colour times alpha: pixel 0 stores 0.25 * 0.5 = 0.125, which packing has to
    // divide by 0.5 again before the gamma, giving about 118 in a byte. Pixel 2 has alpha 0, where
    // a plain division would be 0 / 0.
    const float colour[3] = {0.25f, -0.5f, 0.1f};
    const float alpha[3] = {0.5f, 1.0f, 0.0f};
    for (int x = 0; x < 3; ++x) {
        for (int c = 0; c < 3; ++c)
            *planes[size_t(c)]->SampleAt(x, 0) = colour[c] * alpha[x];
        *planes[3]->SampleAt(x, 0) = alpha[x];
    }
    BFImageBuffer tile(rgba, area, 1);
    packPlanes(planes, true, tile);
    const float gamma = 1.8f;
    EXPECT_EQ(*TypedSample<uint8_t>(tile, 0, 0, 0), uint8_t(std::floor(std::pow(0.25f, 1 / gamma) * 255 + 0.5f)));
    EXPECT_EQ(*TypedSample<uint8_t>(tile, 0, 0, 3), uint8_t(std::floor(std::pow(0.5f, 1 / gamma) * 255 + 0.5f)));
    EXPECT_EQ(*TypedSample<uint8_t>(tile, 1, 0, 1), 0);   // negative light is none
    EXPECT_EQ(*TypedSample<uint8_t>(tile, 2, 0, 0), 0);   // no alpha, no colour
    EXPECT_EQ(*TypedSample<uint8_t>(tile, 2, 0, 3), 0);

    BFImageBuffer floats(rgba, area, 4);
    // With false the stored 0.125 is encoded undivided, and alpha comes out as 1 although its
    // plane holds 0.5.
    packPlanes(planes, false, floats);
    EXPECT_FLOAT_EQ(*TypedSample<float>(floats, 0, 0, 0), std::pow(0.125f, 1 / gamma));
    EXPECT_EQ(*TypedSample<float>(floats, 0, 0, 3), 1.0f);
}

// Planes are read in list order, one per channel: with a plane to spare, alpha
// is the plane after the colours, not the list's last.
TEST(PackPlanes, AlphaIsThePlaneAfterTheColours)
{
    PixelOrganization rgba(ColorModelRGB, 3, true);
    rgba.SetColorSpace(ColorManager::kLinearProPhotoRGB);
    const IntRect area(0, 0, 1, 1);
    const BlurPlaneList planes = BokehConvolution::makePlanes(5, area);
    const float values[5] = {0.2f, 0.1f, 0.05f, 0.5f, 0.25f};
    for (int p = 0; p < 5; ++p)
        *planes[size_t(p)]->SampleAt(0, 0) = values[p];
    BFImageBuffer tile(rgba, area, 4);
    packPlanes(planes, true, tile);
    // Linear light needs no encoding, so 0.2 / 0.5 = 0.4 arrives as it is. Dividing by the spare
    // plane's 0.25 would give 0.8.
    const float expected[4] = {0.4f, 0.2f, 0.1f, 0.5f};
    for (int c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ(*TypedSample<float>(tile, 0, 0, c), expected[c]) << c;
}
