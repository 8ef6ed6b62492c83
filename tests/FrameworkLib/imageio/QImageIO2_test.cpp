/*
 * Drives QImageIO2 with files built by Qt, by hand from PNG chunks, or by external tools, and
 * checks the result codes, buffer layout and samples that come back. Reads mostly go through one
 * helper that makes a new reader for the path, while writes hand the destination to writeImage.
 * Files live in a temporary directory owned by the fixture, so tests share no state on disk.
 * Several failure tests pass in a buffer that already holds an image, which makes the later null
 * check prove that the reader cleared it. Tests that depend on ImageMagick skip themselves when it
 * is absent.
 */
#include "QImageIO2.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstring>

#include <zlib.h>

#include "ColorManager.h"
#include "EmbeddedProfile.h"
#include "ExternalTools.h"
#include "FileTypes.h"
#include "ProgressAbortDelegate.h"
#include "RasterFileMemory.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace {

// GoogleTest builds a new fixture object for each test, so dir_ starts empty every time and equal
// file names in different tests cannot collide.
class QImageIO2Test : public ::testing::Test
{
protected:
    QString pathOf(const QString& name) const { return dir_.filePath(name); }

    // A failed save is recorded with EXPECT because the fatal ASSERT macros need a function
    // returning void. The path is returned even then, so the read that follows will probably fail
    // as well.
    QString savePng(const QImage& image, const QString& name) const
    {
        const QString path = pathOf(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    // The output pointer is passed through untouched, so a caller can hand in a filled one and see
    // whether the reader replaced or cleared it.
    static ReadImageResult readPath(const QString& path, BFImageBufferPtr& out,
                                    const ReadImageOptions& options = ReadImageOptions())
    {
        QImageIO2 reader(path);
        return reader.readImage(out, options);
    }

    // A file that cannot be opened gives the same empty array as an empty file, so compare the
    // result with non-empty bytes when the file must exist.
    static QByteArray contents(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Removes the directory and everything in it when the fixture is destroyed.
    QTemporaryDir dir_;
};

// A palette PNG (colour type 3) whose entries are a gray ramp, built by hand
// because Qt writes gray palettes as gray images.
QByteArray chunk(const char* type, const QByteArray& data)
{
    QByteArray c;
    // The length field counts the data alone, without the type or the CRC. It is written high byte
    // first as PNG demands: 13 bytes of data give 0, 0, 0, 13.
    const quint32 n = quint32(data.size());
    c.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
    QByteArray body(type, 4);
    body.append(data);
    c.append(body);
    // PNG takes the CRC over type and data but not over the length. This is why the type is joined
    // to the data first, and why a test can later overwrite the length without touching the CRC.
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size())));
    c.append(char(crc >> 24)).append(char(crc >> 16)).append(char(crc >> 8)).append(char(crc));
    return c;
}

// The PNG signature and a header chunk of the given size and colour type.
QByteArray pngHeader(quint32 w, quint32 h, int colorType)
{
    QByteArray ihdr;
    for (quint32 v : {w, h})
        ihdr.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    // Bit depth 8, the colour type, then compression, filter and interlace methods, all zero. With
    // the two four-byte sides this makes the 13 bytes an IHDR must have.
    ihdr.append(char(8)).append(char(colorType)).append(char(0)).append(char(0)).append(char(0));
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr);
}

// Builds a whole palette file from the chunk helpers: four grey entries, one index byte per pixel,
// and a single IDAT.
QByteArray grayPalettePng(int w, int h)
{
    QByteArray plte;
    for (int i = 0; i < 4; ++i)
        plte.append(char(i)).append(char(i)).append(char(i));  // a gray ramp
    QByteArray raw;
    for (int y = 0; y < h; ++y) {
        // Each PNG row starts with a filter byte; zero means the indices follow unfiltered.
        // Without it the first pixel would be taken as the filter type.
        raw.append(char(0));
        for (int x = 0; x < w; ++x)
            raw.append(char((x + y) % 4));
    }
    // compressBound gives the worst case, so the array is surely large enough. compress then
    // stores the real length in packedSize, and the array is cut to it, since the padding would
    // otherwise end up inside the IDAT chunk.
    uLongf packedSize = compressBound(uLong(raw.size()));
    QByteArray packed(int(packedSize), '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.constData()),
             uLong(raw.size()));
    packed.resize(int(packedSize));
    QByteArray png = pngHeader(quint32(w), quint32(h), 3);
    // The order matters: a palette must come before the image data, and IEND closes the file.
    png.append(chunk("PLTE", plte)).append(chunk("IDAT", packed)).append(chunk("IEND", {}));
    return png;
}

