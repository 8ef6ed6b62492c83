// Pixel size and orientation of media files by kind, and when a sidecar is
// too old to give them.
#include <gtest/gtest.h>

#include "BFXmpPathInfo.h"
#include "MetaDataIO.h"
#include "MetadataTestFiles.h"
#include "PixelSizeAndOrientation.h"
#include "XMPLibInitContainer.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <QDateTime>
#include <QFile>
#include <QSize>
#include <QTemporaryDir>

using namespace MetadataTestFiles;

namespace {

class PixelSizeAndOrientationTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { static XMPLibInitContainer xmp; }

    void SetUp() override
    {
        jpeg_ = jpegOf(16, 8, 10, 20, 30);
        image_ = OpenExivFromMemory(reinterpret_cast<const unsigned char*>(jpeg_.constData()), jpeg_.size());
        ASSERT_TRUE(image_);
    }

    void setExif(const char* key, const char* values, Exiv2::TypeId type = Exiv2::unsignedLong)
    {
        Exiv2::Value::AutoPtr value = Exiv2::Value::create(type);
        value->read(values);
        image_->exifData().add(Exiv2::ExifKey(key), value.get());
    }

    QSize sizeFor(const char* path)
    {
        const PixelSizeAndOrientation read = ReadPixelSizeAndOrientation(*image_, QLatin1String(path), nullptr);
        return QSize(read.width, read.height);
    }

    QByteArray jpeg_;
    MetaDataIO::ImagePtr image_;
};

TEST_F(PixelSizeAndOrientationTest, DngFinalSizeWinsOverTheDefaultCrop)
{
    setExif("Exif.SubImage1.0xC791", "6000 4000");
    setExif("Exif.SubImage1.DefaultCropSize", "100 100");
    EXPECT_EQ(sizeFor("/photos/a.dng"), QSize(6000, 4000));
    // Other kinds never read the DNG tags.
    EXPECT_EQ(sizeFor("/photos/a.jpg"), QSize(16, 8));
}

TEST_F(PixelSizeAndOrientationTest, DngDefaultCropIsScaled)
{
    setExif("Exif.SubImage1.DefaultCropSize", "4000 3000");
    EXPECT_EQ(sizeFor("/photos/a.dng"), QSize(4000, 3000));
    setExif("Exif.SubImage1.DefaultScale", "3/2 1/1", Exiv2::unsignedRational);
    EXPECT_EQ(sizeFor("/photos/a.dng"), QSize(6000, 3000));
}

TEST_F(PixelSizeAndOrientationTest, EmptyDngCropKeepsThePixelSize)
{
    setExif("Exif.SubImage1.DefaultCropSize", "0 3000");
    EXPECT_EQ(sizeFor("/photos/a.dng"), QSize(16, 8));
    // A scale that overflows any size is no size either.
    image_->exifData().clear();
    setExif("Exif.SubImage1.DefaultCropSize", "4000 3000");
    setExif("Exif.SubImage1.DefaultScale", "4000000000/1 1/1", Exiv2::unsignedRational);
    EXPECT_EQ(sizeFor("/photos/a.dng"), QSize(16, 8));
}

TEST_F(PixelSizeAndOrientationTest, OrientationByKind)
{
    setExif("Exif.Image.Orientation", "6", Exiv2::unsignedShort);
    EXPECT_EQ(ReadPixelSizeAndOrientation(*image_, "/photos/a.dng", nullptr).orientation, 6);
    EXPECT_EQ(ReadPixelSizeAndOrientation(*image_, "/photos/a.jpg", nullptr).orientation, 6);
    // A raw file's orientation is the raw decoder's: none for a file it cannot open.
    EXPECT_EQ(ReadPixelSizeAndOrientation(*image_, "/photos/missing.nef", nullptr).orientation, 0);
    image_->exifData().clear();
    setExif("Exif.Image.Orientation", "9", Exiv2::unsignedShort);
    EXPECT_EQ(ReadPixelSizeAndOrientation(*image_, "/photos/a.jpg", nullptr).orientation, 0);
}

TEST_F(PixelSizeAndOrientationTest, VideoSizeNeedsBothSides)
{
    image_->xmpData()["Xmp.video.Width"] = "1920";
    EXPECT_EQ(sizeFor("/clips/a.mp4"), QSize(16, 8));
    image_->xmpData()["Xmp.video.Height"] = "1080";
    EXPECT_EQ(sizeFor("/clips/a.mp4"), QSize(1920, 1080));
}

TEST(IsSidecarStale, SidecarsWrittenWithinAMinuteOfTheirImageAreStale)
{
    QTemporaryDir dir;
    const QString image = dir.filePath("a.jpg");
    const QString sidecar = dir.filePath("a.jpg.xmp");
    ASSERT_TRUE(writeFile(image, "image"));
    ASSERT_TRUE(writeFile(sidecar, "sidecar"));
    const QDateTime imageTime = QDateTime::fromSecsSinceEpoch(1600000000);
    auto setTime = [](const QString& path, const QDateTime& time) {
        QFile file(path);
        return file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime);
    };
    ASSERT_TRUE(setTime(image, imageTime));
    ASSERT_TRUE(setTime(sidecar, imageTime.addSecs(59)));
    EXPECT_TRUE(IsSidecarStale(sidecar, image));
    EXPECT_TRUE(IsSidecarStale(BFXmpPathInfo(FilePathString(image))));
    ASSERT_TRUE(setTime(sidecar, imageTime.addSecs(60)));
    EXPECT_FALSE(IsSidecarStale(sidecar, image));
    EXPECT_FALSE(IsSidecarStale(BFXmpPathInfo(FilePathString(image))));
    ASSERT_TRUE(setTime(sidecar, imageTime.addSecs(-3600)));
    EXPECT_TRUE(IsSidecarStale(sidecar, image));
    EXPECT_FALSE(IsSidecarStale(QString(), image));
    ASSERT_TRUE(QFile::remove(sidecar));
    EXPECT_FALSE(IsSidecarStale(BFXmpPathInfo(FilePathString(image))));
    EXPECT_TRUE(IsSidecarStale(dir.filePath("missing.xmp"), image));
}

} // namespace
