/*
 * Checks how TiffImageIO2 turns TIFF data into image buffers and which result codes it gives when
 * it cannot. Small files with exact tags come from TiffBuilder, larger or compressed ones from
 * libtiff through writeWithLibtiff, and two tests use outside programs where those are installed.
 * The files lie in a temporary folder that the fixture owns. Sizes, alpha, orientation and single
 * samples are then compared with values worked out from the known pixels, so a change to the ramp
 * pattern changes expected numbers in several tests.
 */
#include "TiffImageIO2.h"

#include "ColorManager.h"
#include "EmbeddedProfile.h"
#include "ExternalTools.h"
#include "ImageOrientation.h"
#include "ProgressAbortDelegate.h"
#include "TiffHandle.h"
#include "TiffTestFiles.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <tiffio.h>

using namespace TiffTestFiles;

namespace
{
// Lets the first m_calls polls pass and answers true to each later one, so a test picks the poll
// at which the work stops. With 0 the very first poll already asks for the abort.
class AbortAfter : public ProgressAbortDelegate
{
public:
    explicit AbortAfter(int calls) : m_calls(calls) {}
    bool AbortRequested() override { return ++m_seen > m_calls; }

private:
    int m_calls;
    int m_seen = 0;
};

// 8-bit RGB rows of width pixels, red = x * 6, green = y * 10, blue = 7.
QByteArray rgbRamp(int width, int height, int samples = 3, int extra = 255)
{
    QByteArray data;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A char keeps only the low eight bits, so red wraps from x = 43 (258 becomes 2) and
            // green from y = 26 (260 becomes 4). Tests that expect a fixed sample value stay below
            // these limits.
            data.append(char(x * 6));
            data.append(char(y * 10));
            data.append(char(7));
            // Samples past the third all take the value of extra. With the default of 3 samples
            // the loop body does not run.
            for (int s = 3; s < samples; ++s)
                data.append(char(extra));
        }
    return data;
}

// Stores each value with its low byte first, whatever the byte order of the machine: 300 is 0x012C
// and becomes the bytes 2C 01.
QByteArray sixteenBit(const std::vector<uint16_t>& samples)
{
    QByteArray data;
    for (uint16_t v : samples) {
        data.append(char(v & 0xff));
        data.append(char(v >> 8));
    }
    return data;
}

// Writes with libtiff alone; setup sets the layout tags, rows are 8-bit RGB ramps.
template <typename Setup>
bool writeWithLibtiff(const QString& path, int width, int height, Setup setup, bool tiled = false)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    // Eight rows to a strip cut an image of 20 rows into strips of 8, 8 and 4, so a short last
    // strip is covered as well. A tiled file gets its tile size further down instead.
    if (!tiled)
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(8));
    // Runs after the defaults, so a test can replace any of them, and before the first pixels,
    // since libtiff refuses to change layout tags once writing has begun.
    setup(tif);
    const QByteArray data = rgbRamp(width, height);
    bool ok = true;
    if (tiled) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, uint32_t(16));
        TIFFSetField(tif, TIFFTAG_TILELENGTH, uint32_t(16));
        std::vector<unsigned char> tile(16 * 16 * 3);
        for (int ty = 0; ty < height; ty += 16)
            for (int tx = 0; tx < width; tx += 16) {
                // Tiles are stored whole even where they reach past the image, so the buffer is
                // cleared to keep pixels of the previous tile out of the padding. At 40 x 20 the
                // tiles starting at x = 32 hold 8 real columns and those starting at y = 16 hold 4
                // real rows.
                std::fill(tile.begin(), tile.end(), 0);
                for (int y = ty; y < std::min(height, ty + 16); ++y)
                    for (int x = tx; x < std::min(width, tx + 16); ++x)
                        for (int c = 0; c < 3; ++c)
                            tile[size_t(((y - ty) * 16 + (x - tx)) * 3 + c)] =
                                uchar(data[(y * width + x) * 3 + c]);
                // After one failed write the short circuit skips the remaining ones, and the
                // caller gets false.
                ok = ok && TIFFWriteTile(tif, tile.data(), uint32_t(tx), uint32_t(ty), 0, 0) >= 0;
            }
    } else {
        QByteArray row;
        for (int y = 0; y < height; ++y) {
            // Each row is copied out because TIFFWriteScanline takes a pointer to writable memory,
            // while data is const.
            row = data.mid(y * width * 3, width * 3);
            ok = ok && TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) >= 0;
        }
    }
    // Closing flushes what is still buffered and writes the tag directory, so the file cannot be
    // read back before this call.
    TIFFClose(tif);
    return ok;
}