// Finds a pixel through the buffer's own strides, so padded rows work. There is no bounds check,
// and indexing the result by channel fits buffers with one byte per sample.
const unsigned char* px(const BFImageBuffer& b, int x, int y)
{
    return static_cast<const unsigned char*>(b.data) + y * b.rowStride + x * b.pixelStride;
}

// Red and blue change with x, green and alpha with y, so a swapped axis or channel shows up in a
// comparison. Keep the width at 7 or less: red is 10 + 40 * x, which is 250 at x = 6 and wraps
// from x = 7 on.
BFImageBufferPtr rgbBuffer(int w, int h, bool alpha)
{
    auto b = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, alpha), IntRect(0, 0, w, h), 1);
    const int n = alpha ? 4 : 3;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows are stepped by the buffer's stride, while pixels are taken to be packed at n
            // bytes each.
            auto* p = static_cast<unsigned char*>(b->data) + y * b->rowStride + x * n;
            p[0] = static_cast<unsigned char>(10 + 40 * x);
            p[1] = static_cast<unsigned char>(20 + 30 * y);
            p[2] = static_cast<unsigned char>(200 - 10 * x);
            if (alpha)
                p[3] = static_cast<unsigned char>(60 + 50 * y);
        }
    return b;
}

TEST_F(QImageIO2Test, PaletteWithTransparencyReadsAsRgba)
{
    for (bool transparent : {true, false}) {
        QImage image(3, 2, QImage::Format_Indexed8);
        // One entry with alpha 0 is enough to turn the whole result into four channels; with all
        // entries opaque the same picture must come back as three.
        image.setColorTable({qRgba(255, 0, 0, transparent ? 0 : 255), qRgb(0, 128, 255), qRgb(10, 200, 30)});
        image.fill(0);
        image.setPixel(1, 0, 1);
        image.setPixel(2, 1, 2);
        BFImageBufferPtr out;
        const ReadImageResult result = readPath(savePng(image, "palette.png"), out);
        ASSERT_TRUE(result.Succeeded()) << transparent;
        EXPECT_EQ(result.successInfo, ReadImageSuccessInfo::FullDecode);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->organization.totalChannels, transparent ? 4 : 3);
        EXPECT_EQ(out->organization.colorSpace, 1000);
        // Pixel (1, 0) uses entry 1 and pixel (2, 1) entry 2, so their greens of 128 and 200 show
        // that indices were looked up and not copied as samples.
        EXPECT_EQ(px(*out, 1, 0)[1], 128);
        EXPECT_EQ(px(*out, 2, 1)[1], 200);
        // A three-channel pixel has no fourth byte of its own, so alpha is read in the transparent
        // round alone.
        if (transparent) {
            EXPECT_EQ(px(*out, 0, 0)[3], 0);
        }
    }
}

