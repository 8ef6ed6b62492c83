/*
 * Writes small hand-made buffers to PNG and TIFF through ImageIO2::writeImageFile, reads the files
 * back with QImage or libtiff, and compares samples, so that scaling, clamping and channel layout
 * are pinned down as exact numbers. rowBuffer makes the one-row inputs, and the fixture gives each
 * write its own file in a temporary directory. The file type passed is 5 for PNG and 4 for TIFF.
 * The tests at the end turn buffers into a QImage directly and check which layouts are accepted,
 * and whether the image shares the buffer's memory or owns a copy.
 */
#include "ImageIO2.h"

#include "ColorManager.h"
#include "EmbeddedProfile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstring>
#include <vector>

#include <tiffio.h>

namespace {

// A buffer of w x 1 pixels whose samples (in pixel order) are given.
template <typename T>
BFImageBufferPtr rowBuffer(ColorModel model, int colorChannels, bool alpha, int bytes, const std::vector<T>& samples,
                           int maxValue = 0)
{
    PixelOrganization org(model, colorChannels, alpha);
    const int n = org.totalChannels;
    // The channel count includes alpha, so {50, 7} as gray with alpha is one pixel. Samples that
    // do not fill a whole pixel are dropped.
    const int w = int(samples.size()) / n;
    auto b = std::make_shared<BFImageBuffer>(org, IntRect(0, 0, w, 1), bytes);
    // 0 keeps the maximum the buffer was constructed with; the 16-bit cases that rely on it expect
    // 32768 to be white.
    if (maxValue)
        b->maxValue = maxValue;
    // Goes through the strides, so it holds for whatever spacing the buffer chose. T must be as
    // wide as the bytes argument, since sizeof(T) bytes are copied per sample.
    for (int x = 0; x < w; ++x)
        for (int c = 0; c < n; ++c)
            std::memcpy(static_cast<unsigned char*>(b->data) + x * b->pixelStride + c * b->channelStride,
                        &samples[size_t(x * n + c)], sizeof(T));
    return b;
}

// The RGB samples of a written PNG's first row.
std::vector<int> pngRow(const QString& path)
{
    QImage image(path);
    std::vector<int> out;
    // An unreadable file gives an empty row, which then fails the caller's comparison.
    if (image.isNull())
        return out;
    // Gray is expanded to three equal samples and alpha is discarded, so this helper cannot show
    // whether the PNG had an alpha channel.
    image = image.convertToFormat(QImage::Format_RGB888);
    for (int x = 0; x < image.width(); ++x)
        for (int c = 0; c < 3; ++c)
            out.push_back(image.constScanLine(0)[3 * x + c]);
    return out;
}

// Samples per pixel, bits per sample and the samples of a written TIFF's first row.
struct TiffRow {
    // All fields stay zero or empty when the file cannot be opened.
    int samplesPerPixel = 0;
    int bits = 0;
    std::vector<int> samples;
};

TiffRow tiffRow(const QString& path)
{
    TiffRow row;
    TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), "r");
    if (!tif)
        return row;
    // TIFFGetField takes untyped arguments, so these variables must have exactly the widths
    // libtiff stores for the tags: 32 bits for the width, 16 for the other two.
    uint32_t width = 0;
    uint16_t spp = 0, bits = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    row.samplesPerPixel = spp;
    row.bits = bits;
    std::vector<unsigned char> line(size_t(TIFFScanlineSize(tif)));
    if (TIFFReadScanline(tif, line.data(), 0, 0) == 1) {
        for (uint32_t i = 0; i < width * spp; ++i) {
            // Scanlines arrive in host byte order, so the two bytes can be copied as they are;
            // memcpy avoids assuming alignment. Any other depth is read as one byte per sample.
            if (bits == 16) {
                uint16_t v;
                std::memcpy(&v, line.data() + 2 * i, 2);
                row.samples.push_back(v);
            } else {
                row.samples.push_back(line[i]);
            }
        }
    }
    TIFFClose(tif);
    return row;
}

// The counter gives every write a fresh name, so a failed write cannot be hidden by reading an
// earlier output. The directory is removed along with the fixture.
class ImageIO2BufferOutputTest : public ::testing::Test
{
protected:
    std::vector<int> writtenAsPng(const BFImageBufferPtr& b)
    {
        const QString path = dir_.filePath(QString("out%1.png").arg(++count_));
        EXPECT_TRUE(ImageIO2::writeImageFile(*b, path, 5).Succeeded());
        return pngRow(path);
    }