class TiffReaderTest : public ::testing::Test
{
protected:
    QString file(const QString& name) const { return m_dir.filePath(name); }

    // Stores the bytes as a file and reads that through the public path of the class. The file
    // name is fixed, so each call replaces the file of the call before; a test that needs two
    // files at once has to name them itself through file().
    ReadImageResult readBytes(const QByteArray& tiff, BFImageBufferPtr& image,
                              const ReadImageOptions& options = ReadImageOptions())
    {
        const QString path = file("case.tif");
        if (!writeFile(path, tiff))
            return ReadImageResult();
        return TiffImageIO2(path).read(image, options);
    }

    // GoogleTest builds a new fixture for each test, so no test sees the files of another. The
    // folder and its contents go when the fixture is destroyed.
    QTemporaryDir m_dir;
};

// With no maximum sample value in the file, full 16-bit range is expected: two bytes per sample, a
// maximum of 65535 and no alpha added. The six samples are two pixels, so 65535 is the red and
// 1234 the blue of the second.
TEST_F(TiffReaderTest, SixteenBitRgbWithoutMaxSampleValueReadsLineByLine)
{
    const QByteArray pixels = sixteenBit({100, 200, 300, 65535, 0, 1234});
    BFImageBufferPtr image;
    ASSERT_TRUE(readBytes(TiffBuilder::simple(2, 1, 3, 16, 2, pixels).build(), image).Succeeded());
    EXPECT_EQ(image->bytesPerSample, 2);
    EXPECT_EQ(image->maxValue, 65535);
    EXPECT_FALSE(image->organization.hasAlpha);
    EXPECT_EQ(sampleAt(*image, 1, 0, 0), 65535);
    EXPECT_EQ(sampleAt(*image, 1, 0, 2), 1234);
}

// The samples are stored in 16 bits but the file gives their maximum as 255, and the image is
// expected as 8-bit RGBA. Values keep their size: 30 stays 30, where taking the high byte of the
// 16 bits would give 0.
TEST_F(TiffReaderTest, SixteenBitWithMaxSampleValue255GoesThroughRgba)
{
    const QByteArray pixels = sixteenBit({10, 20, 30, 255, 128, 0});
    BFImageBufferPtr image;
    ASSERT_TRUE(
        readBytes(TiffBuilder::simple(2, 1, 3, 16, 2, pixels).shorts(281, {255}).build(), image).Succeeded());
    EXPECT_EQ(image->bytesPerSample, 1);
    EXPECT_EQ(image->maxValue, 255);
    EXPECT_TRUE(image->organization.hasAlpha);
    EXPECT_EQ(image->organization.colorChannels, 3);
    EXPECT_EQ(sampleAt(*image, 0, 0, 2), 30);
    EXPECT_EQ(sampleAt(*image, 1, 0, 0), 255);
    // The file has no fourth sample, so the alpha that comes with the RGBA layout has to be
    // opaque.
    EXPECT_EQ(sampleAt(*image, 1, 0, 3), 255);
}

