// Opening metadata from files and memory, completing one metadata set from
// another, and the choice of an embedded preview.
#include <gtest/gtest.h>

#include "CanUseBlockIO.h"
#include "ExternalTools.h"
#include "MetaDataIO.h"
#include "MetadataTestFiles.h"
#include "TemporaryHome.h"
#include "TiffImageIO2.h"
#include "XMPLibInitContainer.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <tiffio.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

using namespace MetadataTestFiles;

namespace {

class MetaDataIOTest : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
};

TEST_F(MetaDataIOTest, OpensOnlyReadableImages)
{
    EXPECT_FALSE(MetaDataIO::OpenExiv(path("missing.jpg")));
    EXPECT_FALSE(MetaDataIO::OpenExiv(QString()));
    ASSERT_TRUE(writeFile(path("empty.jpg"), QByteArray()));
    EXPECT_FALSE(MetaDataIO::OpenExiv(path("empty.jpg")));
    ASSERT_TRUE(writeFile(path("text.jpg"), QByteArray("not an image at all")));
    EXPECT_FALSE(MetaDataIO::OpenExiv(path("text.jpg")));

    const QByteArray jpeg = jpegOf(16, 8, 10, 20, 30);
    ASSERT_TRUE(writeFile(path("plain.jpg"), jpeg));
    MetaDataIO::ImagePtr image = MetaDataIO::OpenExiv(path("plain.jpg"));
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->exifData().empty());
    EXPECT_TRUE(image->xmpData().empty());
    EXPECT_EQ(image->pixelWidth(), 16);
}

// A FIFO named like a sidecar would block the reading thread in the parser;
// folders are no files either.
TEST_F(MetaDataIOTest, OpensOnlyRegularFiles)
{
    const QString fifo = path("pipe.xmp");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(MetaDataIO::OpenExiv(fifo));
    EXPECT_FALSE(MetaDataIO::OpenExiv(dir_.path()));
}

// HEIF files open as HEIF once the program's metadata set-up has switched on
// the ISO media reader (without it Exiv2 takes them for QuickTime videos).
TEST_F(MetaDataIOTest, OpensHeifWrittenByOtherPrograms)
{
    if (!ExternalTools::present(QStringLiteral("convert")) || !ExternalTools::present(QStringLiteral("exiftool")))
        GTEST_SKIP() << "convert and exiftool are needed";
    static XMPLibInitContainer xmp;
    const QString heic = path("a.heic");
    ASSERT_TRUE(ExternalTools::run(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("32x24"),
                                                               QStringLiteral("xc:red"), heic}));
    MetaDataIO::ImagePtr image = MetaDataIO::OpenExiv(heic);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->mimeType(), "image/heic");
    EXPECT_GT(image->pixelWidth(), 0);
}

TEST_F(MetaDataIOTest, OpensFromMemory)
{
    const QByteArray jpeg = jpegOf(16, 8, 10, 20, 30);
    const auto* data = reinterpret_cast<const unsigned char*>(jpeg.constData());
    EXPECT_FALSE(OpenExivFromMemory(data, 0));
    EXPECT_FALSE(OpenExivFromMemory(nullptr, 10));
    const QByteArray junk("0123456789abcdef");
    EXPECT_FALSE(OpenExivFromMemory(reinterpret_cast<const unsigned char*>(junk.constData()), junk.size()));
    // Truncated inside the header.
    EXPECT_FALSE(OpenExivFromMemory(data, 3));

    MetaDataIO::ImagePtr image = OpenExivFromMemory(data, jpeg.size());
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->exifData().empty());
    EXPECT_TRUE(image->iptcData().empty());
    EXPECT_TRUE(image->xmpData().empty());
}

