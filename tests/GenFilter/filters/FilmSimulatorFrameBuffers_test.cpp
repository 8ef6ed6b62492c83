/*
 * Checks the conversions between float image buffers and 8-bit or 16-bit frame buffers, from
 * separate channel planes into a buffer, and from grey to colour. The tests fill small buffers
 * sample by sample, run a conversion and compare single samples with values worked out by hand.
 * The colour space number given to organization settles the gamma, so a test that wants a gamma
 * change gives source and destination different numbers. Full scale is 255 for 8-bit samples,
 * 32768 for 16-bit and 1.0 for float.
 */
#include "FilmSimulatorFrameBuffers.h"

#include "BFImageBuffer.h"
#include "SingleChannelImage.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace FilmSimulatorUtils;

namespace
{

// The channels argument counts colour only. Alpha, when present, takes the next index: 3 after
// RGB, 1 after grey.
PixelOrganization organization(int colorSpace, bool alpha = false, int channels = 3)
{
    PixelOrganization org(channels == 3 ? ColorModelRGB : ColorModelGray, channels, alpha);
    org.SetColorSpace(colorSpace);
    return org;
}

// Returns a reference, so the same helper writes and reads, even through a const buffer. T must
// match the bytes per sample given to the buffer: float for 4, uint16_t for 2, uint8_t for 1.
// Coordinates are those of the buffer's area, so an area starting at (5, 5) is addressed from 5.
template <typename T>
T& at(BFImageBuffer const& b, int x, int y, int c)
{
    return *TypedSample<T>(b, x, y, c);
}

}  // namespace

TEST(FilmSimulatorFrameBuffers, ToFrameBufferRoundsClampsAndLeavesTheSource)
{
    IntRect const area(0, 0, 3, 1);
    BFImageBuffer source(organization(1103), area, 4);
    // One value in the middle, one above and one below the range, so a single row covers rounding
    // and both clamps.
    float const values[3] = {0.5f, 1.5f, -0.2f};
    for (int x = 0; x < 3; ++x)
        for (int c = 0; c < 3; ++c)
            at<float>(source, x, 0, c) = values[x];
    BFImageBuffer eight(organization(1103), area, 1);
    BFImageBuffer sixteen(organization(1103), area, 2);
    ASSERT_TRUE(toFrameBuffer(source, eight));
    ASSERT_TRUE(toFrameBuffer(source, sixteen));
    // 0.5 * 255 = 127.5 rounds up to 128, while 0.5 * 32768 is exactly 16384.
    EXPECT_EQ(at<uint8_t>(eight, 0, 0, 0), 128);
    EXPECT_EQ(at<uint16_t>(sixteen, 0, 0, 0), 16384);
    EXPECT_EQ(at<uint8_t>(eight, 1, 0, 1), 255);
    EXPECT_EQ(at<uint16_t>(sixteen, 1, 0, 1), 32768);
    EXPECT_EQ(at<uint8_t>(eight, 2, 0, 2), 0);
    // The source may be a cached stage result: HDR values must survive.
    EXPECT_EQ(at<float>(source, 1, 0, 0), 1.5f);
    EXPECT_EQ(at<float>(source, 2, 0, 0), -0.2f);

    // toFrameBuffer accepts only integer destinations here; four bytes per sample makes it return
    // false.
    BFImageBuffer floatDestination(organization(1103), area, 4);
    EXPECT_FALSE(toFrameBuffer(source, floatDestination));
}

TEST(FilmSimulatorFrameBuffers, ToFrameBufferChangesGamma)
{
    IntRect const area(0, 0, 1, 1);
    BFImageBuffer source(organization(9999), area, 4);  // gamma 2.2
    for (int c = 0; c < 3; ++c)
        at<float>(source, 0, 0, c) = 0.5f;
    BFImageBuffer destination(organization(1003), area, 1);  // gamma 1.8
    ASSERT_TRUE(toFrameBuffer(source, destination));
    // The value is decoded and encoded again: 0.5^2.2 = 0.218 linear, 0.218^(1/1.8) = 0.429, and
    // 0.429 * 255 = 109.3 gives 109. Without the gamma change it would be 128.
    EXPECT_EQ(at<uint8_t>(destination, 0, 0, 0), 109);
}