    TiffRow writtenAsTiff(const BFImageBufferPtr& b)
    {
        const QString path = dir_.filePath(QString("out%1.tif").arg(++count_));
        EXPECT_TRUE(ImageIO2::writeImageFile(*b, path, 4).Succeeded());
        return tiffRow(path);
    }

    QTemporaryDir dir_;
    int count_ = 0;
};

TEST_F(ImageIO2BufferOutputTest, TiffGetsSixteenBits)
{
    // Eight-bit samples are multiplied by 257, so 51 becomes 13107 and 128 becomes 32896. Half
    // values differ by source: 16384 of 32768 is 32767.5 and is expected as 32767, while float 0.5
    // gives the same 32767.5 and is expected as 32768. Floats outside 0 to 1 are clamped, and gray
    // is written as three samples.
    const struct {
        const char* name;
        BFImageBufferPtr buffer;
        int samplesPerPixel;
        std::vector<int> samples;
    } cases[] = {
        {"8-bit rgb", rowBuffer<uint8_t>(ColorModelRGB, 3, false, 1, {255, 1, 0}), 3, {65535, 257, 0}},
        {"16-bit library", rowBuffer<uint16_t>(ColorModelRGB, 3, false, 2, {32768, 16384, 0}), 3, {65535, 32767, 0}},
        {"16-bit full", rowBuffer<uint16_t>(ColorModelRGB, 3, false, 2, {65535, 12345, 0}, 65535), 3, {65535, 12345, 0}},
        {"float", rowBuffer<float>(ColorModelRGB, 3, false, 4, {0.5f, -1.0f, 2.0f}), 3, {32768, 0, 65535}},
        {"gray", rowBuffer<uint8_t>(ColorModelGray, 1, false, 1, {51}), 3, {13107, 13107, 13107}},
        {"rgba keeps alpha", rowBuffer<uint8_t>(ColorModelRGB, 3, true, 1, {255, 0, 0, 128}), 4, {65535, 0, 0, 32896}},
    };
    for (const auto& c : cases) {
        const TiffRow row = writtenAsTiff(c.buffer);
        EXPECT_EQ(row.bits, 16) << c.name;
        EXPECT_EQ(row.samplesPerPixel, c.samplesPerPixel) << c.name;
        EXPECT_EQ(row.samples, c.samples) << c.name;
    }
}

TEST_F(ImageIO2BufferOutputTest, SixteenBitIsScaledByTheBufferMaximum)
{
    // A 65535 maximum must not wrap: 65535 is white, 32768 is mid-gray.
    EXPECT_EQ(writtenAsPng(rowBuffer<uint16_t>(ColorModelRGB, 3, false, 2, {65535, 32768, 0}, 65535)),
              (std::vector<int>{255, 128, 0}));
    // Results are rounded to nearest: 16384 x 255 / 32768 is 127.5 and gives 128, and 128 x 255 /
    // 32768 is 0.996 and gives 1.
    EXPECT_EQ(writtenAsPng(rowBuffer<uint16_t>(ColorModelRGB, 3, false, 2, {32768, 16384, 128}, 32768)),
              (std::vector<int>{255, 128, 1}));
    // Samples above the maximum are clamped.
    EXPECT_EQ(writtenAsPng(rowBuffer<uint16_t>(ColorModelRGB, 3, false, 2, {40000, 0, 0}, 32768)),
              (std::vector<int>{255, 0, 0}));
}

