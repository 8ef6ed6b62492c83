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

#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

using namespace MetadataTestFiles;

namespace {

// Reads size and orientation through an image opened from a 16 x 8 JPEG in memory, whose Exif and
// XMP each test fills in before reading. The path handed over picks the rules by its extension, so
// one image can be read as a DNG, a JPEG or a video. An expected size of 16 x 8 therefore means
// that the tags were ignored or rejected and the pixel size stood. The TIFF test opens its own
// images instead, and the sidecar test works on file times alone.
class PixelSizeAndOrientationTest : public ::testing::Test
{
protected:
    // A function-local static: built once before the suite's first test and kept until the program
    // ends.
    static void SetUpTestSuite() { static XMPLibInitContainer xmp; }

    void SetUp() override
    {
        // The bytes stay in a member declared before image_, so they are destroyed after the image
        // opened over them.
        jpeg_ = jpegOf(16, 8, 10, 20, 30);
        image_ = OpenExivFromMemory(reinterpret_cast<const unsigned char*>(jpeg_.constData()), jpeg_.size());
        // A fatal failure here keeps the test body from running, so the tests use image_
        // unchecked.
        ASSERT_TRUE(image_);
    }

    // Appends a datum and does not replace one with the same key, so a test that sets a key again
    // clears the Exif first. The text is parsed by type, with spaces between components: "6000
    // 4000" becomes two numbers.
    void setExif(const char* key, const char* values, Exiv2::TypeId type = Exiv2::unsignedLong)
    {
        Exiv2::Value::AutoPtr value = Exiv2::Value::create(type);
        value->read(values);
        image_->exifData().add(Exiv2::ExifKey(key), value.get());
    }

    // Reads afresh on each call, so a test can add a tag and ask again.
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
    // A decoy: were the crop preferred, the size would be 100 x 100.
    setExif("Exif.SubImage1.DefaultCropSize", "100 100");
    EXPECT_EQ(sizeFor("/photos/a.dng"), QSize(6000, 4000));
    // Other kinds never read the DNG tags.
    EXPECT_EQ(sizeFor("/photos/a.jpg"), QSize(16, 8));
}

TEST_F(PixelSizeAndOrientationTest, DngDefaultCropIsScaled)
{
    setExif("Exif.SubImage1.DefaultCropSize", "4000 3000");
    // Without a scale the crop counts as it is.
    EXPECT_EQ(sizeFor("/photos/a.dng"), QSize(4000, 3000));
    // Each side has its own factor: 4000 * 3/2 = 6000 across, 3000 * 1/1 = 3000 down.
    setExif("Exif.SubImage1.DefaultScale", "3/2 1/1", Exiv2::unsignedRational);
    EXPECT_EQ(sizeFor("/photos/a.dng"), QSize(6000, 3000));
}

TEST_F(PixelSizeAndOrientationTest, EmptyDngCropKeepsThePixelSize)
{
    // One zero side voids the whole crop; the 3000 is not combined with the JPEG's width.
    setExif("Exif.SubImage1.DefaultCropSize", "0 3000");
    EXPECT_EQ(sizeFor("/photos/a.dng"), QSize(16, 8));
    // A scale that overflows any size is no size either.
    image_->exifData().clear();
    setExif("Exif.SubImage1.DefaultCropSize", "4000 3000");
    // 4000 * 4000000000 is 1.6e13, far beyond the 2147483647 an int side can hold.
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
    // Exif orientations run from 1 to 8, so 9 reads as 0, the same as none.
    setExif("Exif.Image.Orientation", "9", Exiv2::unsignedShort);
    EXPECT_EQ(ReadPixelSizeAndOrientation(*image_, "/photos/a.jpg", nullptr).orientation, 0);
}

TEST_F(PixelSizeAndOrientationTest, VideoSizeNeedsBothSides)
{
    image_->xmpData()["Xmp.video.Width"] = "1920";
    // The width alone changes nothing: 1920 is not paired with the JPEG's height of 8.
    EXPECT_EQ(sizeFor("/clips/a.mp4"), QSize(16, 8));
    image_->xmpData()["Xmp.video.Height"] = "1080";
    EXPECT_EQ(sizeFor("/clips/a.mp4"), QSize(1920, 1080));
}

// A TIFF's size is its primary image's, found as Exiv2 finds it: the first
// directory of subfile type 0 that holds no JPEG, else the last of type 0,
// else the main one.
TEST_F(PixelSizeAndOrientationTest, TiffSizeIsThePrimaryImages)
{
    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> exif;
        // Expected both of our reader and of Exiv2 itself, so the table cannot drift from the
        // library's own choice.
        QSize size;
    } cases[] = {
        {"main image only", {{"Exif.Image.ImageWidth", "600"}, {"Exif.Image.ImageLength", "400"}}, {600, 400}},
        {"a thumbnail first, the image in a sub-directory",
         {{"Exif.Image.NewSubfileType", "1"}, {"Exif.Image.ImageWidth", "256"}, {"Exif.Image.ImageLength", "171"},
          {"Exif.SubImage1.NewSubfileType", "0"}, {"Exif.SubImage1.ImageWidth", "6000"},
          {"Exif.SubImage1.ImageLength", "4000"}},
         {6000, 4000}},
        {"a JPEG primary gives way to the next",
         {{"Exif.SubImage1.NewSubfileType", "0"}, {"Exif.SubImage1.JPEGInterchangeFormat", "1000"},
          {"Exif.SubImage1.ImageWidth", "1600"}, {"Exif.SubImage1.ImageLength", "1200"},
          {"Exif.SubImage2.NewSubfileType", "0"}, {"Exif.SubImage2.ImageWidth", "6016"},
          {"Exif.SubImage2.ImageLength", "4016"}},
         {6016, 4016}},
        {"only JPEG primaries: the last",
         {{"Exif.Image.NewSubfileType", "0"}, {"Exif.Image.JPEGInterchangeFormat", "10"},
          {"Exif.Image.ImageWidth", "160"}, {"Exif.Image.ImageLength", "120"},
          {"Exif.SubImage9.NewSubfileType", "0"}, {"Exif.SubImage9.JPEGInterchangeFormat", "20"},
          {"Exif.SubImage9.ImageWidth", "320"}, {"Exif.SubImage9.ImageLength", "240"}},
         {320, 240}},
        {"no directory of type 0: the main one",
         {{"Exif.Image.NewSubfileType", "1"}, {"Exif.Image.ImageWidth", "256"}, {"Exif.Image.ImageLength", "171"},
          {"Exif.SubImage1.NewSubfileType", "2"}, {"Exif.SubImage1.ImageWidth", "6000"},
          {"Exif.SubImage1.ImageLength", "4000"}},
         {256, 171}},
        {"no sides", {{"Exif.Image.Make", "NIKON"}}, {0, 0}},
    };
    for (const auto& c : cases) {
        Exiv2::ExifData exif;
        for (const auto& entry : c.exif) {
            // Make is the one text tag in the table; the other values are parsed as numbers.
            const bool text = std::string(entry.first).find("Make") != std::string::npos;
            Exiv2::Value::AutoPtr value = Exiv2::Value::create(text ? Exiv2::asciiString : Exiv2::unsignedLong);
            value->read(entry.second);
            exif.add(Exiv2::ExifKey(entry.first), value.get());
        }
        // Two images: Exiv2 keeps the size it worked out once. The bytes
        // are a TIFF header and a directory of one width; the Exif is set after.
        static const unsigned char tiff[] = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x00, 0x01, 3, 0,
                                             1,   0,   0,  0, 1, 0, 0, 0, 0, 0, 0,    0};
        const MetaDataIO::ImagePtr ours = OpenExivFromMemory(tiff, sizeof tiff);
        const MetaDataIO::ImagePtr exivs = OpenExivFromMemory(tiff, sizeof tiff);
        // The exact type matters: Exiv2 picks the primary directory in TiffImage, so another image
        // class would make the comparison meaningless.
        ASSERT_TRUE(ours && exivs && typeid(*ours) == typeid(Exiv2::TiffImage));
        ours->setExifData(exif);
        exivs->setExifData(exif);
        const PixelSizeAndOrientation read = ReadPixelSizeAndOrientation(*ours, QStringLiteral("photo.tif"), nullptr);
        EXPECT_EQ(QSize(read.width, read.height), c.size) << c.name;
        // Exiv2 works its size out on this first call, after setExifData, and so from the case's
        // tags.
        EXPECT_EQ(QSize(exivs->pixelWidth(), exivs->pixelHeight()), c.size) << c.name;
    }
}

