/*
 * Checks how metadata gets from a source TIFF into an exported one, and that the pixels survive
 * whether or not this works. A source is made with libtiff and tagged through Exiv2, then an
 * export is written either in one call that takes the source's path or as plain pixels that get
 * the metadata copied in afterwards. The result is opened again with Exiv2 for its tags and with
 * the TIFF reader for its pixels. The XMP toolkit has to be set up before any of this runs, which
 * the fixture does once for the suite.
 */
#include "TiffImageIO2.h"
#include "TiffMetadataCarrier.h"

#include "ColorManager.h"
#include "ColorProfileWrapper.h"
#include "ExivFaultingMap.h"
#include "FilePathString.h"
#include "XMPLibInitContainer.h"
#include "TiffTestFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <lcms2.h>
#include <tiffio.h>

// Exiv2 0.27 hands images out as std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

using namespace TiffTestFiles;

namespace
{
// The bytes writers store: the colour manager's, the same on every build.
QByteArray profileOf(int colorSpace)
{
    // The returned array owns a deep copy of the bytes, so it stays valid after the colour
    // manager's buffer is released here.
    PixelOrganization standard;
    standard.SetColorSpace(colorSpace);
    const ColorManager::IccData bytes = ColorManager::instance().iccData(standard);
    return QByteArray(reinterpret_cast<const char*>(bytes->data()), int(bytes->size()));
}

// A 64 x 48 source carrying an artist, GPS in Exif and XMP, and a ProPhoto profile.
bool writeSource(const QString& path)
{
    // The work is done in two passes: libtiff writes the pixels and basic tags, then Exiv2 opens
    // the finished file and adds the metadata. Each failure that is noticed is returned as false,
    // so that the calling test stops at its own assertion.
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(64));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(48));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(48));
    // This orientation has the value 6. The exports are expected to say 1, so a value copied from
    // the source would show.
    TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_RIGHTTOP));
    // The source's profile differs on purpose from the sRGB one expected in the exports; with
    // equal profiles a wrongly copied one would go unnoticed.
    const QByteArray pro = profileOf(ColorManager::kProPhotoRGB);
    TIFFSetField(tif, TIFFTAG_ICCPROFILE, uint32_t(pro.size()), pro.constData());
    // One row of 64 pixels with three 8-bit samples each, written 48 times. All rows go into the
    // single strip declared above.
    std::vector<unsigned char> row(64 * 3, 60);
    for (int y = 0; y < 48; ++y)
        TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
    // Closing writes the TIFF directory, so Exiv2 must not open the file before this.
    TIFFClose(tif);
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        image->exifData()["Exif.Image.Artist"] = "Jane Roe";
        image->exifData()["Exif.GPSInfo.GPSLatitudeRef"] = "N";
        // GPS is stored both in Exif and in XMP because an export has to drop it from two separate
        // containers.
        image->exifData()["Exif.GPSInfo.GPSLatitude"] = Exiv2::URational(48, 1);
        image->xmpData()["Xmp.exif.GPSLatitude"] = "48,0.0N";
        image->xmpData()["Xmp.dc.creator"] = "Jane Roe";
        image->writeMetadata();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// What was found in a written file. The defaults mean absent, so a test that expects an empty text
// or a false flag needs another check to show that the file could be read at all.
struct Written {
    bool opened = false;
    bool hasGps = false;
    bool hasXmpGps = false;
    std::string artist;
    std::string software;
    std::string creatorTool;
    std::string crsApplied;
    std::string ownApplied;
    long orientation = 0;
};