TEST_F(ImageIO2BufferOutputTest, LayoutsBecomeEightBitRgb)
{
    EXPECT_EQ(writtenAsPng(rowBuffer<uint8_t>(ColorModelGray, 1, false, 1, {9, 200})),
              (std::vector<int>{9, 9, 9, 200, 200, 200}));
    // The 7 is alpha and leaves the gray value as it is.
    EXPECT_EQ(writtenAsPng(rowBuffer<uint8_t>(ColorModelGray, 1, true, 1, {50, 7})), (std::vector<int>{50, 50, 50}));
    EXPECT_EQ(writtenAsPng(rowBuffer<uint16_t>(ColorModelGray, 1, false, 2, {65535, 0}, 65535)),
              (std::vector<int>{255, 255, 255, 0, 0, 0}));
    EXPECT_EQ(writtenAsPng(rowBuffer<uint8_t>(ColorModelRGB, 3, true, 1, {1, 2, 3, 4})), (std::vector<int>{1, 2, 3}));
    // Float 0.5 is 127.5 in eight bits and is expected as 127, unlike the 16-bit half above, which
    // gives 128.
    EXPECT_EQ(writtenAsPng(rowBuffer<float>(ColorModelRGB, 3, false, 4, {-0.5f, 0.5f, 1.5f})),
              (std::vector<int>{0, 127, 255}));
    EXPECT_EQ(writtenAsPng(rowBuffer<float>(ColorModelGray, 1, false, 4, {0.5f})), (std::vector<int>{127, 127, 127}));
}

TEST_F(ImageIO2BufferOutputTest, ConvertedBufferKeepsTheEmbeddedProfile)
{
    BFImageBufferPtr b = rowBuffer<uint16_t>(ColorModelRGB, 3, false, 2, {32768, 0, 0});
    PixelOrganization adobe(ColorModelRGB, 3, false);
    adobe.SetColorSpace(ColorManager::kAdobeRGB);
    // Adobe RGB serves only as a source of real profile bytes. The buffer's own color space is not
    // set; it just carries the bytes as its embedded profile.
    const QByteArray profile = EmbeddedProfile::forWriting(adobe);
    const std::string bytes = profile.toStdString();
    b->organization.SetEmbeddedProfile(std::make_shared<PixelOrganization::ProfileData>(bytes.begin(), bytes.end()));
    const QString path = dir_.filePath("profile.tif");
    ASSERT_TRUE(ImageIO2::writeImageFile(*b, path, 4).Succeeded());
    TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), "r");
    ASSERT_TRUE(tif);
    uint32_t count = 0;
    void* data = nullptr;
    ASSERT_EQ(TIFFGetField(tif, TIFFTAG_ICCPROFILE, &count, &data), 1);
    // The data belong to the open TIFF, so they have to be compared before TIFFClose. The explicit
    // count matters because a profile contains zero bytes.
    EXPECT_EQ(std::string(static_cast<const char*>(data), count), bytes);
    TIFFClose(tif);
}

TEST_F(ImageIO2BufferOutputTest, PlanarIsWrittenLikeInterleaved)
{
    const std::vector<uint8_t> samples{10, 20, 30, 40, 50, 60};
    BFImageBufferPtr interleaved = rowBuffer<uint8_t>(ColorModelRGB, 3, false, 1, samples);
    PixelOrganization org(ColorModelPlanar, 3, false);
    auto planar = std::make_shared<BFImageBuffer>(org, IntRect(0, 0, 2, 1), 1);
    // Same pixels as the interleaved buffer, placed by the planar buffer's own strides.
    for (int x = 0; x < 2; ++x)
        for (int c = 0; c < 3; ++c)
            static_cast<unsigned char*>(planar->data)[x * planar->pixelStride + c * planar->channelStride] =
                samples[size_t(x * 3 + c)];
    EXPECT_EQ(writtenAsPng(planar), writtenAsPng(interleaved));
    // The literal values are needed too: two failed writes would both give empty rows and compare
    // equal.
    EXPECT_EQ(writtenAsPng(planar), (std::vector<int>{10, 20, 30, 40, 50, 60}));
}

TEST_F(ImageIO2BufferOutputTest, NoWriterOrBadSampleSizeWritesNothing)
{
    BFImageBufferPtr b = rowBuffer<uint8_t>(ColorModelRGB, 3, false, 1, {1, 2, 3});
    // The path ends in .png each time, so it is the type number, not the extension, that leaves
    // these without a writer.
    for (int type : {0, 8, 42}) {
        const QString path = dir_.filePath(QString("none%1.png").arg(type));
        EXPECT_EQ(ImageIO2::writeImageFile(*b, path, type), WriteImageResult()) << type;
        EXPECT_FALSE(QFile::exists(path));
    }
    // Three bytes per sample, with the PNG type that works elsewhere, so only the sample size can
    // be the cause.
    auto odd = std::make_shared<BFImageBuffer>(PixelOrganization(), IntRect(0, 0, 1, 1), 3);
    const QString path = dir_.filePath("odd.png");
    EXPECT_EQ(ImageIO2::writeImageFile(*odd, path, 5), WriteImageResult());
    EXPECT_FALSE(QFile::exists(path));
}

