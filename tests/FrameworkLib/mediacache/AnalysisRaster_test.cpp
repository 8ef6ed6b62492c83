#include "AnalysisRaster.h"

#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "DummyAbortTester.h"
#include "ImageIODNG.h"
#include "RawTestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

BFImageBufferPtr flat(int colorSpace, int bytes, double value)
{
    PixelOrganization organization(ColorModelRGB, 3, false);
    organization.SetColorSpace(colorSpace);
    auto buffer = std::make_shared<BFImageBuffer>(organization, IntRect(0, 0, 8, 6), bytes);
    buffer->maxValue = bytes == 4 ? 1 : 65535;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            for (int c = 0; c < 3; ++c) {
                if (bytes == 4)
                    *TypedSample<float>(*buffer, x, y, c) = float(value);
                else
                    *TypedSample<uint16_t>(*buffer, x, y, c) = uint16_t(std::lround(value * 65535.0));
            }
    return buffer;
}

float sample(const BFImageBuffer& image, int c)
{
    return *TypedSample<float>(image, 3, 2, c);
}

}  // namespace

// A raster that is not camera colour reaches the analysis in float ProPhoto
// (1003) through its profile, ProPhoto rasters too; its factors are 1.
TEST(AnalysisRaster, ProfiledRastersBecomeFloatProPhoto)
{
    DummyAbortTester never;
    struct Case {
        int colorSpace;
        int bytes;
        double value;
        double expected;
    };
    const Case cases[] = {
        {ColorManager::kProPhotoRGB, 2, 0.5, 0.5},
        {ColorManager::kProPhotoRGB, 4, 0.25, 0.25},
        // Linear 0.18 in the ProPhoto curve (gamma 1.8).
        {ColorManager::kLinearProPhotoRGB, 4, 0.18, std::pow(0.18, 1.0 / 1.8)},
    };
    for (const Case& c : cases) {
        const AnalysisRaster raster = AnalysisRaster::fromRendered(flat(c.colorSpace, c.bytes, c.value), never);
        ASSERT_TRUE(raster.image) << c.colorSpace;
        EXPECT_EQ(raster.image->organization.colorSpace, ColorManager::kProPhotoRGB);
        EXPECT_EQ(raster.image->bytesPerSample, 4);
        EXPECT_EQ(raster.image->area, IntRect(0, 0, 8, 6));
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(sample(*raster.image, ch), c.expected, 0.004) << c.colorSpace << " " << c.bytes;
        EXPECT_EQ(raster.channelFactors[0], 1.0f);
        EXPECT_EQ(raster.channelFactors[1], 1.0f);
        EXPECT_EQ(raster.overallFactor, 1.0f);
    }
}

// A one-channel grey raster reaches the analysis through its own profile's
// tone curve as a neutral float ProPhoto raster: sRGB's 128 is linear 0.2159,
// 0.4267 in the ProPhoto curve (gamma 1.8); a ProPhoto grey keeps its value.
TEST(AnalysisRaster, GreyRastersBecomeNeutralFloatProPhoto)
{
    DummyAbortTester never;
    struct Case {
        int colorSpace;
        bool alpha;
        double expected;
    };
    const Case cases[] = {
        {ColorManager::kSRGB, false, 0.4267},
        {ColorManager::kSRGB, true, 0.4267},
        {ColorManager::kProPhotoRGB, false, 128.0 / 255.0},
    };
    for (const Case& c : cases) {
        PixelOrganization organization(ColorModelGray, 1, c.alpha);
        organization.SetColorSpace(c.colorSpace);
        auto grey = std::make_shared<BFImageBuffer>(organization, IntRect(0, 0, 8, 6), 1);
        grey->maxValue = 255;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                *TypedSample<uint8_t>(*grey, x, y, 0) = 128;
                if (c.alpha)
                    *TypedSample<uint8_t>(*grey, x, y, 1) = 255;
            }
        const AnalysisRaster raster = AnalysisRaster::fromRendered(grey, never);
        ASSERT_TRUE(raster.image) << c.colorSpace << " " << c.alpha;
        EXPECT_EQ(raster.image->organization.colorSpace, ColorManager::kProPhotoRGB);
        EXPECT_EQ(raster.image->organization.colorChannels, 3);
        EXPECT_EQ(raster.image->bytesPerSample, 4);
        EXPECT_EQ(raster.image->area, IntRect(0, 0, 8, 6));
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(sample(*raster.image, ch), c.expected, 0.003) << c.colorSpace << " " << ch;
        EXPECT_EQ(raster.channelFactors[0], 1.0f);
        EXPECT_EQ(raster.overallFactor, 1.0f);
    }
}

// A camera raster goes through the colour specification at its as-shot
// white into linear ProPhoto: the camera's neutral becomes grey at its own
// level, and the factors are the neutral's gains (green over red and over
// blue) and the working-space level of the camera white (1).
TEST(AnalysisRaster, CameraRastersBecomeLinearProPhotoWithTheirFactors)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    RawTestFiles::RawFileSpec raw;
    raw.width = 64;
    raw.height = 48;
    raw.whiteLevel = 65535;
    raw.sample = [&raw](int x, int y, int) {
        const int colour = raw.cfa[size_t((y % 2) * 2 + x % 2)];
        return uint16_t(std::lround(0.18 * raw.asShotNeutral[size_t(colour)] * 65535.0));
    };
    const QString path = folder.filePath("neutral.dng");
    ASSERT_TRUE(RawTestFiles::writeRawFile(path, raw));
    ImageIODNG reader(path);
    BFImageBufferPtr camera;
    ASSERT_TRUE(reader.readImage(camera, ReadImageOptions()).Succeeded());
    ASSERT_EQ(camera->organization.colorSpace, ColorManager::kCameraNative);

    DummyAbortTester never;
    const AnalysisRaster raster = AnalysisRaster::fromRendered(camera, never);
    ASSERT_TRUE(raster.image);
    EXPECT_EQ(raster.image->organization.colorSpace, ColorManager::kLinearProPhotoRGB);
    EXPECT_EQ(raster.image->bytesPerSample, 4);
    const BFImageBuffer& image = *raster.image;
    const int x = image.area.left + image.Width() / 2;
    const int y = image.area.top + image.Height() / 2;
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(*TypedSample<float>(image, x, y, c), 0.18, 0.005) << c;
    // asShotNeutral (0.5, 1, 0.75).
    EXPECT_NEAR(raster.channelFactors[0], 2.0, 1e-4);
    EXPECT_NEAR(raster.channelFactors[1], 1.0 / 0.75, 1e-4);
    EXPECT_NEAR(raster.overallFactor, 1.0, 0.01);
}
