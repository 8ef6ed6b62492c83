/*
 * Checks how a pixel layout description is built, copied and assigned, and how a single pixel
 * value uses it. Constructors work out the total channel count anew, while assignment takes it
 * over as it stands. The colour profile is held by shared pointer, so the cases follow its use
 * count to see who still owns a share. A pixel either uses its own storage or addresses samples
 * inside an image, and copying one gives an independent snapshot.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Pixel.h"
#include "PixelOrganization.h"

namespace {

PixelOrganization::ProfileDataPtr SomeProfile()
{
    // Each call allocates a new profile, so two results have equal bytes but different addresses
    // and separate use counts.
    return std::make_shared<PixelOrganization::ProfileData>(std::vector<unsigned char>{1, 2, 3});
}

TEST(PixelOrganization, ConstructorsRecomputeTotalChannels)
{
    PixelOrganization rgba(ColorModelRGB, 3, true);
    rgba.totalChannels = 99;  // assignment-style damage; constructors repair it

    EXPECT_EQ(PixelOrganization(rgba).totalChannels, 4);
    // The flag overrides the source's alpha, and the total follows from it: 3 + 0 = 3.
    EXPECT_EQ(PixelOrganization(rgba, false).totalChannels, 3);
    EXPECT_FALSE(PixelOrganization(rgba, false).hasAlpha);

    PixelOrganization grayAlpha(ColorModelGray, 1, true);
    // Replaces the colour channels and the model but keeps alpha, so the total becomes 3 + 1 = 4.
    PixelOrganization expanded(grayAlpha, 3, ColorModelRGB);
    EXPECT_EQ(expanded.colorModel, ColorModelRGB);
    EXPECT_EQ(expanded.colorChannels, 3);
    EXPECT_TRUE(expanded.hasAlpha);
    EXPECT_EQ(expanded.totalChannels, 4);
}

TEST(PixelOrganization, AssignmentKeepsTotalChannelsAsGiven)
{
    PixelOrganization a(ColorModelRGB, 3, true);
    a.totalChannels = 7;
    PixelOrganization b;
    // Kept apart from the declaration on purpose: written as an initialiser, this would call the
    // copy constructor, which recomputes the total.
    b = a;
    EXPECT_EQ(b.totalChannels, 7);
}

TEST(PixelOrganization, DefaultsOfTheSystem)
{
    PixelOrganization org = PixelOrganization::SingleChannel();
    EXPECT_EQ(org.colorModel, ColorModelSingleChannel);
    EXPECT_EQ(org.colorChannels, 1);
    EXPECT_FALSE(org.hasAlpha);
    EXPECT_EQ(org.alphaMode, 1);
    EXPECT_EQ(org.alphaLast, 1);
    EXPECT_EQ(org.totalChannels, 1);
    EXPECT_EQ(org.reservedValue, 0);
    EXPECT_EQ(org.colorSpace, 9999);
    EXPECT_FALSE(org.iccProfile);
    EXPECT_TRUE(org.auxData.empty());
    EXPECT_TRUE(org.label.empty());
}

TEST(PixelOrganization, ExpansionSharesTheEmbeddedProfile)
{
    PixelOrganization gray(ColorModelGray, 1, false);
    auto profile = SomeProfile();
    gray.SetEmbeddedProfile(profile);
    // Taken after gray has its share, so the increase checked below belongs to rgb alone.
    long const before = profile.use_count();

    PixelOrganization rgb(gray, 3, ColorModelRGB);
    EXPECT_EQ(rgb.colorSpace, 5000);
    EXPECT_EQ(rgb.iccProfile.get(), profile.get());
    EXPECT_EQ(profile.use_count(), before + 1);
}

TEST(PixelOrganization, CopiesAuxDataAndLabelDeeply)
{
    PixelOrganization a;
    a.auxData = {9, 8};
    a.label = "scan";
    PixelOrganization b(a);
    // Changes the source after copying; shared storage would let the change show in b.
    a.auxData[0] = 0;
    a.label = "x";
    EXPECT_EQ(b.auxData, (std::vector<unsigned char>{9, 8}));
    EXPECT_EQ(b.label, "scan");
}

TEST(PixelOrganization, SetColorSpaceDropsOnlyAnEmbeddedProfile)
{
    PixelOrganization embedded;
    auto profile = SomeProfile();
    embedded.SetEmbeddedProfile(profile);
    embedded.SetColorSpace(1003);
    EXPECT_EQ(embedded.colorSpace, 1003);
    EXPECT_FALSE(embedded.iccProfile);
    // Only the local pointer is left, so the organization released its share.
    EXPECT_EQ(profile.use_count(), 1);

    PixelOrganization plain;
    // Setting the member directly leaves colorSpace without the 5000 that SetEmbeddedProfile
    // writes, and that decides whether the profile is dropped.
    plain.iccProfile = profile;  // not marked as embedded: left alone
    plain.SetColorSpace(1003);
    EXPECT_EQ(plain.colorSpace, 1003);
    EXPECT_EQ(plain.iccProfile, profile);
}

TEST(PixelOrganization, SetEmbeddedProfileReplacesTheShare)
{
    PixelOrganization org;
    auto first = SomeProfile();
    auto second = SomeProfile();
    org.SetEmbeddedProfile(first);
    org.SetEmbeddedProfile(second);
    EXPECT_EQ(org.colorSpace, 5000);
    EXPECT_EQ(org.iccProfile, second);
    // The second call has to give up the first share, or the count would still be 2.
    EXPECT_EQ(first.use_count(), 1);
}

TEST(PixelOrganization, AlphaPositionRule)
{
    PixelOrganization rgba(ColorModelRGB, 3, true);
    // Alpha follows the three colours, so its index equals their number; with alphaLast at 0 it
    // comes first and the colours start at 1.
    EXPECT_EQ(rgba.AlphaIndex(), 3);
    EXPECT_EQ(rgba.ColorStart(), 0);
    rgba.alphaLast = 0;
    EXPECT_EQ(rgba.AlphaIndex(), 0);
    EXPECT_EQ(rgba.ColorStart(), 1);
    PixelOrganization rgb(ColorModelRGB, 3, false);
    // Without alpha this setting has no effect, and colours still start at 0.
    rgb.alphaLast = 0;
    EXPECT_EQ(rgb.ColorStart(), 0);
}

TEST(Pixel, FreeStandingPixelUsesItsOwnStorage)
{
    Pixel<unsigned short> p(PixelOrganization(ColorModelRGB, 3, true));
    EXPECT_EQ(p.values, p.storage);
    p.values[0] = 5;
    // Clears all four channels, not just the one written above.
    p.Clear();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p.values[i], 0);
}

TEST(Pixel, CopyIsASnapshotOfTheAddressedSamples)
{
    float image[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    Pixel<float> inImage(PixelOrganization(ColorModelRGB, 3, true), image);
    // The source points into the array, but the copy has to point at its own storage; copying the
    // pointer as it stands would make the write below change image[0].
    Pixel<float> copy(inImage);
    EXPECT_EQ(copy.values, copy.storage);
    EXPECT_FLOAT_EQ(copy.values[3], 0.4f);
    copy.values[0] = 9.0f;
    EXPECT_FLOAT_EQ(image[0], 0.1f);
}

TEST(Pixel, DestroyingAPixelLeavesTheImageSamples)
{
    unsigned char image[3] = {10, 20, 30};
    {
        // The inner scope ends the pixel's life before the checks: its write stays in the array,
        // and its destructor must not reset samples it does not own.
        Pixel<unsigned char> p(PixelOrganization(ColorModelRGB, 3, false), image);
        p.values[1] = 21;
    }
    EXPECT_EQ(image[0], 10);
    EXPECT_EQ(image[1], 21);
    EXPECT_EQ(image[2], 30);
}

TEST(Pixel, RejectsOrganisationsLargerThanAPixelValue)
{
    // Six colours plus alpha make 7 samples, more than a pixel's fixed storage takes, so
    // construction throws instead of writing past its end.
    PixelOrganization wide(ColorModelRGB, 6, true);
    EXPECT_THROW(Pixel<int> p(wide), std::length_error);
}

} // namespace
