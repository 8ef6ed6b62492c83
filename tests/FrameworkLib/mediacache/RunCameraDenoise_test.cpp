#include "RunCameraDenoise.h"

#include "FourCharCode.h"
#include "HostSelectionMask.h"
#include "ImageIO2.h"
#include "ImageMediaItem.h"
#include "MediaParams.h"
#include "PrePostReadCache.h"
#include "TransformParameters.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

QString perspective()
{
    TransformParameters transform;
    transform.setVerticalKeystone(1, 0.2);
    return transform.toJsonString();
}

TEST(SourceIsCroppedAtRead, ACropARotationOrAPerspectiveTransform)
{
    struct Case
    {
        const char* name;
        int transformLayer;  // the layer holding 'CrTx', none when -1
        QString transform;
        bool cropped;
    };
    const Case cases[] = {
        {"nothing", -1, QString(), false},
        {"an identity transform", 0, TransformParameters::defaults().toJsonString(), false},
        {"a perspective transform alone", 0, perspective(), true},
        {"a perspective transform in a later layer", 2, perspective(), true},
        {"a transform text that does not read", 0, QStringLiteral("[1,2"), false},
    };
    for (const Case& c : cases) {
        MediaParams edit;
        if (c.transformLayer >= 0) {
            while (edit.layerCount() <= c.transformLayer)
                edit.insertLayer(edit.layerCount(), false);
            edit.setValue(c.transformLayer, fourCharCode("CrTx"), c.transform);
        }
        EXPECT_EQ(SourceIsCroppedAtRead(edit), c.cropped) << c.name;
    }
}

BFImageBufferPtr grayMask(int width, int height)
{
    auto mask = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false),
                                                IntRect(0, 0, width, height), 1);
    for (int y = 0; y < height; ++y) {
        auto* row = static_cast<uint8_t*>(mask->Values(0)) + int64_t(y) * mask->rowStride;
        for (int x = 0; x < width; ++x)
            row[x] = uint8_t(x < width / 2 ? 255 : 0);
    }
    return mask;
}

class HostMaskPreparation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mask->setFileName(ImageIO2::kHostImageMaskPath);
        const ImageMediaItemPtr item = mask;
        HostSelectionMask::setItemAccessor([item] { return item; });
    }
    void TearDown() override { HostSelectionMask::setItemAccessor(nullptr); }

    ImageMediaItemPtr mask = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(64, 32));
};

// The host's mask keeps its one channel and its samples, at the size asked
// for; any other item's gray raster comes out in the standard layout.
TEST_F(HostMaskPreparation, TheHostMaskIsNotBroughtToTheStandardLayout)
{
    const BFImageBufferPtr source = grayMask(64, 32);
    BFImageBufferPtr out;
    // A copy of the item, as the cache's raw read makes one.
    const ImageMediaItem read(*mask);
    RunCameraDenoise(out, read, source, source->area, source->area, source->area, MediaParams(), 1, nullptr, false);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->organization.colorChannels, 1);
    EXPECT_EQ(out->bytesPerSample, 1);
    EXPECT_EQ(out->area, source->area);
    const auto* row = static_cast<const uint8_t*>(out->Values(0));
    EXPECT_EQ(row[0], 255);
    EXPECT_EQ(row[63], 0);

    // Read for a render at half size.
    const IntRect half(0, 0, 32, 16);
    RunCameraDenoise(out, read, source, source->area, half, half, MediaParams(), 1, nullptr, false);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->organization.colorChannels, 1);
    EXPECT_EQ(out->area, half);
    row = static_cast<const uint8_t*>(out->Values(0));
    EXPECT_EQ(row[2], 255);
    EXPECT_EQ(row[29], 0);

    const ImageMediaItem other(QUuid::createUuid(), 3, 1, QSize(64, 32));
    RunCameraDenoise(out, other, source, source->area, source->area, source->area, MediaParams(), 1, nullptr, false);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->organization.colorChannels, 3);
    EXPECT_EQ(out->bytesPerSample, 2);
}

BFImageBufferPtr deepRaster(int width, int height, uint8_t fill)
{
    PixelOrganization organization(ColorModelRGB, 3, false);
    organization.SetColorSpace(1000);
    auto raster = std::make_shared<BFImageBuffer>(organization, IntRect(0, 0, width, height), 2, false);
    raster->maxValue = 65535;
    std::memset(raster->data, fill, raster->bufferSize);
    return raster;
}

// The read cache of the current item: a resized source is offered to it and
// a later preparation at that size takes it instead of resizing again; a
// raster prepared at its own size is not held a second time.
class ReadCachePreparation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const ImageMediaItemPtr current = item;
        readCache.setCurrentItemProvider([current] { return current; });
        readCache.onCurrentChanged(QModelIndex(), QModelIndex());
    }
    void TearDown() override
    {
        readCache.setCurrentItemProvider({});
        readCache.onCurrentChanged(QModelIndex(), QModelIndex());
        readCache.clear();
    }

    ImageMediaItemPtr item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(400, 200));
    PrePostReadCache& readCache = PrePostReadCache::instance();
};

TEST_F(ReadCachePreparation, AResizedSourceIsOfferedAndServesTheNextPreparation)
{
    const BFImageBufferPtr source = deepRaster(400, 200, 60);
    BFImageBufferPtr out;
    RunCameraDenoise(out, *item, source, source->area, source->area, source->area, MediaParams(), 1, nullptr, false);
    ASSERT_TRUE(out);
    EXPECT_EQ(readCache.count(), 0);  // its own size: nothing new to keep

    const IntRect half(0, 0, 200, 100);
    RunCameraDenoise(out, *item, source, source->area, half, half, MediaParams(), 1, nullptr, false);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->area, half);
    ASSERT_EQ(readCache.count(), 1);
    BFImageBufferPtr held;
    ASSERT_TRUE(readCache.findExactSize(*item, QSize(200, 100), held, false).Succeeded());

    // Another source of the item at that size: the held raster is used.
    const BFImageBufferPtr other = deepRaster(400, 200, 90);
    RunCameraDenoise(out, *item, other, other->area, half, half, MediaParams(), 1, nullptr, false);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->area, half);
    EXPECT_EQ(*static_cast<const uint16_t*>(out->data), *static_cast<const uint16_t*>(held->data));
    EXPECT_NE(*static_cast<const uint16_t*>(out->data), uint16_t(0x5a5a));
}

}  // namespace