TEST_F(TiffReaderTest, ExtraSampleKindDecidesAlpha)
{
    struct Case {
        uint16_t kind;
        bool alpha;
        double red;  // of a pixel with red 100 and alpha 128
    };
    // Unspecified is dropped; straight alpha is kept; associated alpha is divided out.
    const Case cases[] = {{0, false, 100}, {2, true, 100}, {1, true, 199}};
    for (const Case& c : cases) {
        // Names the case in a failure message, since the checks below are the same lines for every
        // case.
        SCOPED_TRACE(c.kind);
        QByteArray pixels;
        pixels.append(char(100)).append(char(50)).append(char(0)).append(char(128));
        BFImageBufferPtr image;
        ASSERT_TRUE(readBytes(TiffBuilder::simple(1, 1, 4, 8, 2, pixels).shorts(338, {c.kind}).build(), image)
                        .Succeeded());
        EXPECT_EQ(image->organization.hasAlpha, c.alpha);
        EXPECT_EQ(image->organization.colorChannels, 3);
        // Dividing out associated alpha gives 100 * 255 / 128 = 199.2, so 199 is expected. In the
        // other two cases the stored 100 comes back unchanged.
        EXPECT_EQ(sampleAt(*image, 0, 0, 0), c.red);
        // Without alpha the image has only channels 0 to 2, so channel 3 may be read only in this
        // branch.
        if (c.alpha) {
            EXPECT_EQ(sampleAt(*image, 0, 0, 3), 128);
        }
    }
}

// A layout that is understood but not handled has to give Unsupported, and a header that lacks a
// needed tag has to give Unavailable. Callers can tell the two apart only by these codes.
TEST_F(TiffReaderTest, UnsupportedLayoutsGiveTheirCodes)
{
    struct Case {
        const char* name;
        QByteArray tiff;
        ReadImageFailReason::Reason reason;
        ReadImageFailInfo::Info info;
    };
    // Four bytes are enough for four 8-bit pixels, one CMYK pixel or one 32-bit sample. They also
    // stand behind the 30000 x 30000 case, whose 900 million pixels have to be refused from the
    // header's size and not for want of data.
    const QByteArray four(4, char(1));
    const Case cases[] = {
        {"palette", TiffBuilder::simple(4, 1, 1, 8, 3, four).shorts(320, std::vector<uint16_t>(768, 4000)).build(),
         ReadImageFailReason::Unsupported,
         ReadImageFailInfo::UnsupportedColorLayout},
        {"cmyk", TiffBuilder::simple(1, 1, 4, 8, 5, four).build(), ReadImageFailReason::Unsupported,
         ReadImageFailInfo::UnsupportedColorLayout},
        {"32-bit integer", TiffBuilder::simple(1, 1, 1, 32, 1, four).build(), ReadImageFailReason::Unsupported,
         ReadImageFailInfo::UnsupportedBitDepth},
        {"planar", TiffBuilder::simple(1, 1, 3, 8, 2, QByteArray(3, 'a')).shorts(284, {2}).build(),
         ReadImageFailReason::Unsupported, ReadImageFailInfo::NoInfo},
        {"no samples per pixel", TiffBuilder::simple(4, 1, 1, 8, 1, four).remove(277).build(),
         ReadImageFailReason::Unavailable, ReadImageFailInfo::HeaderUnreadable},
        {"no photometric", TiffBuilder::simple(4, 1, 1, 8, 1, four).remove(262).build(),
         ReadImageFailReason::Unavailable, ReadImageFailInfo::HeaderUnreadable},
        {"too many pixels", TiffBuilder::simple(30000, 30000, 1, 8, 1, four).build(), ReadImageFailReason::Unsupported,
         ReadImageFailInfo::TooManyPixels},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BFImageBufferPtr image;
        const ReadImageResult result = readBytes(c.tiff, image);
        EXPECT_EQ(result.code, GenericResultCode::Failed);
        EXPECT_EQ(result.failReason, c.reason);
        EXPECT_EQ(result.failInfo, c.info);
        // A refused file must leave the caller's pointer null, not hand out a half-made buffer.
        EXPECT_FALSE(image);
    }
}