// A sidecar is stale when its time is earlier than the image's plus 60 seconds: 59 seconds after
// is stale, 60 is not, and an hour before is stale too.
TEST(IsSidecarStale, SidecarsWrittenWithinAMinuteOfTheirImageAreStale)
{
    QTemporaryDir dir;
    const QString image = dir.filePath("a.jpg");
    const QString sidecar = dir.filePath("a.jpg.xmp");
    ASSERT_TRUE(writeFile(image, "image"));
    ASSERT_TRUE(writeFile(sidecar, "sidecar"));
    // A fixed time, so the result does not hang on the clock or on how fast the two files were
    // written.
    const QDateTime imageTime = QDateTime::fromSecsSinceEpoch(1600000000);
    // Setting a file's time needs it open; ReadWrite opens it without cutting its contents.
    auto setTime = [](const QString& path, const QDateTime& time) {
        QFile file(path);
        return file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime);
    };
    ASSERT_TRUE(setTime(image, imageTime));
    ASSERT_TRUE(setTime(sidecar, imageTime.addSecs(59)));
    EXPECT_TRUE(IsSidecarStale(sidecar, image));
    // This overload gets only the image's path info and must reach the same verdict for the
    // sidecar beside it.
    EXPECT_TRUE(IsSidecarStale(BFXmpPathInfo(FilePathString(image))));
    ASSERT_TRUE(setTime(sidecar, imageTime.addSecs(60)));
    EXPECT_FALSE(IsSidecarStale(sidecar, image));
    EXPECT_FALSE(IsSidecarStale(BFXmpPathInfo(FilePathString(image))));
    ASSERT_TRUE(setTime(sidecar, imageTime.addSecs(-3600)));
    EXPECT_TRUE(IsSidecarStale(sidecar, image));
    // An empty sidecar path means there is none, and none is not stale.
    EXPECT_FALSE(IsSidecarStale(QString(), image));
    ASSERT_TRUE(QFile::remove(sidecar));
    // With the file gone, the two overloads part: path info that finds no sidecar gives false,
    // while a path naming a missing file gives true.
    EXPECT_FALSE(IsSidecarStale(BFXmpPathInfo(FilePathString(image))));
    EXPECT_TRUE(IsSidecarStale(dir.filePath("missing.xmp"), image));
}

} // namespace