// A memory fault inside Exiv2 (here: a JPEG comment that runs on into a page
// that cannot be read) fails that read only; the process goes on and reads
// the next image.
TEST_F(MetaDataIOTest, AFaultInsideExiv2FailsTheReadOnly)
{
    const long page = ::sysconf(_SC_PAGESIZE);
    void* pages = ::mmap(nullptr, size_t(2 * page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    auto* bytes = static_cast<unsigned char*>(pages);
    // SOI, then a comment whose length reaches the end of the second page.
    const unsigned char head[] = {0xFF, 0xD8, 0xFF, 0xFE, 0, 0};
    std::memcpy(bytes, head, sizeof head);
    const long comment = 2 * page - 4;
    bytes[4] = static_cast<unsigned char>(comment >> 8);
    bytes[5] = static_cast<unsigned char>(comment & 0xFF);
    ASSERT_EQ(::mprotect(bytes + page, size_t(page), PROT_NONE), 0);

    EXPECT_FALSE(OpenExivFromMemory(bytes, 2 * page));

    const QByteArray jpeg = jpegOf(16, 8, 10, 20, 30);
    EXPECT_TRUE(OpenExivFromMemory(reinterpret_cast<const unsigned char*>(jpeg.constData()), jpeg.size()));
    ::munmap(pages, size_t(2 * page));
}

TEST(CanUseBlockIOSetting, IsReadOnceUntilTheCacheIsReset)
{
    // Kept for the rest of the run: HOME stays pointing at it.
    static TemporaryHome home;
    ASSERT_TRUE(home.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
    QSettings().remove(QLatin1String(CanUseBlockIOKey));
    ResetCanUseBlockIOCache();
    EXPECT_TRUE(canUseBlockIO());

    QSettings().setValue(QLatin1String(CanUseBlockIOKey), false);
    EXPECT_TRUE(canUseBlockIO());
    ResetCanUseBlockIOCache();
    EXPECT_FALSE(canUseBlockIO());
    // Files open through the plain source then; their metadata are the same.
    QTemporaryDir dir;
    const QString file = dir.filePath("plain.jpg");
    ASSERT_TRUE(writeFile(file, jpegOf(16, 8, 10, 20, 30)));
    EXPECT_TRUE(MetaDataIO::OpenExiv(file));

    QSettings().remove(QLatin1String(CanUseBlockIOKey));
    ResetCanUseBlockIOCache();
    EXPECT_TRUE(canUseBlockIO());
}

// Merges from, holding keptKey and addedKey, into to, holding keptKey only:
// to keeps its own keptKey (whose text is then keptText) and gains addedKey.
template <typename Data>
void expectOnlyMissingKeyAdded(void (*merge)(const Data&, Data&),
                               const char* keptKey,
                               const std::string& keptText,
                               const char* addedKey)
{
    Data from, to;
    from[keptKey] = "source";
    from[addedKey] = "added";
    to[keptKey] = "target";
    merge(from, to);
    EXPECT_EQ(to[keptKey].toString(), keptText);
    EXPECT_EQ(to[addedKey].toString(), "added");
}

TEST(MetadataMerge, AddsOnlyMissingKeysAndFirstOccurrences)
{
    expectOnlyMissingKeyAdded<Exiv2::XmpData>(addMissingXmp, "Xmp.dc.title", "lang=\"x-default\" target",
                                              "Xmp.xmp.Label");
    expectOnlyMissingKeyAdded<Exiv2::ExifData>(addMissingExif, "Exif.Image.Make", "target", "Exif.Image.Model");

    Exiv2::IptcData fromIptc, toIptc;
    Exiv2::StringValue keyword("lion");
    fromIptc.add(Exiv2::IptcKey("Iptc.Application2.Keywords"), &keyword);
    keyword.read("tiger");
    fromIptc.add(Exiv2::IptcKey("Iptc.Application2.Keywords"), &keyword);
    addMissingIptc(fromIptc, toIptc);
    ASSERT_EQ(toIptc.count(), 1);
    EXPECT_EQ(toIptc.begin()->toString(), "lion");
}

// A 1200 x 800 red image with a green 150 x 100 Exif thumbnail and a blue
// 450 x 300 XMP preview; previews of one colour tell which was decoded.
class EmbeddedPreviewTest : public MetaDataIOTest
{
protected:
    struct Colour {
        const char* name;
        int channel;  // the bright one
    };

    QString makeFile(const QString& name, bool withPreview, int thumbWidth = 150, int thumbHeight = 100,
                     int orientation = 0, const QByteArray& previewBytes = QByteArray())
    {
        const QString file = path(name);
        writeFile(file, jpegOf(1200, 800, 250, 0, 0));
        std::unique_ptr<Exiv2::Image> image = openFile(file);
        const QByteArray thumb = jpegOf(thumbWidth, thumbHeight, 0, 250, 0);
        Exiv2::ExifThumb(image->exifData())
            .setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(thumb.constData()), thumb.size());
        if (orientation != 0)
            image->exifData()["Exif.Image.Orientation"] = uint16_t(orientation);
        if (withPreview) {
            const QByteArray preview = previewBytes.isEmpty() ? jpegOf(450, 300, 0, 0, 250) : previewBytes;
            Exiv2::XmpTextValue array;
            array.setXmpArrayType(Exiv2::XmpValue::xaAlt);
            Exiv2::XmpData& xmp = image->xmpData();
            xmp.add(Exiv2::XmpKey("Xmp.xmp.Thumbnails"), &array);
            xmp["Xmp.xmp.Thumbnails[1]/xmpGImg:format"] = "JPEG";
            xmp["Xmp.xmp.Thumbnails[1]/xmpGImg:width"] = "450";
            xmp["Xmp.xmp.Thumbnails[1]/xmpGImg:height"] = "300";
            xmp["Xmp.xmp.Thumbnails[1]/xmpGImg:image"] = preview.toBase64().toStdString();
        }
        image->writeMetadata();
        return file;
    }

    static ReadImageOptions request(int width, int height)
    {
        ReadImageOptions options;
        options.requestedWidth = width;
        options.requestedHeight = height;
        options.allowThumbnail = true;
        return options;
    }

    // Which colour the decoded preview has: 0 red (none), 1 green, 2 blue.
    static int brightChannel(const BFImageBuffer& image)
    {
        int best = 0;
        for (int c = 1; c < 3; ++c)
            if (channelMean(image, c) > channelMean(image, best))
                best = c;
        return best;
    }
};

TEST_F(EmbeddedPreviewTest, ChoosesSmallestPreviewThatIsBigEnough)
{
    const QString file = makeFile("previews.jpg", true);
    struct Case {
        int width, height;
        int channel;  // -1: no preview qualifies
    } cases[] = {
        {100, 60, 1},     // the thumbnail covers it
        {400, 300, 2},    // the thumbnail only by enlarging; the preview covers it
        {1600, 1200, 2},  // nothing covers it; the preview needs a scale of 4
        {2000, 2000, -1}, // nothing is big enough and there are two previews
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        BFImageBufferPtr image;
        const bool found = MetaDataIO().readEmbeddedPreview(file, image, request(c.width, c.height));
        EXPECT_EQ(found, c.channel >= 0);
        if (!found) {
            EXPECT_FALSE(image);
            continue;
        }
        ASSERT_TRUE(image);
        EXPECT_EQ(brightChannel(*image), c.channel);
        EXPECT_TRUE(image->userFlag);
    }
}

TEST_F(EmbeddedPreviewTest, PreviewsOfOtherProportionsAreSkipped)
{
    // A 4:3 thumbnail of a 3:2 image, and no other preview.
    const QString file = makeFile("shape.jpg", false, 160, 120);
    BFImageBufferPtr image;
    EXPECT_FALSE(MetaDataIO().readEmbeddedPreview(file, image, request(100, 60)));
}

TEST_F(EmbeddedPreviewTest, OnlyPreviewServesSmallRequests)
{
    const QString file = makeFile("only.jpg", false);
    BFImageBufferPtr image;
    // 4 x 100 is below 480, but it is the only preview, the request is small
    // and the scale (4.8) stays below 5.
    EXPECT_TRUE(MetaDataIO().readEmbeddedPreview(file, image, request(480, 480)));
    // A scale of exactly 5 is too much.
    EXPECT_FALSE(MetaDataIO().readEmbeddedPreview(file, image, request(500, 500)));
    // Not a small request.
    EXPECT_FALSE(MetaDataIO().readEmbeddedPreview(file, image, request(640, 400)));
}

TEST_F(EmbeddedPreviewTest, QuarterTurnsCompareUprightShapes)
{
    // Stored landscape, shown portrait.
    const QString file = makeFile("turned.jpg", false, 150, 100, 6);
    BFImageBufferPtr image;
    MetaDataIO reader;
    ASSERT_TRUE(reader.readEmbeddedPreview(file, image, request(100, 150)));
    EXPECT_EQ(image->Width(), 100);
    EXPECT_EQ(image->Height(), 150);

    reader.setKeepStoredOrientation(true);
    ASSERT_TRUE(reader.readEmbeddedPreview(file, image, request(100, 150)));
    EXPECT_EQ(image->Width(), 150);
    EXPECT_EQ(image->Height(), 100);
}

TEST_F(EmbeddedPreviewTest, DamagedPreviewGivesFalse)
{
    const QString file = makeFile("damaged.jpg", true, 150, 100, 0, QByteArray("\xff\xd8 broken", 9));
    BFImageBufferPtr image;
    EXPECT_FALSE(MetaDataIO().readEmbeddedPreview(file, image, request(400, 300)));
    EXPECT_FALSE(image);
}

// One directory of solid 8-bit RGB rows.
void writeSolidDirectory(TIFF* tif, uint32_t width, uint32_t height, const unsigned char rgb[3])
{
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_NONE));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    std::vector<unsigned char> row(size_t(width) * 3);
    for (uint32_t x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c)
            row[x * 3 + c] = rgb[c];
    for (uint32_t y = 0; y < height; ++y)
        TIFFWriteScanline(tif, row.data(), y, 0);
}