TEST_F(TiffReaderTest, TiledAndYCbCrComeBackAsRgbaAtTheirOrientation)
{
    const QString strips = file("strips.tif");
    const QString tiles = file("tiles.tif");
    // Bottom-right orientation is a half turn: the size stays 40 x 20 and the stored pixel (39,
    // 19) becomes (0, 0).
    auto bottomRight = [](TIFF* tif) { TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_BOTRIGHT)); };
    ASSERT_TRUE(writeWithLibtiff(strips, 40, 20, bottomRight));
    ASSERT_TRUE(writeWithLibtiff(tiles, 40, 20, bottomRight, true));

    BFImageBufferPtr fromStrips;
    BFImageBufferPtr fromTiles;
    ASSERT_TRUE(TiffImageIO2(strips).read(fromStrips, ReadImageOptions()).Succeeded());
    const ReadImageResult tiledResult = TiffImageIO2(tiles).read(fromTiles, ReadImageOptions());
    ASSERT_TRUE(tiledResult.Succeeded()) << tiledResult.failReason << " " << tiledResult.failInfo;
    EXPECT_EQ(fromTiles->bytesPerSample, 1);
    EXPECT_TRUE(fromTiles->organization.hasAlpha);
    // Turned once, not twice: the first pixel is the last one stored.
    EXPECT_EQ(sampleAt(*fromTiles, 0, 0, 0), 39 * 6);
    // Green of the last stored row, 19 * 10. Together with the red above it shows that both axes
    // were turned.
    EXPECT_EQ(sampleAt(*fromTiles, 0, 0, 1), 190);
    // The strip file serves as the reference for the tiled one. Only the three colours are
    // compared, because alpha is checked for the tiled image alone.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(sampleAt(*fromStrips, x, y, c), sampleAt(*fromTiles, x, y, c)) << x << "," << y;

    const QString jpeg = file("ycbcr.tif");
    ASSERT_TRUE(writeWithLibtiff(jpeg, 32, 16, [](TIFF* tif) {
        TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_JPEG));
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_YCBCR));
        // Makes libtiff's JPEG codec accept RGB rows and convert them to YCbCr itself. The tag
        // belongs to that codec, so it can be set only after the compression.
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        // Replaces the 8 rows set earlier. YCbCr is subsampled by two in both directions by
        // default, so JPEG blocks cover 16 rows, and strips of 8 would not fit them.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(16));
    }));
    BFImageBufferPtr lossy;
    const ReadImageResult result = TiffImageIO2(jpeg).read(lossy, ReadImageOptions());
    // No pixel values are compared here, since JPEG alters them. What counts is that the result
    // and the image's userFlag both mark the data as lossy.
    ASSERT_EQ(result.code, GenericResultCode::SucceededWithInfo);
    EXPECT_EQ(result.successInfo, ReadImageSuccessInfo::FromLossyData);
    EXPECT_TRUE(lossy->userFlag);
    EXPECT_TRUE(lossy->organization.hasAlpha);
    EXPECT_EQ(lossy->Width(), 32);
}