TEST(FilmSimulatorFrameBuffers, AlphaIsCarriedOnlyWhenBothHaveIt)
{
    IntRect const area(0, 0, 1, 1);
    BFImageBuffer rgba(organization(1103, true), area, 4);
    for (int c = 0; c < 4; ++c)
        at<float>(rgba, 0, 0, c) = 0.25f * float(c + 1);
    BFImageBuffer rgb(organization(1103), area, 1);
    ASSERT_TRUE(toFrameBuffer(rgba, rgb));
    // Blue is 0.75, and 0.75 * 255 = 191.25 gives 191; the source alpha is dropped.
    EXPECT_EQ(at<uint8_t>(rgb, 0, 0, 2), 191);

    BFImageBuffer rgbSource(organization(1103), area, 4);
    for (int c = 0; c < 3; ++c)
        at<float>(rgbSource, 0, 0, c) = 0.5f;
    BFImageBuffer rgbaDestination(organization(1103, true), area, 1);
    // A marker: with no alpha in the source, the destination's alpha must stay as it was, not
    // become opaque.
    at<uint8_t>(rgbaDestination, 0, 0, 3) = 77;
    ASSERT_TRUE(toFrameBuffer(rgbSource, rgbaDestination));
    EXPECT_EQ(at<uint8_t>(rgbaDestination, 0, 0, 3), 77);
}

TEST(FilmSimulatorFrameBuffers, FromFrameBufferScalesAndKeepsAlphaLinear)
{
    IntRect const area(0, 0, 1, 1);
    BFImageBuffer eight(organization(1103, true), area, 1);
    BFImageBuffer sixteen(organization(1103, true), area, 2);
    for (int c = 0; c < 4; ++c)
    {
        at<uint8_t>(eight, 0, 0, c) = 255;
        at<uint16_t>(sixteen, 0, 0, c) = 32768;
    }
    BFImageBuffer out(organization(1103, true), area, 4);
    ASSERT_TRUE(fromFrameBuffer(eight, out));
    EXPECT_EQ(at<float>(out, 0, 0, 0), 1.0f);
    ASSERT_TRUE(fromFrameBuffer(sixteen, out));
    EXPECT_EQ(at<float>(out, 0, 0, 3), 1.0f);

    // ProPhoto (1.8) into linear ProPhoto: colour decoded, alpha linear.
    BFImageBuffer encoded(organization(1003, true), area, 2);
    for (int c = 0; c < 4; ++c)
        at<uint16_t>(encoded, 0, 0, c) = 16384;
    // 16384 / 32768 = 0.5. Colour becomes 0.5^1.8 = 0.287, while alpha is scaled only and stays
    // 0.5.
    ASSERT_TRUE(fromFrameBuffer(encoded, out));
    EXPECT_NEAR(at<float>(out, 0, 0, 0), std::pow(0.5f, 1.8f), 1e-6f);
    EXPECT_EQ(at<float>(out, 0, 0, 3), 0.5f);
}

// Areas that do not overlap count as success with nothing to do, so both directions return true
// and the marker values 9 and 0.75 survive.
TEST(FilmSimulatorFrameBuffers, DisjointAreasWriteNothing)
{
    BFImageBuffer source(organization(1103), IntRect(0, 0, 2, 2), 4);
    BFImageBuffer destination(organization(1103), IntRect(5, 5, 7, 7), 1);
    for (int y = 5; y < 7; ++y)
        for (int x = 5; x < 7; ++x)
            for (int c = 0; c < 3; ++c)
                at<uint8_t>(destination, x, y, c) = 9;
    EXPECT_TRUE(toFrameBuffer(source, destination));
    BFImageBuffer floats(organization(1103), IntRect(5, 5, 7, 7), 4);
    at<float>(floats, 5, 5, 0) = 0.75f;
    EXPECT_TRUE(fromFrameBuffer(source, floats));
    EXPECT_EQ(at<uint8_t>(destination, 6, 6, 2), 9);
    EXPECT_EQ(at<float>(floats, 5, 5, 0), 0.75f);
}

