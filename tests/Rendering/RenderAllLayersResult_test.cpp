/*
 * Checks how a RenderAllLayersResult keeps layers and their masks in one of two forms, chosen by
 * its first constructor argument. With false the buffers themselves come back by layer index; with
 * true they come back as QImages in two parallel lists, one for layers and one for masks.
 */
#include "RenderAllLayersResult.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

BFImageBufferPtr raster(int bytesPerSample, bool alpha, bool fromThumbnail)
{
    auto image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, alpha), IntRect(0, 0, 8, 4),
                                                 bytesPerSample, fromThumbnail);
    // The factor 4 is the height of the 8 by 4 area, so the two have to change together.
    std::memset(image->data, 0x40, size_t(image->rowStride) * 4);
    return image;
}

TEST(RenderAllLayersResultTest, RastersKeptInLayerOrder)
{
    RenderAllLayersResult result(false, 1.0);
    BFImageBufferPtr layers[3] = {raster(2, false, false), raster(2, false, false), raster(2, false, false)};
    result.addLayer(layers[0], raster(1, false, false));
    // A layer without a mask still takes up its mask slot, so the third layer's mask stays at
    // index 2.
    result.addLayer(layers[1], nullptr);
    result.addLayer(layers[2], raster(1, false, false));
    EXPECT_EQ(result.count(), 3);
    EXPECT_EQ(result.layerRaster(1), layers[1]);
    EXPECT_FALSE(result.maskRaster(1));
    // Indices on either side of the range, 3 and -1, give an empty pointer.
    EXPECT_FALSE(result.layerRaster(3));
    EXPECT_FALSE(result.maskRaster(-1));
}

TEST(RenderAllLayersResultTest, ImagesStayAlignedAndCarryTheirOrigin)
{
    RenderAllLayersResult result(true, 2.0);
    result.addLayer(raster(2, true, true), nullptr);
    result.addLayer(raster(1, false, false), raster(1, false, false));
    ASSERT_EQ(result.count(), 2);
    ASSERT_EQ(result.layerImages().size(), 2);
    EXPECT_TRUE(result.maskImages().at(0).isNull());
    const QImage& first = result.layerImages().at(0);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.format(), QImage::Format_ARGB32);
    EXPECT_EQ(first.text(QStringLiteral("fromThumbnailData")), QStringLiteral("true"));
    EXPECT_DOUBLE_EQ(first.devicePixelRatio(), 2.0);
    const QImage& second = result.layerImages().at(1);
    EXPECT_EQ(second.format(), QImage::Format_RGB32);
    EXPECT_EQ(second.text(QStringLiteral("fromThumbnailData")), QStringLiteral("false"));
    EXPECT_EQ(second.width(), 8);
    // In image form no raster is handed out, even for the valid index 0.
    EXPECT_FALSE(result.layerRaster(0));
}

}  // namespace