TEST_F(QImageIO2Test, GrayPngReadsAsOneGrayChannel)
{
    QImage image(4, 3, QImage::Format_Grayscale8);
    image.fill(0);
    // One marked sample in the last row and column, away from the origin, catches a wrong row
    // stride or swapped coordinates.
    image.scanLine(2)[3] = 77;
    BFImageBufferPtr out;
    ASSERT_TRUE(readPath(savePng(image, "gray.png"), out).Succeeded());
    ASSERT_TRUE(out);
    EXPECT_EQ(out->organization.colorModel, ColorModelGray);
    EXPECT_EQ(out->organization.totalChannels, 1);
    EXPECT_EQ(*px(*out, 3, 2), 77);

    // A gray image that Qt hands over as a palette is refused.
    const QString palettePath = pathOf("graypalette.png");
    {
        QFile f(palettePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(grayPalettePng(4, 3));
    }
    // The pointer still holds the image of the first read here, so the null check below also
    // proves that a refusal drops the old buffer.
    const ReadImageResult result = readPath(palettePath, out);
    EXPECT_EQ(result.code, GenericResultCode::Failed);
    EXPECT_EQ(result.failReason, ReadImageFailReason::Unsupported);
    EXPECT_FALSE(out);
}

TEST_F(QImageIO2Test, SixteenBitPngBecomesEightBit)
{
    for (QImage::Format format : {QImage::Format_RGBX64, QImage::Format_RGBA64}) {
        const bool alpha = format == QImage::Format_RGBA64;
        QImage image(2, 1, format);
        auto* line = reinterpret_cast<QRgba64*>(image.scanLine(0));
        // Full red beside an alpha of about one half: premultiplied samples would bring red down
        // to about 128, so the 255 expected below also pins straight alpha.
        line[0] = QRgba64::fromRgba64(65535, 32896, 0, alpha ? 32896 : 65535);
        // These values sit around the rounding steps of v / 257. 257 is exactly 1, 128 is 0.498
        // and becomes 0, and 383 is 1.49 and becomes 1. A shortcut such as (v + 128) >> 8 would
        // turn 128 into 1 and fail.
        line[1] = QRgba64::fromRgba64(257, 128, 383, 65535);
        BFImageBufferPtr out;
        ASSERT_TRUE(readPath(savePng(image, "deep.png"), out).Succeeded());
        ASSERT_TRUE(out);
        EXPECT_EQ(out->bytesPerSample, 1);
        EXPECT_EQ(out->organization.totalChannels, alpha ? 4 : 3);
        EXPECT_EQ(px(*out, 0, 0)[0], 255);
        EXPECT_EQ(px(*out, 0, 0)[1], 128);
        EXPECT_EQ(px(*out, 0, 0)[2], 0);
        EXPECT_EQ(px(*out, 1, 0)[0], 1);
        EXPECT_EQ(px(*out, 1, 0)[1], 0);
        EXPECT_EQ(px(*out, 1, 0)[2], 1);
        if (alpha) {
            EXPECT_EQ(px(*out, 0, 0)[3], 128);
        }
    }
}

TEST_F(QImageIO2Test, UnsupportedLayoutFailsWithoutImage)
{
    QImage image(2, 2, QImage::Format_Grayscale16);
    image.fill(Qt::white);
    // Starts with a real buffer so that the final check can tell a cleared pointer from one that
    // was never touched.
    BFImageBufferPtr out = rgbBuffer(1, 1, false);
    const ReadImageResult result = readPath(savePng(image, "gray16.png"), out);
    EXPECT_EQ(result, ReadImageResult(GenericResultCode::Failed, ReadImageSuccessInfo::NoInfo,
                                      ReadImageFailReason::Unsupported, ReadImageFailInfo::UnsupportedColorLayout));
    EXPECT_FALSE(out);
}

TEST_F(QImageIO2Test, BadFilesGiveTheirResultCodes)
{
    QImage image(40, 30, QImage::Format_RGB888);
    image.fill(Qt::darkCyan);
    const QByteArray png = contents(savePng(image, "whole.png"));
    // Keeps the 33-byte prefix below a true prefix. It holds the 8-byte signature and the 25-byte
    // header chunk, so that file ends before any image data.
    ASSERT_GT(png.size(), 40);

    // The create flag is needed because a missing file and an empty one have the same bytes but
    // must report different details.
    struct Case {
        const char* name;
        QByteArray bytes;
        bool create;
        ReadImageFailInfo::Info detail;
    };
    const Case cases[] = {
        {"missing.png", QByteArray(), false, ReadImageFailInfo::FileNotFound},
        {"empty.png", QByteArray(), true, ReadImageFailInfo::LoadFailed},
        {"truncated.png", png.left(png.size() / 2), true, ReadImageFailInfo::LoadFailed},
        {"header-only.png", png.left(33), true, ReadImageFailInfo::LoadFailed},
        {"garbage.png", QByteArray("this is not an image at all"), true, ReadImageFailInfo::LoadFailed},
    };
    for (const Case& c : cases) {
        const QString path = pathOf(c.name);
        // The QFile closes at the end of this block, which flushes the bytes before the reader
        // opens the path.
        if (c.create) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        BFImageBufferPtr out = rgbBuffer(1, 1, false);
        const ReadImageResult result = readPath(path, out);
        EXPECT_EQ(result.code, GenericResultCode::Failed) << c.name;
        EXPECT_EQ(result.failReason, ReadImageFailReason::Unavailable) << c.name;
        EXPECT_EQ(result.failInfo, c.detail) << c.name;
        EXPECT_FALSE(out) << c.name;

        QSize size(-5, -5);
        // Asking for the size alone must fail with the same detail as the full read. It uses a new
        // reader, so nothing remembered from the first attempt can supply the answer.
        EXPECT_EQ(QImageIO2(path).readImageSize(size, true).failInfo, c.detail) << c.name;
    }
}

TEST_F(QImageIO2Test, OversizedHeaderIsRefusedBeforeLoading)
{
    const QString path = pathOf("huge.png");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 800 million pixels announced, a few bytes of data.
        QByteArray data(100, '\0');
        uLongf packedSize = compressBound(uLong(data.size()));
        QByteArray packed(int(packedSize), '\0');
        compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(data.constData()),
                 uLong(data.size()));
        packed.resize(int(packedSize));
        // The header announces 40000 x 20000 RGB pixels and its CRC is right, so the refusal comes
        // from the announced size and not from a damaged header. The next test has 500 million
        // pixels accepted by this limit, which therefore lies between the two.
        f.write(pngHeader(40000, 20000, 2) + chunk("IDAT", packed) + chunk("IEND", {}));
    }
    BFImageBufferPtr out;
    const ReadImageResult result = readPath(path, out);
    EXPECT_EQ(result.code, GenericResultCode::Failed);
    EXPECT_EQ(result.failReason, ReadImageFailReason::Unsupported);
    EXPECT_EQ(result.failInfo, ReadImageFailInfo::TooManyPixels);
    EXPECT_FALSE(out);
}