// Reads the tags that the tests compare. An exception ends the reading quietly and returns what
// was collected so far; opened stays false if the file could not be opened or its metadata not
// read.
Written inspect(const QString& path)
{
    Written w;
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        w.opened = true;
        for (const Exiv2::Exifdatum& d : image->exifData())
            w.hasGps = w.hasGps || d.groupName() == "GPSInfo";
        // Searching backwards from position 0 can match only at the start of the key, which makes
        // this a prefix test covering all GPS properties in that namespace.
        for (const Exiv2::Xmpdatum& d : image->xmpData())
            w.hasXmpGps = w.hasXmpGps || d.key().rfind("Xmp.exif.GPS", 0) == 0;
        auto exif = image->exifData().findKey(Exiv2::ExifKey("Exif.Image.Artist"));
        if (exif != image->exifData().end())
            w.artist = exif->toString();
        auto software = image->exifData().findKey(Exiv2::ExifKey("Exif.Image.Software"));
        if (software != image->exifData().end())
            w.software = software->toString();
        // A file without the tag leaves 0 here, which differs from the 1 that the exports must
        // carry.
        auto orientation = image->exifData().findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (orientation != image->exifData().end())
            w.orientation = orientation->toLong();
        // A missing property and an empty one both give an empty text, so the callers cannot tell
        // them apart.
        auto xmpText = [&](const char* key) {
            auto it = image->xmpData().findKey(Exiv2::XmpKey(key));
            return it == image->xmpData().end() ? std::string() : it->toString();
        };
        w.creatorTool = xmpText("Xmp.xmp.CreatorTool");
        w.crsApplied = xmpText("Xmp.crs.AlreadyApplied");
        w.ownApplied = xmpText("Xmp.brackenfoldlumivane.AlreadyApplied");
    } catch (const std::exception&) {
    }
    return w;
}

class TiffMetadataTest : public ::testing::Test
{
protected:
    // The static local is built when the suite is first set up and lives until the process ends,
    // so the toolkit is neither set up again for each test nor shut down between them.
    static void SetUpTestSuite() { static XMPLibInitContainer xmp; }
    // Every test gets its own fixture object and with it a fresh directory, so the same file names
    // can be used in several tests. The directory is removed with the fixture.
    QTemporaryDir m_dir;
};

TEST_F(TiffMetadataTest, ExportKeepsMetadataDropsGpsAndStampsTheProgram)
{
    const QString source = m_dir.filePath("source.tif");
    ASSERT_TRUE(writeSource(source));
    // Without GPS in the source, its absence from the export would prove nothing.
    ASSERT_TRUE(inspect(source).hasGps);

    const BFImageBufferPtr image = patternImage(3, false, 2, 20, 30);
    const QString out = m_dir.filePath("export.tif");
    // No save options are set on this writer, so the test describes the default behaviour: GPS is
    // dropped and the program's stamp is written.
    TiffImageIO2 writer(QString{});
    ASSERT_TRUE(writer.writeImageWithFileMetadata(image, FilePathString(source), {}, out, nullptr).Succeeded());

    const Written w = inspect(out);
    ASSERT_TRUE(w.opened);
    EXPECT_EQ(w.artist, "Jane Roe");
    EXPECT_FALSE(w.hasGps);
    EXPECT_FALSE(w.hasXmpGps);
    EXPECT_EQ(w.orientation, 1);
    // The source's first directory replaces the writer's: the stamp carries
    // the program's name into it.
    EXPECT_EQ(w.software, "Lumivane Software Lumivane X7");
    EXPECT_EQ(w.creatorTool, "Lumivane Software Lumivane X7");
    EXPECT_EQ(w.crsApplied, "True");
    EXPECT_EQ(w.ownApplied, "True");
    // The pixels' profile, not the source's.
    EXPECT_EQ(TiffTestFiles::iccProfileOf(out), profileOf(ColorManager::kSRGB));
    // The metadata must not touch the pixels: the file is read back and compared with the image
    // that went in, and an empty text means no difference.
    BFImageBufferPtr back;
    ASSERT_TRUE(TiffImageIO2(out).read(back, ReadImageOptions()).Succeeded());
    EXPECT_EQ(compareImages(*image, *back), QString());
}