// Pixel 0 has zero alpha and must come out as 0, not as the result of a division by zero. Pixel 1
// has colour 0.25 and alpha 0.5, so its colour becomes 0.25 / 0.5 = 0.5 before encoding.
TEST(FilmSimulatorFrameBuffers, PlanesToBufferUnpremultiplies)
{
    IntRect const area(0, 0, 2, 1);
    std::vector<std::shared_ptr<SingleChannelImage<float>>> planes;
    for (int c = 0; c < 4; ++c)
        planes.push_back(std::make_shared<SingleChannelImage<float>>(area));
    for (int c = 0; c < 3; ++c)
    {
        *TypedSample<float>(*planes[size_t(c)], 0, 0, 0) = 0.3f;
        *TypedSample<float>(*planes[size_t(c)], 1, 0, 0) = 0.25f;
    }
    *TypedSample<float>(*planes[3], 0, 0, 0) = 0.0f;
    *TypedSample<float>(*planes[3], 1, 0, 0) = 0.5f;

    BFImageBuffer destination(organization(9999, true), area, 4);  // gamma 2.2
    ASSERT_TRUE(planesToBuffer(planes, true, destination));
    float const p = 1.0f / 2.2f;
    EXPECT_EQ(at<float>(destination, 0, 0, 0), 0.0f);
    EXPECT_EQ(at<float>(destination, 0, 0, 3), 0.0f);
    EXPECT_NEAR(at<float>(destination, 1, 0, 1), std::pow(0.5f, p), 1e-6f);
    // Unlike fromFrameBuffer, this path puts alpha through the gamma curve as well: 0.5^(1/2.2) =
    // 0.73.
    EXPECT_NEAR(at<float>(destination, 1, 0, 3), std::pow(0.5f, p), 1e-6f);

    // With the flag off the fourth plane is ignored: alpha is written as 1 and colour stays 0.25
    // before encoding.
    ASSERT_TRUE(planesToBuffer(planes, false, destination));
    EXPECT_EQ(at<float>(destination, 1, 0, 3), 1.0f);
    EXPECT_NEAR(at<float>(destination, 1, 0, 0), std::pow(0.25f, p), 1e-6f);

    BFImageBuffer eight(organization(1103, true), area, 1);
    ASSERT_TRUE(planesToBuffer(planes, false, eight));
    EXPECT_EQ(at<uint8_t>(eight, 1, 0, 0), 64);

    // Asking for alpha with only three planes left must fail.
    planes.pop_back();
    EXPECT_FALSE(planesToBuffer(planes, true, destination));
}

TEST(FilmSimulatorFrameBuffers, ExpandGrayToColorCopiesGreyAndAlpha)
{
    IntRect const area(0, 0, 2, 1);
    BFImageBuffer grey(organization(1103, true, 1), area, 4);
    at<float>(grey, 0, 0, 0) = 0.2f;
    at<float>(grey, 0, 0, 1) = 0.9f;
    at<float>(grey, 1, 0, 0) = 0.4f;
    at<float>(grey, 1, 0, 1) = 0.1f;
    BFImageBuffer rgba(organization(1103, true), area, 4);
    expandGrayToColor(grey, rgba);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(at<float>(rgba, 1, 0, c), 0.4f);
    EXPECT_EQ(at<float>(rgba, 0, 0, 3), 0.9f);
    // A destination without alpha takes the grey value in its three channels and leaves the source
    // alpha out.
    BFImageBuffer rgb(organization(1103), area, 4);
    expandGrayToColor(grey, rgb);
    EXPECT_EQ(at<float>(rgb, 0, 0, 2), 0.2f);
}