TEST_F(QImageIO2Test, PngsAskingForMoreThanTheirBytesHoldAreRefused)
{
    // libpng allocates rows of the announced width, and a chunk's stated
    // length, before reading any of it.
    QByteArray row(1 + 3 * 9, '\0');
    // The 28 bytes are one filter byte and nine RGB pixels, a complete 9 x 1 image. The second
    // case thus has sound pixel data, and its text chunk is what must get it refused.
    uLongf packedSize = compressBound(uLong(row.size()));
    QByteArray packed(int(packedSize), '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(row.constData()),
             uLong(row.size()));
    packed.resize(int(packedSize));
    // The explicit length of 9 keeps the zero byte that separates the keyword from its one-letter
    // text; a plain C string would stop there.
    QByteArray longText = chunk("tEXt", QByteArray("Comment\0x", 9));
    // Overwrites the chunk's first four bytes, its length field, leaving the nine bytes of data as
    // they were. Two billion still fits PNG's limit of 2^31 - 1, so the number is legal in itself
    // and is wrong just for this small file.
    qToBigEndian(quint32(2000000000), longText.data());
    const struct
    {
        const char* name;
        QByteArray png;
    } cases[] = {
        // 500 million pixels, within the pixel limit, in a few hundred bytes.
        {"rows of gigabytes", pngHeader(25000, 20000, 2) + chunk("IDAT", QByteArray(200, '\x55')) + chunk("IEND", {})},
        {"text chunk of two gigabytes", pngHeader(9, 1, 2) + chunk("IDAT", packed) + longText + chunk("IEND", {})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = pathOf("asking.png");
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.png);
        }
        BFImageBufferPtr out;
        const ReadImageResult result = readPath(path, out);
        // The reason differs from that of the oversized header: the dimensions are acceptable
        // here, but the file cannot back up what it claims.
        EXPECT_EQ(result.failReason, ReadImageFailReason::CorruptData);
        EXPECT_EQ(result.failInfo, ReadImageFailInfo::DecoderError);
        EXPECT_FALSE(out);
    }
}