// A 40 x 30 image carrying a 160 x 120 thumbnail resource: a request of at
// most 512 on a side takes the thumbnail whatever its size (decoded at twice
// its size), a larger one only when the thumbnail covers it.
TEST_F(TiffReaderTest, ThumbnailResourceAnswersSmallRequests)
{
    // The thumbnail is larger than the image that carries it, so the size of the result alone
    // shows which of the two was decoded.
    QImage jpegImage(160, 120, QImage::Format_RGB888);
    jpegImage.fill(QColor(90, 140, 200));
    QByteArray jpeg;
    QBuffer jpegBuffer(&jpeg);
    ASSERT_TRUE(jpegBuffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(jpegImage.save(&jpegBuffer, "JPG", 90));
    QByteArray resources;
    ASSERT_TRUE(ImageIO2::encode8BIM(jpeg, 160, 120, resources));
    const QByteArray tiff = TiffBuilder::simple(40, 30, 3, 8, 2, rgbRamp(40, 30)).bytes(34377, 1, resources).build();

    struct Case {
        bool allowThumbnail;
        // A value of -1 on both sides means that no size was requested, which rules the thumbnail
        // out even when it is allowed. The 300 x 1024 case shows that one long side alone does not
        // rule it out.
        int w, h;
        bool fromThumbnail;
        QSize size;
    };
    const Case cases[] = {
        {true, 256, 256, true, QSize(320, 240)},
        {true, 300, 1024, true, QSize(320, 240)},
        {true, 1024, 1024, false, QSize(40, 30)},
        {true, -1, -1, false, QSize(40, 30)},
        {false, 256, 256, false, QSize(40, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2, thumbnails %3").arg(c.w).arg(c.h).arg(c.allowThumbnail).toStdString());
        ReadImageOptions options;
        options.allowThumbnail = c.allowThumbnail;
        options.requestedWidth = c.w;
        options.requestedHeight = c.h;
        BFImageBufferPtr image;
        const ReadImageResult result = readBytes(tiff, image, options);
        EXPECT_EQ(result, ReadImageResult(GenericResultCode::SucceededWithInfo,
                                          c.fromThumbnail ? ReadImageSuccessInfo::FromThumbnail
                                                          : ReadImageSuccessInfo::FullDecode));
        ASSERT_TRUE(image);
        EXPECT_EQ(QSize(image->Width(), image->Height()), c.size);
        EXPECT_EQ(image->userFlag, c.fromThumbnail);
    }
}

// The stored 30 x 10 image has orientation 6, a quarter turn, so read() gives it back as 10 x 30
// and marks it as upright with code 1.
TEST_F(TiffReaderTest, OrientationTagIsAppliedUnlessOverridden)
{
    const QString path = file("rotated.tif");
    ASSERT_TRUE(writeWithLibtiff(path, 30, 10, [](TIFF* tif) {
        TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_RIGHTTOP));
    }));
    BFImageBufferPtr upright;
    ASSERT_TRUE(TiffImageIO2(path).read(upright, ReadImageOptions()).Succeeded());
    EXPECT_EQ(upright->Width(), 10);
    EXPECT_EQ(upright->Height(), 30);
    EXPECT_EQ(imageOrientationCode(upright->organization), 1);

    BFImageBufferPtr asStored;
    // readTiffFile leaves the pixels as stored and only reports the orientation; turning them is
    // the work of read().
    ASSERT_TRUE(TiffImageIO2::readTiffFile(path, asStored, ReadImageOptions()).Succeeded());
    EXPECT_EQ(imageOrientationCode(asStored->organization), 6);
    ReadImageOptions override;
    // An orientation given in the options wins over the tag in the file. Code 1 means upright, so
    // nothing is turned and the width stays 30.
    override.orientation = 1;
    ASSERT_TRUE(TiffImageIO2(path).read(asStored, override).Succeeded());
    EXPECT_EQ(asStored->Width(), 30);
}

TEST_F(TiffReaderTest, AbortAfterFirstLineStopsWithThatLineFilled)
{
    const QString path = file("abort.tif");
    ASSERT_TRUE(writeWithLibtiff(path, 12, 9, [](TIFF*) {}));
    ReadImageOptions options;
    options.progress = std::make_shared<AbortAfter>(0);
    TiffHandle handle;
    ASSERT_TRUE(handle.openFile(path, "rm"));
    BFImageBufferPtr image;
    const ReadImageResult result = TiffImageIO2::decodeTiff(handle, image, options);
    EXPECT_EQ(result.code, GenericResultCode::Aborted);
    EXPECT_EQ(result.successInfo, ReadImageSuccessInfo::FullDecode);
    ASSERT_TRUE(image);
    // The last pixel of the first line has red 11 * 6 = 66, which shows that the line was filled
    // to its end.
    EXPECT_EQ(sampleAt(*image, 11, 0, 0), 66);

    BFImageBufferPtr viaRead;
    options.progress = std::make_shared<AbortAfter>(0);
    EXPECT_EQ(TiffImageIO2(path).read(viaRead, options).code, GenericResultCode::Aborted);
    // decodeTiff hands out the partly filled image after an abort, but read() must not pass it on
    // to its caller.
    EXPECT_FALSE(viaRead);
}

TEST_F(TiffReaderTest, MissingFileAndSizeQuery)
{
    BFImageBufferPtr image;
    const ReadImageResult missing = TiffImageIO2(file("missing.tif")).read(image, ReadImageOptions());
    EXPECT_EQ(missing.code, GenericResultCode::Failed);
    EXPECT_EQ(missing.failReason, ReadImageFailReason::Unavailable);
    EXPECT_EQ(missing.failInfo, ReadImageFailInfo::FileNotFound);

    QSize size;
    // For the same missing file the size query gives less detail than read(): the reason is
    // Unavailable in both, but only read() names FileNotFound.
    const ReadImageResult noSize = TiffImageIO2(file("missing.tif")).readImageSize(size, true);
    EXPECT_EQ(noSize.failReason, ReadImageFailReason::Unavailable);
    EXPECT_EQ(noSize.failInfo, ReadImageFailInfo::NoInfo);

    const QString path = file("size.tif");
    ASSERT_TRUE(writeWithLibtiff(path, 33, 11, [](TIFF*) {}));
    ASSERT_EQ(TiffImageIO2(path).readImageSize(size, true).code, GenericResultCode::Succeeded);
    EXPECT_EQ(size, QSize(33, 11));

    // A file without a mask makes readMask fail, and hasMask lets callers find that out
    // beforehand.
    EXPECT_EQ(TiffImageIO2(path).readMask(image, ReadImageOptions()).code, GenericResultCode::Failed);
    EXPECT_FALSE(TiffImageIO2(path).hasMask());
}

// The same deflated file is decoded once from its path and once from its bytes, and both have to
// give equal images. Its 19 rows make strips of 8, 8 and 3.
TEST_F(TiffReaderTest, ReadsFromMemoryAsFromAFile)
{
    const QString path = file("memory.tif");
    ASSERT_TRUE(writeWithLibtiff(path, 21, 19, [](TIFF* tif) {
        TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_ADOBE_DEFLATE));
    }));
    BFImageBufferPtr fromFile;
    BFImageBufferPtr fromMemory;
    ASSERT_TRUE(TiffImageIO2::readTiffFile(path, fromFile, ReadImageOptions()).Succeeded());
    const ReadImageResult result = TiffImageIO2::readTiffFromMemory(readFile(path), fromMemory, ReadImageOptions());
    ASSERT_EQ(result.successInfo, ReadImageSuccessInfo::FullDecode);
    EXPECT_EQ(compareImages(*fromFile, *fromMemory), QString());

    // Bytes that do not start with a TIFF header must give a failure and no image.
    BFImageBufferPtr junk;
    const ReadImageResult bad = TiffImageIO2::readTiffFromMemory(QByteArray("not a tiff at all"), junk, ReadImageOptions());
    EXPECT_EQ(bad.failReason, ReadImageFailReason::Unavailable);
    EXPECT_FALSE(junk);
}