// A red 1200 x 800 TIFF whose reduced-resolution sub-image (300 x 200) is blue.
QString tiffWithSubImage(const QString& file)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(file).constData(), "w");
    if (!tif)
        return QString();
    toff_t subOffsets[1] = {0};
    TIFFSetField(tif, TIFFTAG_SUBIFD, uint16_t(1), subOffsets);
    const unsigned char red[3] = {250, 0, 0};
    writeSolidDirectory(tif, 1200, 800, red);
    TIFFWriteDirectory(tif);
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, uint32_t(FILETYPE_REDUCEDIMAGE));
    const unsigned char blue[3] = {0, 0, 250};
    writeSolidDirectory(tif, 300, 200, blue);
    TIFFWriteDirectory(tif);
    TIFFClose(tif);
    return file;
}

TEST_F(EmbeddedPreviewTest, TiffPreviewsOnlyWhenAllowed)
{
    const QString file = tiffWithSubImage(path("sub.tif"));
    ASSERT_FALSE(file.isEmpty());
    BFImageBufferPtr image;
    ReadImageOptions options = request(256, 170);
    EXPECT_FALSE(MetaDataIO().readEmbeddedPreview(file, image, options));
    options.allowTiffPreview = true;
    ASSERT_TRUE(MetaDataIO().readEmbeddedPreview(file, image, options));
    EXPECT_EQ(brightChannel(*image), 2);

    // The TIFF reader allows them itself; a plain request reads the main image.
    const ReadImageResult result = TiffImageIO2(file).readImage(image, request(256, 170));
    EXPECT_EQ(result, ReadImageResult(GenericResultCode::SucceededWithInfo, ReadImageSuccessInfo::FromThumbnail));
    ASSERT_TRUE(image);
    EXPECT_EQ(brightChannel(*image), 2);
    EXPECT_EQ(TiffImageIO2(file).readImage(image, ReadImageOptions()).successInfo, ReadImageSuccessInfo::FullDecode);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width(), 1200);
    EXPECT_EQ(brightChannel(*image), 0);
}

} // namespace