TEST(ImageIO2ToQImageTest, FormatsByLayout)
{
    // Format_Invalid stands for a null result. The rectangle runs from (5, 7) to (9, 10), which
    // gives the 4 x 3 size and the offset checked below.
    const struct {
        ColorModel model;
        int channels;
        bool alpha;
        int bytes;
        QImage::Format format;
    } cases[] = {
        {ColorModelRGB, 3, false, 1, QImage::Format_RGB888},
        {ColorModelRGB, 3, true, 1, QImage::Format_RGBA8888},
        {ColorModelGray, 1, false, 1, QImage::Format_Grayscale8},
        {ColorModelGray, 1, false, 2, QImage::Format_Grayscale8},
        {ColorModelGray, 1, true, 1, QImage::Format_Invalid},
        {ColorModelRGB, 3, false, 2, QImage::Format_Invalid},
        {ColorModelRGB, 3, false, 4, QImage::Format_Invalid},
        {ColorModelPlanar, 3, false, 1, QImage::Format_Invalid},
    };
    for (const auto& c : cases) {
        auto b = std::make_shared<BFImageBuffer>(PixelOrganization(c.model, c.channels, c.alpha), IntRect(5, 7, 9, 10),
                                                 c.bytes);
        std::shared_ptr<QImage> image = ImageIO2::toQImage(b);
        if (c.format == QImage::Format_Invalid) {
            EXPECT_FALSE(image) << c.model << " " << c.channels << " " << c.alpha << " " << c.bytes;
            continue;
        }
        ASSERT_TRUE(image);
        EXPECT_EQ(image->format(), c.format);
        EXPECT_EQ(image->size(), QSize(4, 3));
        EXPECT_EQ(image->offset(), QPoint(5, 7));
        // Eight-bit layouts share the buffer's memory.
        EXPECT_EQ(image->constBits() == b->data, c.bytes == 1);
    }
}

TEST(ImageIO2ToQImageTest, StraightAlphaIsKept)
{
    // Multiplying by alpha would turn 200 into about 100 (200 x 128 / 255), so the unchanged color
    // shows that it did not happen.
    BFImageBufferPtr b = rowBuffer<uint8_t>(ColorModelRGB, 3, true, 1, {200, 100, 50, 128});
    std::shared_ptr<QImage> image = ImageIO2::toQImage(b);
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->format() == QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(image->pixel(0, 0), qRgba(200, 100, 50, 128));
}

TEST(ImageIO2ToQImageTest, SixteenBitGrayIsScaledIntoOwnMemory)
{
    const struct {
        int max;
        uint16_t sample;
        int expected;
    } cases[] = {{32768, 32768, 255}, {32768, 16384, 128}, {65535, 65535, 255}, {65535, 32768, 128}, {65535, 0, 0}};
    for (const auto& c : cases) {
        BFImageBufferPtr b = rowBuffer<uint16_t>(ColorModelGray, 1, false, 2, {c.sample}, c.max);
        std::shared_ptr<QImage> image = ImageIO2::toQImage(b);
        // Dropping the buffer first means the pixels read below must live in the image itself.
        b.reset();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->constScanLine(0)[0], c.expected) << c.max << " " << c.sample;
    }
}

TEST(ImageIO2ToQImageTest, SharedImageKeepsTheBufferAlive)
{
    BFImageBufferPtr b = rowBuffer<uint8_t>(ColorModelRGB, 3, false, 1, {1, 2, 3, 4, 5, 6});
    // A weak pointer observes the buffer without keeping it alive. After b.reset() only the image
    // can be holding it, and releasing the image must free it.
    std::weak_ptr<BFImageBuffer> watch = b;
    std::shared_ptr<QImage> image = ImageIO2::toQImage(b);
    b.reset();
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(image->pixel(1, 0), qRgb(4, 5, 6));
    image.reset();
    EXPECT_TRUE(watch.expired());
}

}  // namespace