TEST_F(TiffMetadataTest, StrippingAndKeepingGpsFollowTheOptions)
{
    const QString source = m_dir.filePath("source.tif");
    ASSERT_TRUE(writeSource(source));
    TiffImageIO2 writer(QString{});
    // These options turn both defaults around: GPS stays, and the creator tool and applied marks
    // are no longer written. The orientation is still reset to 1, because it has to fit the
    // exported pixels and not the source's.
    ImageSaveOptions options;
    options.stripGps = false;
    options.metadataStripping = 1;
    writer.setSaveOptions(options);
    const QString out = m_dir.filePath("keep-gps.tif");
    ASSERT_TRUE(writer.writeImageWithFileMetadata(patternImage(3, false, 1, 8, 8), FilePathString(source), {}, out,
                                                  nullptr)
                    .Succeeded());
    const Written w = inspect(out);
    EXPECT_TRUE(w.hasGps);
    EXPECT_EQ(w.orientation, 1);
    EXPECT_EQ(w.creatorTool, "");
    EXPECT_EQ(w.crsApplied, "");
}

TEST_F(TiffMetadataTest, UnreadableSourceStillWritesTheImage)
{
    const QString out = m_dir.filePath("no-source.tif");
    TiffImageIO2 writer(QString{});
    // The source path names a file that was never created. Losing the metadata must not lose the
    // export, so the call still succeeds and the pixels are complete.
    const BFImageBufferPtr image = patternImage(3, false, 1, 8, 8);
    ASSERT_TRUE(writer.writeImageWithFileMetadata(image, FilePathString(m_dir.filePath("gone.tif")), {}, out, nullptr)
                    .Succeeded());
    BFImageBufferPtr back;
    ASSERT_TRUE(TiffImageIO2::readTiffFile(out, back, ReadImageOptions()).Succeeded());
    EXPECT_EQ(compareImages(*image, *back), QString());
}
// A memory fault inside Exiv2 while it reads the written file back fails
// that copy only: the file keeps its pixels and the next copy goes through.
TEST_F(TiffMetadataTest, AFaultInsideExiv2FailsOnlyThatCopy)
{
    const QString source = m_dir.filePath("source.tif");
    ASSERT_TRUE(writeSource(source));
    // The metadata is opened once and used for two copies. The shared pointer has to outlive both,
    // since copyIntoFile gets only the raw pointer.
    std::shared_ptr<Exiv2::Image> metadata = TiffMetadataCarrier::openForExport(source, ImageSaveOptions(), {});
    ASSERT_TRUE(metadata);
    const BFImageBufferPtr image = patternImage(3, true, 1, 17, 9);
    // The marker in the file name selects the file that faults. Both files hold the same image, so
    // the name is the only difference between the failing copy and the good one.
    const QString faulting = m_dir.filePath(QStringLiteral("%1.tif").arg(QLatin1String(kExivFaultMarker)));
    const QString plain = m_dir.filePath("plain.tif");
    for (const QString& out : { faulting, plain })
        ASSERT_TRUE(TiffImageIO2(QString{}).writeImage(image, out, nullptr).Succeeded());
    const QByteArray srgb = profileOf(ColorManager::kSRGB);
    EXPECT_FALSE(TiffMetadataCarrier::copyIntoFile(metadata.get(), faulting, srgb));
    BFImageBufferPtr back;
    ASSERT_TRUE(TiffImageIO2::readTiffFile(faulting, back, ReadImageOptions()).Succeeded());
    EXPECT_EQ(compareImages(*image, *back), QString());
    // The same metadata object is used again after the fault, which shows that the failed copy
    // left both it and Exiv2 usable.
    ASSERT_TRUE(TiffMetadataCarrier::copyIntoFile(metadata.get(), plain, srgb));
    EXPECT_EQ(inspect(plain).artist, "Jane Roe");
}

