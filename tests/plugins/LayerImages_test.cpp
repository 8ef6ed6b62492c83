#include "LayerImages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace hostplugin;

namespace {

// A 6 x 4 RGB layer with transparency at 8 bits; sample (x, y) of plane p
// is 100 y + 10 x + p. The host answers result, or the rows asked for.
struct ImageHost
{
    LvFilterRecord record{};
    std::vector<uint8_t> answer;
    int16_t result = 0;
    std::vector<uint8_t> profile{1, 2, 3};

    ImageHost()
    {
        record.abiVersion = LV_HOST_ABI_VERSION;
        record.recordSize = uint32_t(offsetof(LvFilterRecord, handleProcs));
        record.host = this;
        record.imageMode = lvModeRGB;
        record.depth = 8;
        record.planes = record.outPlanes = 4;
        record.hasTransparency = 1;
        record.filterRect = record.documentRect = LvRect32{0, 0, 6, 4};
        record.iccProfile = profile.data();
        record.iccProfileSize = profile.size();
        record.advanceState = [](void* self) -> int16_t {
            auto& host = *static_cast<ImageHost*>(self);
            if (host.result != 0)
                return host.result;
            LvFilterRecord& r = host.record;
            const int rate = r.inputRate / 65536;
            const int w = (r.inRect.right - r.inRect.left + rate - 1) / rate;
            const int h = (r.inRect.bottom - r.inRect.top + rate - 1) / rate;
            r.inRowBytes = w * 4;
            host.answer.assign(std::size_t(r.inRowBytes * h), 0);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    for (int p = 0; p < 4; ++p)
                        host.answer[std::size_t(y * r.inRowBytes + x * 4 + p)] =
                            uint8_t(100 * (r.inRect.top + y * rate) + 10 * (r.inRect.left + x * rate) + p);
            r.inData = host.answer.data();
            return 0;
        };
    }
};

uint8_t sample(const Image<uint8_t>& image, int x, int y, int p)
{
    return static_cast<const uint8_t*>(image.data)[(y - image.area.top) * image.rowStride +
                                                   (x - image.area.left) * 4 + p];
}

} // namespace

// The image copies the host's pixels with the organisation the record
// gives: RGB, three colour planes and the transparency, the profile where
// the read keeps one.
TEST(LayerImages, ARectangleOfTheLayerBecomesAnImageWithItsOrganisation)
{
    ImageHost host;
    HostDocument document(&host.record);
    LayerImages images(document, true);
    const std::unique_ptr<Image<uint8_t>> image = images.read<uint8_t>(WireRect::fromLTRB(2, 1, 5, 3), 1.0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->area.left, 2);
    EXPECT_EQ(image->Width(), 3);
    EXPECT_EQ(image->Height(), 2);
    EXPECT_EQ(image->organization.colorModel, ColorModelRGB);
    EXPECT_EQ(image->organization.colorChannels, 3);
    EXPECT_TRUE(image->organization.hasAlpha);
    // The image read alone carries no profile; the read into a held image
    // and the organisation do.
    EXPECT_EQ(image->organization.colorSpace, PixelOrganization::kColorSpaceUnassigned);
    EXPECT_EQ(image->organization.iccProfile, nullptr);
    EXPECT_EQ(sample(*image, 4, 2, 3), 200 + 40 + 3);
    std::shared_ptr<Image<uint8_t>> held;
    ASSERT_EQ(images.read(WireRect::fromLTRB(2, 1, 5, 3), held, 1.0), 0);
    EXPECT_EQ(held->organization.colorSpace, PixelOrganization::kColorSpaceEmbeddedProfile);
    ASSERT_NE(held->organization.iccProfile, nullptr);
    EXPECT_EQ(*held->organization.iccProfile, (PixelOrganization::ProfileData{1, 2, 3}));
    // Without the profile: colour space none.
    EXPECT_EQ(LayerImages(document, false).inputOrganization().colorSpace, PixelOrganization::kColorSpaceUnassigned);
    // A type that is not the document's depth is no image.
    EXPECT_EQ(images.read<uint16_t>(WireRect::fromLTRB(0, 0, 2, 2), 1.0), nullptr);

    // The whole layer at 1; the entire one at 2 (3 x 2).
    const std::unique_ptr<Image<uint8_t>> whole = images.readWhole<uint8_t>();
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->Width(), 6);
    std::shared_ptr<Image<uint8_t>> half;
    ASSERT_EQ(images.readEntire(half, 2.0), 0);
    EXPECT_EQ(half->Width(), 3);
    EXPECT_EQ(half->Height(), 2);
    EXPECT_EQ(sample(*half, 1, 1, 0), 200 + 20);
}

