/*
 * Checks how a host image description is validated, sized in bytes and turned into a pixel
 * organization. The tests start from an 8-bit, three-channel description whose layer, document and
 * selection share one rectangle, then change single fields, so that a refusal can be traced to the
 * changed value. No test depends on another.
 */
#include <gtest/gtest.h>

#include "HostImageDescription.h"

namespace {

HostImageDescription rgb8(IntRect const& area)
{
    HostImageDescription d;
    d.bytesPerChannel = 1;
    d.layoutCode = 0;
    d.colorChannels = 3;
    d.layerArea = area;
    d.documentArea = area;
    d.selectionBounds = area;
    return d;
}

TEST(HostImageDescription, AcceptsOrdinaryGeometryAndRejectsHostileValues)
{
    struct Case
    {
        const char* what;
        // Held by value, so d can be altered and reused after each push_back without changing the
        // cases already stored.
        HostImageDescription d;
        bool acceptable;
    };
    std::vector<Case> cases;
    cases.push_back({"rgb 8-bit", rgb8(IntRect(0, 0, 6000, 4000)), true});
    cases.push_back({"away from the origin", rgb8(IntRect(-500, 200, 1500, 900)), true});
    cases.push_back({"empty layer", rgb8(IntRect(0, 0, 0, 0)), true});
    HostImageDescription d = rgb8(IntRect(0, 0, 10, 10));
    d.bytesPerChannel = 3;
    cases.push_back({"3 bytes per channel", d, false});
    d = rgb8(IntRect(0, 0, 10, 10));
    d.colorChannels = 5;
    d.hasAlpha = true;
    cases.push_back({"six channels", d, false});
    d.colorChannels = 0;
    // Alpha counts as a channel, so it is cleared too; otherwise the total would be 1, not 0.
    d.hasAlpha = false;
    cases.push_back({"no channels", d, false});
    d = rgb8(IntRect(0, 0, 10, 10));
    d.layoutCode = 100;
    cases.push_back({"planar", d, false});
    cases.push_back({"inverted", rgb8(IntRect(10, 0, 0, 10)), false});
    cases.push_back({"too wide", rgb8(IntRect(0, 0, HostImageDescription::kMaxSide + 1, 10)), false});
    // The rectangle is only 600 by 10, so the coordinates themselves must cause the refusal, not
    // the size.
    cases.push_back({"near the int limit", rgb8(IntRect(2147483000, 0, 2147483600, 10)), false});
    cases.push_back({"within the pixel limit", rgb8(IntRect(0, 0, 30000, 20000)), true});
    // One row more than the accepted case: 600,030,000 pixels against 600,000,000.
    cases.push_back({"beyond the pixel limit", rgb8(IntRect(0, 0, 30000, 20001)), false});
    cases.push_back({"largest sides", rgb8(IntRect(0, 0, HostImageDescription::kMaxSide, HostImageDescription::kMaxSide)), false});
    d = rgb8(IntRect(0, 0, 10, 10));
    // Layer and document stay valid here, which shows that the selection is checked as well.
    d.selectionBounds = IntRect(0, -2147483000, 10, 10);
    cases.push_back({"hostile selection", d, false});
    for (Case const& c : cases)
        EXPECT_EQ(c.d.problem().isEmpty(), c.acceptable) << c.what;
}

TEST(HostImageDescription, ImageBytesAreSixtyFourBitAndZeroForBadGeometry)
{
    // 1.8 million million bytes, far beyond 32 bits; the ull suffix keeps the expected product
    // from overflowing int.
    EXPECT_EQ(HostImageDescription::imageBytes(IntRect(0, 0, 300000, 300000), 4, 5), 300000ull * 20 * 300000);
    EXPECT_EQ(HostImageDescription::imageBytes(IntRect(0, 0, 3, 2), 1, 3), 24u);  // rows padded to 12 bytes
    EXPECT_EQ(HostImageDescription::imageBytes(IntRect(0, 0, 10, 10), 3, 3), 0u);
    EXPECT_EQ(HostImageDescription::imageBytes(IntRect(0, 0, 10, 10), 1, 6), 0u);
}

TEST(HostImageDescription, PixelOrganizationFollowsTheHostLayer)
{
    HostImageDescription none;
    EXPECT_FALSE(none.isValid());
    EXPECT_EQ(int(none.pixelOrganization().colorModel), 666);
    EXPECT_EQ(none.pixelOrganization().colorSpace, 9999);

    HostImageDescription d = rgb8(IntRect(0, 0, 10, 10));
    d.hasAlpha = true;
    PixelOrganization org = d.pixelOrganization();
    EXPECT_EQ(org.totalChannels, 4);
    EXPECT_EQ(org.colorSpace, 1000);
    // Attaching profile bytes alone moves the colour space from 1000 to 5000.
    d.profileBytes = std::make_shared<std::vector<unsigned char>>(std::vector<unsigned char>{1, 2, 3});
    org = d.pixelOrganization();
    EXPECT_EQ(org.colorSpace, 5000);
    ASSERT_TRUE(org.iccProfile);
    EXPECT_EQ(org.iccProfile->size(), 3u);
}

} // namespace