TEST_F(QImageIO2Test, ReadImageSizeLoadsTheImage)
{
    QImage image(7, 5, QImage::Format_RGB888);
    image.fill(Qt::red);
    // A default QSize is invalid, with both sides -1, so 7 x 5 can only have been set by the call.
    QSize size;
    const ReadImageResult result = QImageIO2(savePng(image, "size.png")).readImageSize(size, true);
    EXPECT_EQ(result.code, GenericResultCode::Succeeded);
    EXPECT_EQ(size, QSize(7, 5));
}

TEST_F(QImageIO2Test, OrientationIsApplied)
{
    // 3 x 2 stored; orientation 6 turns it a quarter clockwise into 2 x 3.
    QImage image(3, 2, QImage::Format_Grayscale8);
    // Each sample spells its stored position as 10 * y + x, giving rows 0 1 2 and 10 11 12. After
    // the clockwise turn the rows read 10 0, 11 1 and 12 2, which the checks below sample at three
    // corners.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.scanLine(y)[x] = static_cast<uchar>(10 * y + x);
    ReadImageOptions options;
    options.orientation = 6;
    BFImageBufferPtr out;
    ASSERT_TRUE(readPath(savePng(image, "turn.png"), out, options).Succeeded());
    ASSERT_TRUE(out);
    EXPECT_EQ(out->Width(), 2);
    EXPECT_EQ(out->Height(), 3);
    EXPECT_EQ(out->organization.reservedValue, 1);
    // The stored bottom-left pixel is now the top-left one.
    EXPECT_EQ(*px(*out, 0, 0), 10);
    EXPECT_EQ(*px(*out, 1, 0), 0);
    EXPECT_EQ(*px(*out, 0, 2), 12);
}

TEST_F(QImageIO2Test, AbortedReadIsNotASuccess)
{
    QImage image(3, 2, QImage::Format_RGB888);
    image.fill(Qt::blue);
    ReadImageOptions options;
    options.orientation = 3;
    options.progress = std::make_shared<ProgressAbortDelegate>();
    // The request is made before the read starts, so the outcome does not depend on timing.
    options.progress->SetAbortRequested(true);
    BFImageBufferPtr out;
    const ReadImageResult result = readPath(savePng(image, "abort.png"), out, options);
    EXPECT_EQ(result.code, GenericResultCode::Aborted);
    // Checked apart from the code, since callers that test Succeeded() alone must not take an
    // aborted read for an image.
    EXPECT_FALSE(result.Succeeded());
}

TEST_F(QImageIO2Test, RoundTripKeepsStraightAlpha)
{
    // The alpha round uses 60, 110 and 160, values where premultiplying on the way would lose
    // precision. Red 10 at alpha 60 would be stored as 2 and come back as 8 or 9, and the byte
    // comparison would catch it.
    for (bool alpha : {false, true}) {
        BFImageBufferPtr source = rgbBuffer(4, 3, alpha);
        const QString path = pathOf(alpha ? "rgba.png" : "rgb.png");
        // The object gets an empty path because writeImage takes its destination as an argument.
        ASSERT_EQ(QImageIO2(QString()).writeImage(source, path, nullptr).code, GenericResultCode::Succeeded);
        BFImageBufferPtr out;
        // Reads back through the static entry point of ImageIO2, so the choice of a reader for the
        // path is exercised as well.
        ASSERT_TRUE(ImageIO2::readImageFile(path, out).Succeeded());
        ASSERT_TRUE(out);
        ASSERT_EQ(out->organization.totalChannels, alpha ? 4 : 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(std::memcmp(px(*out, x, y), px(*source, x, y), alpha ? 4 : 3), 0) << x << "," << y;
    }
}

TEST_F(QImageIO2Test, ASixteenBitBufferIsWrittenAtEightBits)
{
    // Qt's writer takes 8-bit RGB: a deeper render (16-bit samples of 0 to
    // 32768) is narrowed with rounding, not refused.
    auto deep = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, 2, 2), 2);
    // Clears both rows by stride, padding included, so every sample not set below is a known zero.
    std::memset(deep->data, 0, size_t(deep->rowStride) * 2);
    auto* first = reinterpret_cast<uint16_t*>(deep->data);
    first[0] = 32768;
    // Half of the 32768 full scale is 127.5 in eight bits. The 128 expected below therefore tells
    // rounding from truncation, which would give 127.
    first[1] = 16384;
    const QString path = pathOf("deep.png");
    EXPECT_EQ(QImageIO2(QString()).writeImage(deep, path, nullptr).code, GenericResultCode::Succeeded);
    const QImage written(path);
    ASSERT_FALSE(written.isNull());
    // The header's bit depth follows the signature, IHDR's length and type, and the two sides.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(int(file.read(25).at(24)), 8);
    const QRgb corner = written.pixel(0, 0);
    EXPECT_EQ(qRed(corner), 255);
    EXPECT_EQ(qGreen(corner), 128);
    EXPECT_EQ(qBlue(corner), 0);
    EXPECT_EQ(qRed(written.pixel(1, 1)), 0);
}