// A fault while Exiv2 reads the written file back leaves it whole and
// usable without the metadata; one while Exiv2 writes says the file is
// spoiled, so that the writer throws it away. Either way the next copy goes
// through.
TEST_F(TiffMetadataTest, AFaultInsideExiv2SaysWhetherTheFileIsSpoiled)
{
    const QString source = m_dir.filePath("source.tif");
    ASSERT_TRUE(writeSource(source));
    std::shared_ptr<Exiv2::Image> metadata = TiffMetadataCarrier::openForExport(source, ImageSaveOptions(), {});
    ASSERT_TRUE(metadata);
    const BFImageBufferPtr image = patternImage(3, true, 1, 17, 9);
    const QByteArray srgb = profileOf(ColorManager::kSRGB);
    const QString plain = m_dir.filePath("plain.tif");
    ASSERT_TRUE(TiffImageIO2(QString{}).writeImage(image, plain, nullptr).Succeeded());
    // The two passes provoke the fault differently: reading back faults through the marker in the
    // file name, writing through an object that exists during the copy. The file for the writing
    // pass therefore has a name without the marker.
    for (const bool whileWriting : { false, true }) {
        SCOPED_TRACE(whileWriting ? "while writing" : "while reading back");
        const QString out = m_dir.filePath(whileWriting ? QStringLiteral("written.tif")
                                                        : QStringLiteral("%1.tif").arg(QLatin1String(kExivFaultMarker)));
        ASSERT_TRUE(TiffImageIO2(QString{}).writeImage(image, out, nullptr).Succeeded());
        // Created only after the image is written, and destroyed at the end of each pass, so that
        // the fault cannot reach the copy after the loop. In the reading pass the pointer is null.
        std::unique_ptr<ExivWritesFault> faulting(whileWriting ? new ExivWritesFault : nullptr);
        bool spoiled = false;
        EXPECT_FALSE(TiffMetadataCarrier::copyIntoFile(metadata.get(), out, srgb, &spoiled));
        EXPECT_EQ(spoiled, whileWriting);
    }
    // Starts as true so that the check below proves that a successful copy resets the flag and
    // does not merely leave it alone.
    bool spoiled = true;
    ASSERT_TRUE(TiffMetadataCarrier::copyIntoFile(metadata.get(), plain, srgb, &spoiled));
    EXPECT_FALSE(spoiled);
    EXPECT_EQ(inspect(plain).artist, "Jane Roe");
}

TEST_F(TiffMetadataTest, CopiesIntoAWrittenFileInPlace)
{
    // The way large images get their metadata: written first, then updated.
    const QString source = m_dir.filePath("source.tif");
    ASSERT_TRUE(writeSource(source));
    const QString out = m_dir.filePath("direct.tif");
    const BFImageBufferPtr image = patternImage(3, true, 1, 17, 9);
    ASSERT_TRUE(TiffImageIO2(QString{}).writeImage(image, out, nullptr).Succeeded());

    std::shared_ptr<Exiv2::Image> metadata = TiffMetadataCarrier::openForExport(source, ImageSaveOptions(), {});
    ASSERT_TRUE(metadata);
    // The profile is handed over separately from the metadata: the file must end up with this one
    // although the metadata comes from a source with another profile.
    const QByteArray srgb = profileOf(ColorManager::kSRGB);
    ASSERT_TRUE(TiffMetadataCarrier::copyIntoFile(metadata.get(), out, srgb));
    EXPECT_EQ(inspect(out).artist, "Jane Roe");
    EXPECT_FALSE(inspect(out).hasGps);
    EXPECT_EQ(TiffTestFiles::iccProfileOf(out), srgb);
    BFImageBufferPtr back;
    ASSERT_TRUE(TiffImageIO2::readTiffFile(out, back, ReadImageOptions()).Succeeded());
    EXPECT_EQ(compareImages(*image, *back), QString());
}
}  // namespace

#pragma GCC diagnostic pop