TEST_F(TiffReaderTest, FactoryReadsTiffPaths)
{
    // The upper-case extension makes sure that the choice of reader by file name ignores case.
    // Green at row 4 is 4 * 10 = 40.
    const QString path = file("factory.TIFF");
    ASSERT_TRUE(writeWithLibtiff(path, 9, 5, [](TIFF*) {}));
    BFImageBufferPtr image;
    ASSERT_TRUE(ImageIO2::readImageFile(path, image).Succeeded());
    EXPECT_EQ(image->Width(), 9);
    EXPECT_EQ(sampleAt(*image, 8, 4, 1), 40);
}

// Looks at the program's output and not just at its exit code, because Windows has an unrelated
// program that is also called convert. A program that cannot be started, or that takes longer than
// ten seconds, counts as not present.
bool imageMagickPresent()
{
    QProcess process;
    process.start(QStringLiteral("convert"), {QStringLiteral("-version")});
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return false;
    return process.readAllStandardOutput().contains("ImageMagick");
}

TEST_F(TiffReaderTest, ReadsTiffsWrittenByImageMagick)
{
    if (!imageMagickPresent())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    struct Case {
        QStringList arguments;
        int bytesPerSample;
        bool alpha;
    };
    const Case cases[] = {
        {{"-size", "40x30", "gradient:red-blue", "-depth", "8", "-compress", "LZW"}, 1, false},
        {{"-size", "40x30", "gradient:red-blue", "-depth", "16", "-compress", "Zip"}, 2, false},
        {{"-size", "40x30", "gradient:red-blue", "-alpha", "set", "-depth", "8", "-compress", "None"}, 1, true},
        {{"-size", "40x30", "gradient:white-black", "-colorspace", "Gray", "-depth", "16"}, 2, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        // Every case gets a file of its own, so a failed conversion cannot pass by reading the
        // output of the case before.
        const QString path = file(QStringLiteral("magick-%1.tif").arg(index++));
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcess process;
        // The arguments are copied because appending would change the const case. The TIFF: prefix
        // sets the output format independently of the file name.
        process.start(QStringLiteral("convert"), QStringList(c.arguments) << ("TIFF:" + path));
        ASSERT_TRUE(process.waitForFinished(30000));
        ASSERT_EQ(process.exitCode(), 0);
        BFImageBufferPtr image;
        ASSERT_TRUE(TiffImageIO2(path).read(image, ReadImageOptions()).Succeeded());
        EXPECT_EQ(image->Width(), 40);
        EXPECT_EQ(image->Height(), 30);
        EXPECT_EQ(image->bytesPerSample, c.bytesPerSample);
        EXPECT_EQ(image->organization.hasAlpha, c.alpha);
    }
}
// TIFFs by ImageMagick whose ICC profile exiftool set: a whole profile is
// attached; one cut short, or an RGB profile in a grey file, leaves the
// pixels labelled sRGB and the result says that the profile was not used.
TEST_F(TiffReaderTest, ProfileThatCannotBeUsedIsReported)
{
    if (!ExternalTools::present(QStringLiteral("convert")) || !ExternalTools::present(QStringLiteral("exiftool")))
        GTEST_SKIP() << "convert and exiftool are needed";
    PixelOrganization adobe(ColorModelRGB, 3, false);
    adobe.SetColorSpace(ColorManager::kAdobeRGB);
    const QByteArray whole = EmbeddedProfile::forWriting(adobe);
    // With more than 300 bytes, the half used in the "cut" case is still longer than the 128-byte
    // header of an ICC profile, so it is the missing rest that makes it unusable.
    ASSERT_GT(whole.size(), 300);
    struct Case {
        const char* name;
        const char* colour;
        QByteArray profile;
        int colorSpace;
        ReadImageSuccessInfo::Info info;
    };
    const Case cases[] = {
        {"whole", "rgb", whole, PixelOrganization::kColorSpaceEmbeddedProfile, ReadImageSuccessInfo::FullDecode},
        {"cut", "rgb", whole.left(whole.size() / 2), ColorManager::kSRGB,
         ReadImageSuccessInfo::FullDecodeWithoutProfile},
        {"grey", "gray", whole, ColorManager::kSRGB, ReadImageSuccessInfo::FullDecodeWithoutProfile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString profilePath = file(QStringLiteral("%1.icc").arg(c.name));
        ASSERT_TRUE(writeFile(profilePath, c.profile));
        const QString path = file(QStringLiteral("%1.tif").arg(c.name));
        // The pixels are neutral grey, which ImageMagick may store as a grey file of its own
        // accord. Naming the type fixes whether the profile meets an RGB or a grey layout.
        const QStringList type = QString::fromLatin1(c.colour) == "gray" ? QStringList{"-type", "Grayscale"}
                                                                          : QStringList{"-type", "TrueColor"};
        ASSERT_TRUE(ExternalTools::run("convert", QStringList{"-size", "8x6", "xc:rgb(128,128,128)", "-depth", "8"}
                                                      << type << ("TIFF:" + path)));
        ASSERT_TRUE(ExternalTools::exiftoolWrite(path, {"-ICC_Profile<=" + profilePath}));
        // Confirms that exiftool stored exactly these bytes, the shortened ones included, before
        // the reader is judged by them.
        ASSERT_EQ(iccProfileOf(path), c.profile);
        BFImageBufferPtr image;
        const ReadImageResult result = TiffImageIO2(path).read(image, ReadImageOptions());
        ASSERT_TRUE(result.Succeeded());
        EXPECT_EQ(result.code, GenericResultCode::SucceededWithInfo);
        EXPECT_EQ(result.successInfo, c.info);
        EXPECT_EQ(image->organization.colorSpace, c.colorSpace);
        // The sample stays 128 in all three cases: a profile, used or not, changes the label of
        // the pixels and not their values.
        EXPECT_EQ(sampleAt(*image, 3, 2, 0), 128);
    }
}

}  // namespace