TEST_F(QImageIO2Test, FailedWriteLeavesExistingFileAlone)
{
    const QString existing = pathOf("keep.unknownformat");
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("precious");
    }
    // The braces keep this an object; with round brackets the line would declare a function. The
    // same writer serves all three failures, so a failed write must not spoil the next one.
    QImageIO2 writer{QString()};
    BFImageBufferPtr image = rgbBuffer(2, 2, false);
    // Qt has no writer for the extension.
    EXPECT_EQ(writer.writeImage(image, existing, nullptr).code, GenericResultCode::Failed);
    EXPECT_EQ(contents(existing), QByteArray("precious"));

    // An abort leaves it too.
    const QString png = pathOf("keep.png");
    QFile::copy(existing, png);
    auto progress = std::make_shared<ProgressAbortDelegate>();
    progress->SetAbortRequested(true);
    // The extension is one Qt can write, so the abort is what stops this write, and the text
    // placed under the .png name must survive.
    EXPECT_EQ(writer.writeImage(image, png, progress).code, GenericResultCode::Aborted);
    EXPECT_EQ(contents(png), QByteArray("precious"));

    // The parent of the destination is a file, so nothing can be written.
    EXPECT_EQ(writer.writeImage(image, existing + "/inside.png", nullptr).code, GenericResultCode::Failed);
    EXPECT_EQ(contents(existing), QByteArray("precious"));
    // The two files are keep.unknownformat and keep.png. Hidden files are counted too, so a
    // temporary file left behind by a failed write would raise the number.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(QImageIO2Test, OverwritesAnExistingFileOnSuccess)
{
    const QString path = pathOf("replace.png");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    ASSERT_TRUE(QImageIO2(QString()).writeImage(rgbBuffer(2, 2, false), path, nullptr).Succeeded());
    // Qt's own loader reads the result, independently of the reader under test. The three old
    // bytes are no image, so the 2 x 2 size proves the replacement.
    QImage back(path);
    EXPECT_EQ(back.size(), QSize(2, 2));
}