// A refusal: no image, the host's code mapped, an image held before kept.
TEST(LayerImages, ARefusedReadGivesNoImageAndKeepsTheOneBefore)
{
    ImageHost host;
    HostDocument document(&host.record);
    LayerImages images(document, false);
    std::shared_ptr<Image<uint8_t>> kept;
    ASSERT_EQ(images.read(WireRect::fromLTRB(0, 0, 2, 2), kept, 1.0), 0);
    const Image<uint8_t>* before = kept.get();
    host.result = -128;
    EXPECT_EQ(images.read<uint8_t>(WireRect::fromLTRB(0, 0, 2, 2), 1.0), nullptr);
    EXPECT_EQ(images.read(WireRect::fromLTRB(0, 0, 2, 2), kept, 1.0), 1);
    EXPECT_EQ(kept.get(), before);
    host.result = -12100;
    EXPECT_EQ(images.readEntire(kept, 1.0), -108);
    EXPECT_EQ(kept.get(), before);
}

// The host's image modes and their colour models; duotone is 500.
TEST(LayerImages, ImageModesGiveTheirColourModels)
{
    const std::pair<int32_t, ColorModel> cases[] = {
        {1, ColorModelGray}, {2, ColorModelRGB},  {3, ColorModelRGB},       {4, ColorModelCMYK},
        {7, ColorModelRGB},  {8, ColorModelDuotone}, {9, ColorModelLab},    {10, ColorModelGray},
        {12, ColorModelLab}, {13, ColorModelCMYK}, {15, ColorModelDuotone}, {17, ColorModelGray},
        {0, ColorModelRGB},
    };
    for (const auto& [mode, model] : cases)
        EXPECT_EQ(LayerImages::colourModelOf(mode), model) << mode;
}

// The organisation's alpha is the output's transparency plane, its colour
// channels the layer's (with its masks where asked, never a profile then).
TEST(LayerImages, TheOrganisationTakesTheOutputsTransparencyAndTheDeclaredProfile)
{
    ImageHost host;
    host.record.recordSize = sizeof host.record;
    host.record.inLayerPlanes = 3;
    host.record.inTransparencyMask = 1;
    host.record.inLayerMasks = 1;
    // Four output planes, none of them the transparency.
    host.record.outLayerPlanes = 3;
    host.record.outTransparencyMask = 0;
    host.record.outNonLayerPlanes = 1;
    HostDocument document(&host.record);
    const PixelOrganization org = LayerImages(document, false).inputOrganization();
    EXPECT_EQ(org.colorChannels, 3);
    EXPECT_FALSE(org.hasAlpha);
    EXPECT_EQ(org.totalChannels, 3);
    const PixelOrganization withMask = LayerImages(document, true).inputOrganizationWithLayerMask();
    EXPECT_EQ(withMask.colorChannels, 4);
    EXPECT_EQ(withMask.colorSpace, PixelOrganization::kColorSpaceUnassigned);
}

TEST(LayerImages, ADeclaredProfileWithoutItsBytesStillMakesColourSpace5000)
{
    ImageHost older;
    older.record.iccProfile = nullptr;
    HostDocument olderDocument(&older.record);
    const PixelOrganization declared = LayerImages(olderDocument, true).inputOrganization();
    EXPECT_EQ(declared.colorSpace, PixelOrganization::kColorSpaceEmbeddedProfile);
    ASSERT_NE(declared.iccProfile, nullptr);
    EXPECT_TRUE(declared.iccProfile->empty());
    older.record.iccProfileSize = 0;
    EXPECT_EQ(LayerImages(olderDocument, true).inputOrganization().colorSpace,
              PixelOrganization::kColorSpaceUnassigned);
}

// The image read leaves its request as it made it, the rate included; the
// read into a held image puts the rate back.
TEST(LayerImages, TheImageReadLeavesItsRateAndTheHeldReadPutsItBack)
{
    ImageHost host;
    host.record.inputRate = 5 * 65536;
    HostDocument document(&host.record);
    LayerImages images(document, true);
    ASSERT_NE(images.read<uint8_t>(WireRect::fromLTRB(0, 0, 4, 4), 2.0), nullptr);
    EXPECT_EQ(host.record.inputRate, 2 * 65536);
    EXPECT_EQ(host.record.inRect.right, 4);
    host.record.inputRate = 5 * 65536;
    std::shared_ptr<Image<uint8_t>> held;
    ASSERT_EQ(images.read(WireRect::fromLTRB(0, 0, 4, 4), held, 2.0), 0);
    EXPECT_EQ(host.record.inputRate, 5 * 65536);
}
