/*
 * Tests the colour pipeline from profile lookup to converted pixels: a profile comes from an id,
 * from a buffer's organization or from embedded data, two profiles and their sample formats make a
 * transform, and transformImage runs it from one buffer into another. Small helpers build and read
 * buffers of 8-bit, 16-bit and float samples, and most conversions go through one shared step to
 * 16-bit linear ProPhoto. Full scale differs by format: 255 for 8-bit, 32768 for 16-bit and 1.0
 * for float, so expected values are scaled to match. The tests share the ColorManager singleton
 * and therefore its transform cache.
 */
#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "ColorProfileWrapper.h"
#include "ColorTransformWrapper.h"

#include <gtest/gtest.h>

#include <lcms2.h>

#include <cmath>
#include <cstdint>

namespace {

// A one-row RGB buffer filled with `value` in every colour sample.
BFImageBuffer uniform(int colorSpace, int bytesPerSample, double value, int width = 2)
{
    PixelOrganization org(ColorModelRGB, 3, false);
    org.SetColorSpace(colorSpace);
    // The area starts at (4, 7) instead of the origin, so a conversion that ignored a buffer's
    // offset would address the wrong samples. Readers of these buffers must start at x = 4.
    BFImageBuffer buffer(org, IntRect(4, 7, 4 + width, 8), bytesPerSample);
    for (int x = 4; x < 4 + width; ++x)
        for (int c = 0; c < 3; ++c) {
            void* at = buffer(Vector2<int>(x, 7), c);
            // The value is stored in the buffer's own scale without conversion, so callers pass
            // 255 for 8-bit white but 32768 for 16-bit white.
            if (bytesPerSample == 1)
                *static_cast<uint8_t*>(at) = uint8_t(value);
            else if (bytesPerSample == 2)
                *static_cast<uint16_t*>(at) = uint16_t(value);
            else
                *static_cast<float*>(at) = float(value);
        }
    return buffer;
}

// Reads from the top row and returns the raw sample without normalising it; any sample size other
// than 1 or 2 bytes is taken as float.
double sampleAt(const BFImageBuffer& buffer, int x, int c)
{
    const void* at = buffer(Vector2<int>(x, buffer.area.top), c);
    if (buffer.bytesPerSample == 1)
        return *static_cast<const uint8_t*>(at);
    if (buffer.bytesPerSample == 2)
        return *static_cast<const uint16_t*>(at);
    return *static_cast<const float*>(at);
}

// Converts a buffer to 16-bit linear ProPhoto over the same area. The organization is copied
// first, so model and channel count carry over and only the colour space tag changes. The source
// profile is looked up from the organization, which lets the same helper serve tagged, untagged
// and embedded-profile buffers.
BFImageBuffer toLinearProPhoto16(const BFImageBuffer& source)
{
    PixelOrganization org(source.organization);
    org.SetColorSpace(ColorManager::kLinearProPhotoRGB);
    BFImageBuffer out(org, source.area, 2);
    ColorManager& colors = ColorManager::instance();
    // Each side is described by profile, bytes per sample, maximum value and an alpha flag, source
    // first. The final flag asks for the cached transform.
    const auto transform = colors.getColorTransform(
        colors.profileFor(source.organization), source.bytesPerSample, source.maxValue, false,
        colors.standardProfile(ColorManager::kLinearProPhotoRGB), 2, out.maxValue, false, 0, true);
    EXPECT_TRUE(ColorManager::transformImage(transform, source, out));
    return out;
}

// sRGB decoding of an encoded value 0..1.
double srgbToLinear(double v)
{
    // The curve is linear near black and a power function above that; 0.5, for example, decodes to
    // about 0.214.
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

struct GreyCase
{
    int colorSpace;
    int bytesPerSample;
    double sample;   // in every channel of the source
    double expected; // linear ProPhoto, 0..1
};

// Each parameter describes one grey input; all three output channels must land on the same linear
// value, since a neutral has to stay neutral across the change of white point.
class ToLinearProPhoto : public ::testing::TestWithParam<GreyCase> {};

TEST_P(ToLinearProPhoto, NeutralsStayNeutral)
{
    const GreyCase& g = GetParam();
    const BFImageBuffer out = toLinearProPhoto16(uniform(g.colorSpace, g.bytesPerSample, g.sample));
    // Expected values are scaled to 32768, so the tolerance of 4 is about 0.012 % of full scale.
    // The x range matches the two pixels that uniform() places at 4 and 5.
    for (int x = 4; x < 6; ++x)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(sampleAt(out, x, c), g.expected * 32768.0, 4.0) << "channel " << c;
}

// A 16-bit sample of 16384 is exactly half of 32768, which is why those cases decode 0.5, while
// the 8-bit 128 is 128 / 255, about 0.502. Adobe RGB uses the exponent 563 / 256, about 2.2. The
// linear case applies no curve, so 10000 should come back as 10000.
INSTANTIATE_TEST_SUITE_P(
    Vectors, ToLinearProPhoto,
    ::testing::Values(
        // The white of sRGB (D65) becomes ProPhoto's white (D50).
        GreyCase{ColorManager::kSRGB, 1, 255, 1.0},
        GreyCase{ColorManager::kSRGB, 2, 32768, 1.0},
        // No colour space counts as sRGB.
        GreyCase{PixelOrganization::kColorSpaceUnassigned, 1, 255, 1.0},
        // Mid grey: the sRGB curve decoded.
        GreyCase{ColorManager::kSRGB, 1, 128, srgbToLinear(128.0 / 255.0)},
        GreyCase{ColorManager::kSRGB, 2, 16384, srgbToLinear(0.5)},
        GreyCase{ColorManager::kSRGB, 4, 0.5, srgbToLinear(0.5)},
        GreyCase{ColorManager::kAdobeRGB, 1, 255, 1.0},
        GreyCase{ColorManager::kAdobeRGB, 2, 16384, std::pow(0.5, 563.0 / 256.0)},
        // ProPhoto's gamma 1.8.
        GreyCase{ColorManager::kProPhotoRGB, 2, 16384, std::pow(0.5, 1.8)},
        GreyCase{ColorManager::kLinearProPhotoRGB, 2, 10000, 10000.0 / 32768.0},
        GreyCase{ColorManager::kSRGB, 1, 0, 0.0}));

TEST(ColorManager, ColoursComeBackThroughTheInverseTransform)
{
    PixelOrganization org(ColorModelRGB, 3, false);
    org.SetColorSpace(ColorManager::kSRGB);
    BFImageBuffer source(org, IntRect(0, 0, 3, 1), 1);
    // Two mixed colours and one fully saturated red, which shows whether the primaries are really
    // converted and not just the tone curve.
    const uint8_t colours[3][3] = {{200, 100, 50}, {10, 220, 90}, {255, 0, 0}};
    for (int x = 0; x < 3; ++x)
        for (int c = 0; c < 3; ++c)
            *static_cast<uint8_t*>(source(Vector2<int>(x, 0), c)) = colours[x][c];

    ColorManager& colors = ColorManager::instance();
    const BFImageBuffer linear = toLinearProPhoto16(source);
    // Saturated sRGB colours are not grey in ProPhoto.
    EXPECT_GT(sampleAt(linear, 2, 0), 5 * sampleAt(linear, 2, 1));

    BFImageBuffer back(org, source.area, 1);
    // The inverse swaps the two sides and goes back to 8 bits; the round trip may cost at most one
    // 8-bit step per channel.
    const auto inverse = colors.getColorTransform(
        colors.standardProfile(ColorManager::kLinearProPhotoRGB), 2, linear.maxValue, false,
        colors.standardProfile(ColorManager::kSRGB), 1, 255, false, 0, false);
    ASSERT_TRUE(ColorManager::transformImage(inverse, linear, back));
    for (int x = 0; x < 3; ++x)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(sampleAt(back, x, c), colours[x][c], 1.0) << x << "," << c;
}

TEST(ColorManager, TransformsAreCachedPerProfilesAndFormat)
{
    ColorManager& colors = ColorManager::instance();
    const auto srgb = colors.standardProfile(ColorManager::kSRGB);
    const auto linear = colors.standardProfile(ColorManager::kLinearProPhotoRGB);
    const auto a = colors.getColorTransform(srgb, 1, 255, false, linear, 2, 32768, false, 0, true);
    const auto b = colors.getColorTransform(srgb, 1, 255, false, linear, 2, 32768, false, 0, true);
    const auto otherFormat = colors.getColorTransform(srgb, 2, 32768, false, linear, 2, 32768, false, 0, true);
    const auto uncached = colors.getColorTransform(srgb, 1, 255, false, linear, 2, 32768, false, 0, false);
    ASSERT_TRUE(a);
    // Compares the pointers, not the behaviour: the same request returns the same object, while
    // another source format or a request without the cache gives a different one.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, otherFormat);
    EXPECT_NE(a, uncached);
    // A missing profile gives a null transform.
    EXPECT_FALSE(colors.getColorTransform(srgb, 1, 255, false, nullptr, 2, 32768, false, 0, true));
}

TEST(ColorManager, StandardProfiles)
{
    ColorManager& colors = ColorManager::instance();
    for (int id : {1000, 1002, 1003, 1103}) {
        const auto profile = colors.standardProfile(id);
        ASSERT_TRUE(profile) << id;
        EXPECT_TRUE(profile->hasProfile());
        EXPECT_EQ(profile->colorSpace(), id);
    }
    // An id without a standard profile gives null here, unlike profileFor below, which falls back
    // to sRGB.
    EXPECT_FALSE(colors.standardProfile(1005));
    EXPECT_EQ(ColorManager::sRGBProfile(), colors.standardProfile(1000));
    EXPECT_EQ(ColorManager::displayProfileForView(0), colors.standardProfile(1000));
    // Other ids fall back to sRGB.
    PixelOrganization org;
    org.SetColorSpace(1006);
    EXPECT_EQ(colors.profileFor(org), colors.standardProfile(1000));
}

TEST(ColorManager, UnnamedProfilesOnlyRescaleSamples)
{
    const auto a = newUnnamedColorProfile();
    const auto b = newUnnamedColorProfile();
    EXPECT_FALSE(a->hasProfile());
    EXPECT_EQ(a->colorSpace(), 9999);
    EXPECT_FALSE(a->name().isEmpty());
    // Equal names let transforms be shared, so two unnamed profiles must never carry the same one.
    EXPECT_NE(a->name(), b->name());

    const BFImageBuffer source = uniform(ColorManager::kCameraNative, 1, 51);
    PixelOrganization org(source.organization);
    org.SetColorSpace(ColorManager::kLinearProPhotoRGB);
    BFImageBuffer out(org, source.area, 2);
    const auto transform = ColorManager::instance().getColorTransform(
        a, 1, 255, false, ColorManager::instance().standardProfile(1103), 2, 32768, false, 0, false);
    ASSERT_TRUE(ColorManager::transformImage(transform, source, out));
    // 51 / 255 is 0.2, and 0.2 * 32768 = 6553.6 rounds to 6554. No curve or matrix is involved, so
    // the match is exact even though the other side is a real profile.
    EXPECT_EQ(sampleAt(out, 4, 0), std::floor(51.0 / 255.0 * 32768.0 + 0.5));
}

TEST(ColorManager, EmbeddedProfiles)
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    // With a null buffer the Little CMS call only reports the size needed; the second call then
    // writes the profile into a block of that size.
    ASSERT_TRUE(cmsSaveProfileToMem(srgb, nullptr, &size));
    auto data = std::make_shared<PixelOrganization::ProfileData>(size);
    ASSERT_TRUE(cmsSaveProfileToMem(srgb, data->data(), &size));
    // The saved bytes are independent of the handle, so it can be closed before they are used.
    cmsCloseProfile(srgb);

    PixelOrganization org(ColorModelRGB, 3, false);
    org.SetEmbeddedProfile(data);
    const auto profile = ColorManager::instance().profileFor(org);
    ASSERT_TRUE(profile);
    EXPECT_TRUE(profile->hasProfile());
    EXPECT_EQ(profile->colorSpace(), 5000);
    // The same data gives the same name, so transforms are shared.
    EXPECT_EQ(ColorManager::instance().profileFor(org)->name(), profile->name());

    BFImageBuffer white(org, IntRect(0, 0, 1, 1), 1);
    for (int c = 0; c < 3; ++c)
        *static_cast<uint8_t*>(white(Vector2<int>(0, 0), c)) = 255;
    const BFImageBuffer out = toLinearProPhoto16(white);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(sampleAt(out, 0, c), 32768.0, 4.0);

    // Damaged data is no profile.
    PixelOrganization damaged(ColorModelRGB, 3, false);
    damaged.SetEmbeddedProfile(std::make_shared<PixelOrganization::ProfileData>(100, 7));
    // Unreadable data gives null and not the sRGB fallback that an unknown colour space id gets,
    // so callers have to check the result.
    EXPECT_FALSE(ColorManager::instance().profileFor(damaged));
}

TEST(ColorManager, AlphaIsCarriedAndRescaled)
{
    PixelOrganization org(ColorModelRGB, 3, true);
    org.SetColorSpace(ColorManager::kSRGB);
    BFImageBuffer source(org, IntRect(0, 0, 1, 1), 1);
    for (int c = 0; c < 3; ++c)
        *static_cast<uint8_t*>(source(Vector2<int>(0, 0), c)) = 255;
    *static_cast<uint8_t*>(source(Vector2<int>(0, 0), 3)) = 51;
    BFImageBuffer out(org, source.area, 2);
    ColorManager& colors = ColorManager::instance();
    // Both alpha flags are set to match the four-channel buffers on either side.
    const auto transform = colors.getColorTransform(colors.standardProfile(1000), 1, 255, true,
                                                    colors.standardProfile(1103), 2, 32768, true, 0, true);
    ASSERT_TRUE(ColorManager::transformImage(transform, source, out));
    // Alpha is scaled linearly: 51 of 255 becomes 6554 of 32768. Had the sRGB curve been applied
    // to it, the result would be far lower.
    EXPECT_EQ(sampleAt(out, 0, 3), std::floor(0.2 * 32768.0 + 0.5));
}

TEST(ColorManager, RefusesBuffersThatDoNotFitTheTransform)
{
    ColorManager& colors = ColorManager::instance();
    // One transform, from 8-bit RGB to 16-bit RGB, is offered buffers that each break a different
    // condition, and transformImage has to return false for them.
    const auto transform = colors.getColorTransform(colors.standardProfile(1000), 1, 255, false,
                                                    colors.standardProfile(1103), 2, 32768, false, 0, true);
    const BFImageBuffer source = uniform(1000, 1, 100);
    // Wrong destination sample size.
    BFImageBuffer floats(source.organization, source.area, 4);
    EXPECT_FALSE(ColorManager::transformImage(transform, source, floats));
    // A destination larger than the source.
    BFImageBuffer wide(source.organization, IntRect(0, 0, 20, 20), 2);
    EXPECT_FALSE(ColorManager::transformImage(transform, source, wide));
    // Grey buffers against RGB profiles.
    PixelOrganization grey(ColorModelGray, 1, false);
    // The sample sizes and areas fit the transform here, so the channel layout is the only thing
    // left to refuse.
    BFImageBuffer greySource(grey, source.area, 1);
    BFImageBuffer greyOut(grey, source.area, 2);
    EXPECT_FALSE(ColorManager::transformImage(transform, greySource, greyOut));
    EXPECT_FALSE(ColorManager::transformImage(nullptr, source, greyOut));
}

} // namespace