// A PNG that ImageMagick wrote with an Adobe RGB (1998) profile in its
// iCCP chunk keeps that profile, as the JPEG and TIFF readers keep theirs;
// the samples stay as stored. A grey PNG given that RGB profile by exiftool
// cannot use it, and the result says so.
TEST_F(QImageIO2Test, PngKeepsTheProfileOfItsIccpChunk)
{
    if (!ExternalTools::present(QStringLiteral("convert")))
        GTEST_SKIP() << "convert is not installed";
    PixelOrganization adobe(ColorModelRGB, 3, false);
    adobe.SetColorSpace(ColorManager::kAdobeRGB);
    // The same bytes go into the file and into the later comparison, so the test needs no profile
    // installed on the system.
    const QByteArray profile = EmbeddedProfile::forWriting(adobe);
    ASSERT_FALSE(profile.isEmpty());
    const QString profilePath = pathOf("adobe.icc");
    {
        QFile f(profilePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(profile), profile.size());
    }
    const QString rgbPath = pathOf("adobe.png");
    // The canvas has no profile yet, so -profile attaches this one without converting the colours,
    // and 200, 100, 50 stay as they are. PNG24 forces plain RGB; a one-colour image might
    // otherwise be written with a palette.
    ASSERT_TRUE(ExternalTools::run("convert", {"-size", "6x4", "xc:rgb(200,100,50)", "-depth", "8", "-profile",
                                               profilePath, "PNG24:" + rgbPath}));
    BFImageBufferPtr out;
    const ReadImageResult rgb = readPath(rgbPath, out);
    ASSERT_TRUE(rgb.Succeeded());
    EXPECT_EQ(rgb.successInfo, ReadImageSuccessInfo::FullDecode);
    EXPECT_EQ(out->organization.colorSpace, PixelOrganization::kColorSpaceEmbeddedProfile);
    ASSERT_TRUE(out->organization.iccProfile);
    // Compares the whole profile byte by byte, since a profile that was regenerated or shortened
    // could still pass the checks above.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(out->organization.iccProfile->data()),
                         int(out->organization.iccProfile->size())),
              profile);
    const auto* pixel = static_cast<const unsigned char*>(out->data);
    EXPECT_EQ(pixel[0], 200);
    EXPECT_EQ(pixel[1], 100);
    EXPECT_EQ(pixel[2], 50);

    // exiftool puts the RGB profile into a grey PNG.
    if (!ExternalTools::present(QStringLiteral("exiftool")))
        return;
    // Without exiftool the test ends just above as passed, not skipped, because the RGB half has
    // already been checked.
    const QString greyPath = pathOf("grey.png");
    ASSERT_TRUE(ExternalTools::run("convert", {"-size", "6x4", "xc:gray(50%)", "-depth", "8", "-type", "Grayscale",
                                               "PNG:" + greyPath}));
    ASSERT_TRUE(ExternalTools::exiftoolWrite(greyPath, {"-ICC_Profile<=" + profilePath}));
    // Reuses the pointer that holds the RGB image, so the grey model checked below shows that the
    // new read replaced it.
    const ReadImageResult grey = readPath(greyPath, out);
    ASSERT_TRUE(grey.Succeeded());
    EXPECT_EQ(out->organization.colorModel, ColorModelGray);
    // An unusable profile is no failure: the read succeeds, reports the loss in its success info,
    // and falls back to sRGB.
    EXPECT_EQ(grey.successInfo, ReadImageSuccessInfo::FullDecodeWithoutProfile);
    EXPECT_EQ(out->organization.colorSpace, ColorManager::kSRGB);
}

}  // namespace

