// Grid thumbnails of JPEG, PNG and TIFF files are decoded at a reduced scale,
// straight from the file's pixels, instead of from a whole decode: they look
// as the whole decode resized does (upright, same colours), and no full-size
// raster is made for them.
#include "MediaCacheFixture.h"

#include "ExternalTools.h"
#include "FileTypes.h"
#include "ImageIO2.h"
#include "MediaParams.h"
#include "ProgressAbortDelegate.h"

#include <QImage>

#include <cmath>

namespace {

// Peak signal-to-noise ratio of two pictures of one size over their RGB
// values, in dB; 0 when the sizes differ, 100 when they are equal.
double psnr(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 0.0;
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    double sum = 0.0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 3; ++i) {
            const double d = double(p[i]) - double(q[i]);
            sum += d * d;
        }
    }
    const double mse = sum / (double(x.width()) * x.height() * 3.0);
    return mse == 0.0 ? 100.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

class MediaCacheScaledThumbnailTest : public MediaCacheFixture
{
protected:
    void SetUp() override
    {
        makeCache();
        cache->setReaderFactory([](const QString& path) { return ImageIO2::create(path); });
    }

    // A 1200 x 800 photograph-like picture (a plasma of colours with edges)
    // stored with the orientation given (a JPEG's in its Exif).
    std::shared_ptr<ImageMediaItem> photograph(const QString& name, int orientation)
    {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(ExternalTools::run("convert", {"-seed", "7", "-size", "1200x800", "plasma:fuchsia-teal", "-stroke",
                                                   "white", "-strokewidth", "9", "-draw", "line 100,100 1100,700",
                                                   "-depth", "8", "-quality", "92", path}));
        const int type = fileTypeForPath(path);
        if (type == 3) {
            EXPECT_TRUE(ExternalTools::exiftoolWrite(path, {QStringLiteral("-Orientation#=%1").arg(orientation)}));
        }
        const QSize upright = orientation >= 5 ? QSize(800, 1200) : QSize(1200, 800);
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), type, orientation, upright);
        item->setFolder(folder.path());
        item->setFileName(name);
        return item;
    }

    QImage load(ImageMediaItem& item, int kind, const IntRect& target)
    {
        BFImageBufferPtr image;
        PixelOrganization organization;
        int maxValue = 0;
        cache->loadSourceImage(item, MediaParams(), target, target, kind, image,
                               std::make_shared<ProgressAbortDelegate>(), true, organization, maxValue, true);
        if (!image)
            return QImage();
        // The source rasters hold 16-bit samples: compared as 8-bit RGB.
        const std::shared_ptr<QImage> picture = ImageIO2::toQImage(BFImageBuffer::toByteImage(*image));
        return picture ? picture->copy() : QImage();
    }
};

TEST_F(MediaCacheScaledThumbnailTest, LooksAsTheWholeDecodeResizedAndMakesNoFullSizeRaster)
{
    if (!ExternalTools::present("convert") || !ExternalTools::present("exiftool"))
        GTEST_SKIP() << "ImageMagick and exiftool make the photographs";
    struct Case {
        const char* format;
        int orientation;
        IntRect cell;
    };
    // Cells of the grid at a ratio of 1 and of 2 (within the 300 px class).
    const Case cases[] = {
        {"jpg", 1, IntRect(0, 0, 190, 127)}, {"jpg", 6, IntRect(0, 0, 127, 190)},
        {"jpg", 3, IntRect(0, 0, 285, 190)}, {"jpg", 8, IntRect(0, 0, 200, 300)},
        {"png", 1, IntRect(0, 0, 190, 127)}, {"png", 6, IntRect(0, 0, 127, 190)},
        {"tif", 1, IntRect(0, 0, 285, 190)}, {"tif", 8, IntRect(0, 0, 200, 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1, orientation %2").arg(c.format).arg(c.orientation).toStdString());
        auto item = photograph(QStringLiteral("shot-%1.%2").arg(c.orientation).arg(c.format), c.orientation);
        const QImage thumbnail = load(*item, MediaCacheRequest::BatchThumbnail, c.cell);
        ASSERT_FALSE(thumbnail.isNull());
        EXPECT_EQ(thumbnail.size(), QSize(c.cell.Width(), c.cell.Height()));
        EXPECT_FALSE(cache->sourceLane().contains(item->id(), QStringLiteral("OneToOne")));
        EXPECT_TRUE(cache->sourceLane().contains(item->id(), QStringLiteral("Thumb")));

        // Another item of the same file, so that nothing cached serves it.
        auto again = std::make_shared<ImageMediaItem>(QUuid::createUuid(), item->fileType(), c.orientation,
                                                      item->imageSize());
        again->setFolder(item->folder());
        again->setFileName(item->fileName());
        const QImage whole = load(*again, MediaCacheRequest::FinalRendering, c.cell);
        ASSERT_FALSE(whole.isNull());
        EXPECT_GE(psnr(thumbnail, whole), 35.0);
    }
}

} // namespace