// PNG files of the layouts read row by row, straight into the buffer, give
// the samples Qt's own decode of the same file gives (16-bit samples rounded
// to 8 bits), interlaced files too.
TEST_F(QImageIO2Test, RowByRowReadsGiveQtsSamples)
{
    if (!ExternalTools::present(QStringLiteral("convert")))
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    // The channel count is stated per case and not taken from the reference, so Qt's choice of
    // format cannot hide a wrong layout.
    struct Case
    {
        const char* name;
        QStringList options;
        int channels;
    };
    const Case cases[] = {
        {"rgb8", {"-depth", "8", "-type", "TrueColor"}, 3},
        {"rgba8", {"-depth", "8", "-alpha", "set", "-channel", "A", "-evaluate", "set", "60%", "+channel",
                   "-type", "TrueColorAlpha"}, 4},
        {"rgb16", {"-depth", "16", "-type", "TrueColor"}, 3},
        {"rgba16", {"-depth", "16", "-alpha", "set", "-channel", "A", "-evaluate", "set", "30%", "+channel",
                    "-type", "TrueColorAlpha"}, 4},
        {"gray8", {"-colorspace", "Gray", "-depth", "8", "-type", "Grayscale"}, 1},
        {"rgb8 interlaced", {"-depth", "8", "-type", "TrueColor", "-interlace", "PNG"}, 3},
        {"rgba8 interlaced", {"-depth", "8", "-alpha", "set", "-type", "TrueColorAlpha", "-interlace", "PNG"}, 4},
    };
    for (const Case& c : cases) {
        const QString path = pathOf(QStringLiteral("%1.png").arg(QString::fromLatin1(c.name).replace(' ', '-')));
        // Neither 37 nor 23 is a multiple of eight, so the 8 x 8 interlace pattern is cut off at
        // the right and bottom edges, where row and column counts per pass are easily wrong.
        QStringList arguments{"-size", "37x23", "plasma:", "-seed", "5"};
        arguments << c.options << QStringLiteral("PNG:%1").arg(path);
        ASSERT_TRUE(ExternalTools::run("convert", arguments)) << c.name;
        QImage reference(path);
        ASSERT_FALSE(reference.isNull()) << c.name;
        // Qt uses 64 bits per pixel for 16-bit colour files; those need their own rounding below,
        // because pixel() already narrows to eight bits.
        const bool deep = reference.depth() == 64;
        BFImageBufferPtr out;
        ASSERT_TRUE(readPath(path, out).Succeeded()) << c.name;
        ASSERT_TRUE(out) << c.name;
        ASSERT_EQ(out->organization.totalChannels, c.channels) << c.name;
        ASSERT_EQ(out->Width(), 37);
        ASSERT_EQ(out->Height(), 23);
        // Mismatches are counted and reported once per file, which avoids a separate failure for
        // each of the 851 pixels.
        int differing = 0;
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 37; ++x) {
                const QRgba64 p = reference.pixelColor(x, y).rgba64();
                const QRgb q = reference.pixel(x, y);
                int expected[4] = {qRed(q), qGreen(q), qBlue(q), qAlpha(q)};
                if (deep) {
                    const int wide[4] = {p.red(), p.green(), p.blue(), p.alpha()};
                    // Rounds wide / 257 to the nearest integer without floating point: 383 gives
                    // 1023 / 514 = 1, and 386 gives 1029 / 514 = 2.
                    for (int i = 0; i < 4; ++i)
                        expected[i] = (wide[i] * 2 + 257) / 514;
                }
                // A reference pixel that is not really grey gets -1, which no byte can equal, so
                // it counts as a difference.
                if (c.channels == 1)
                    expected[0] = qGray(q) == qRed(q) ? qRed(q) : -1;
                for (int i = 0; i < c.channels; ++i)
                    differing += px(*out, x, y)[i] == expected[i] ? 0 : 1;
            }
        EXPECT_EQ(differing, 0) << c.name;
    }
}

// A very large image whose temporary file finds no room on its disk fails
// with that reason, not as a lack of memory. A file size limit stands in for
// the full disk, in a child of its own.
TEST_F(QImageIO2Test, NoRoomForTheTemporaryImageFileIsItsOwnFailure)
{
    QImage image(64, 64, QImage::Format_RGB888);
    image.fill(Qt::darkCyan);
    const QString path = savePng(image, "room.png");
    // The size limit, the signal setting and the policy hold for a whole process. Setting them in
    // a child keeps them away from the tests that run later. The PNG is saved beforehand, so the
    // limit does not affect it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal kills the process when a write passes the limit. Ignored, it lets
        // the write fail with an error that the reader can report.
        std::signal(SIGXFSZ, SIG_IGN);
        RasterFileMemory::setPolicy(0, 0);
        // 4096 bytes is well below the 64 * 64 * 3 = 12288 bytes of pixels, so the temporary file
        // cannot be completed.
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        BFImageBufferPtr out;
        const ReadImageResult result = readPath(path, out);
        const bool told = !out && result.failInfo == ReadImageFailInfo::NoRoomForImageFile
            && result.failureText() == QLatin1String("no room for its temporary image file: the disk is full");
        // The exit code carries the verdict, as expectations recorded in the child would not reach
        // the parent. _exit also skips the exit handlers and the flushing of copied output
        // buffers; returning instead would run the rest of the suite twice.
        _exit(told ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit status has a meaning only after a normal exit, so a child killed by a signal has to
    // fail here first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
