// Reads with a requested size (the window's thumbnails and previews) decode
// the picture reduced as its rows come: they look as the whole decode scaled
// down does, hold a small part of the whole picture's memory, give the whole
// read's verdict for every PNG layout, and refuse a picture whose decode
// would not fit the memory budget, saying why.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <zlib.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <vector>

#include "../../support/ResidentMemory.h"
#include "ConsoleLines.h"
#include "ExternalTools.h"
#include "ImageIO2.h"
#include "UnreadableFiles.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
// A twentieth of the picture each way.
constexpr int kAskedWidth = 200;
constexpr int kAskedHeight = 150;

QImage asImage(const BFImageBufferPtr& buffer)
{
    if (!buffer)
        return QImage();
    const BFImageBufferPtr bytes = buffer->bytesPerSample == 1 ? buffer : BFImageBuffer::toByteImage(*buffer);
    // A copy of its own: the image shares the buffer's memory.
    const std::shared_ptr<QImage> image = bytes ? ImageIO2::toQImage(bytes) : nullptr;
    return image ? image->copy().convertToFormat(QImage::Format_RGB888) : QImage();
}

// Peak signal-to-noise ratio of two pictures of one size over their RGB
// values, in dB; 0 when the sizes differ, 100 when they are equal.
double psnr(const QImage& first, const QImage& second)
{
    if (first.size() != second.size() || first.isNull())
        return 0.0;
    const QImage a = first.convertToFormat(QImage::Format_RGB888);
    const QImage b = second.convertToFormat(QImage::Format_RGB888);
    double sum = 0.0;
    for (int row = 0; row < a.height(); ++row) {
        const uchar* p = a.constScanLine(row);
        const uchar* q = b.constScanLine(row);
        for (int i = 0; i < a.width() * 3; ++i)
            sum += (double(p[i]) - double(q[i])) * (double(p[i]) - double(q[i]));
    }
    const double mse = sum / (double(a.width()) * a.height() * 3.0);
    return mse == 0.0 ? 100.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

ReadImageResult readAt(const QString& path, int width, int height, BFImageBufferPtr& out, uint64_t budget = 0)
{
    ReadImageOptions options;
    options.requestedWidth = width;
    options.requestedHeight = height;
    options.memoryBudget = budget;
    const std::shared_ptr<ImageIO2> reader = ImageIO2::create(path);
    return reader ? reader->readImage(out, options) : ReadImageResult();
}

class ReducedReadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!ExternalTools::present("convert"))
            GTEST_SKIP() << "ImageMagick's convert makes the pictures";
        // A colour ramp under a fine checkerboard: a reduction that skips
        // pixels instead of averaging them shows the squares.
        base = dir.filePath("base.png");
        ASSERT_TRUE(ExternalTools::run(
            "convert", {"-size", QStringLiteral("%1x%2").arg(kWidth).arg(kHeight), "gradient:#d02010-#1030e0", "(",
                        "-size", QStringLiteral("%1x%2").arg(kWidth).arg(kHeight), "pattern:checkerboard", "-level",
                        "25%,75%", ")", "-compose", "overlay", "-composite", "-depth", "16", base}));
        ASSERT_TRUE(ExternalTools::run("convert", {"-size", "64x48", "gradient:red-blue", dir.filePath("tiny.png")}));
    }

    struct Case
    {
        const char* what;
        QString file;
        QStringList options;
        // The least PSNR against the whole decode scaled down.
        double psnr;
        // Whether the read must stay under a quarter of the whole picture's
        // 8-bit size (the coefficients of a JPEG in several scans are all
        // held whatever its output: the budget bounds those).
        bool bounded = true;
    };

    // Each picture of the cases read at the asked size: the size the
    // format's reduction gives, the whole decode's look and little memory.
    void expectReducedReads(const std::vector<Case>& cases, const QSize& expectedSize)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const QString path = dir.filePath(c.file);
            ASSERT_TRUE(ExternalTools::run("convert", QStringList{base} + c.options + QStringList{path}));
            const QString tiny = dir.filePath(QStringLiteral("tiny-") + c.file);
            ASSERT_TRUE(ExternalTools::run("convert", QStringList{dir.filePath("tiny.png")} + c.options +
                                                          QStringList{tiny}));
            BFImageBufferPtr reduced;
            ASSERT_TRUE(readAt(path, kAskedWidth, kAskedHeight, reduced).Succeeded());
            ASSERT_TRUE(reduced);
            EXPECT_EQ(QSize(reduced->Width(), reduced->Height()), expectedSize);

            BFImageBufferPtr whole;
            ASSERT_TRUE(ImageIO2::create(path)->read(whole, ReadImageOptions()).Succeeded());
            ASSERT_EQ(QSize(whole->Width(), whole->Height()), QSize(kWidth, kHeight));
            const QImage scaled =
                asImage(whole).scaled(expectedSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            EXPECT_GE(psnr(asImage(reduced), scaled), c.psnr);
                    whole.reset();

            if (!c.bounded)
                continue;
            const double growth = peakGrowthMB(
                [&] {
                    BFImageBufferPtr out;
                    readAt(tiny, 16, 12, out);
                },
                [&] {
                    BFImageBufferPtr out;
                    return readAt(path, kAskedWidth, kAskedHeight, out).Succeeded() && out;
                });
            const double wholeMB = double(kWidth) * kHeight * 3 / 1048576.0;
            EXPECT_GE(growth, 0.0);
            EXPECT_LT(growth, wholeMB / 4) << "the read took " << growth << " MB; the whole picture is " << wholeMB;
        }
    }

    QTemporaryDir dir;
    QString base;
};

// PNG files of every path: the row reader's layouts (8 and 16 bits) and
// those Qt's reader takes in a whole read (palettes, fewer bits, passes).
TEST_F(ReducedReadTest, PngPicturesAreReducedRowByRow)
{
    const QStringList rgb8{"-depth", "8", "-define", "png:color-type=2"};
    expectReducedReads({{"RGB, 8 bits", "rgb8.png", rgb8, 40.0},
                        {"RGB, 16 bits", "rgb16.png", {"-depth", "16", "-define", "png:color-type=2"}, 40.0},
                        {"palette", "palette.png",
                         {"-dither", "None", "-colors", "200", "-depth", "8", "-define", "png:color-type=3"},
                         36.0},
                        {"grey, 4 bits", "grey4.png",
                         {"-colorspace", "Gray", "-depth", "4", "-define", "png:color-type=0", "-define",
                          "png:bit-depth=4"},
                         36.0},
                        {"interlaced", "interlaced.png", rgb8 + QStringList{"-interlace", "PNG"}, 40.0}},
                       QSize(kAskedWidth, kAskedHeight));
}

// JPEG files are reduced by libjpeg's DCT scaling, to the smallest factor
// that still covers the asked size (1/8 here).
TEST_F(ReducedReadTest, JpegPicturesAreReducedByTheirDctScaling)
{
    expectReducedReads({{"baseline", "baseline.jpg", {"-depth", "8", "-quality", "92"}, 35.0},
                        {"grey", "grey.jpg", {"-colorspace", "Gray", "-depth", "8", "-quality", "92"}, 35.0},
                        {"progressive", "progressive.jpg", {"-depth", "8", "-quality", "92", "-interlace", "Plane"},
                         35.0, false}},
                       QSize(kWidth / 8, kHeight / 8));
}

// TIFF files are reduced line by line, or a band of strips or tiles at a
// time where libtiff's RGBA interface reads them.
TEST_F(ReducedReadTest, TiffPicturesAreReducedByLinesStripsAndTiles)
{
    expectReducedReads(
        {{"strips, 8 bits", "strips8.tif", {"-depth", "8", "-compress", "zip"}, 40.0},
         {"strips, 16 bits", "strips16.tif", {"-depth", "16", "-compress", "zip"}, 40.0},
         {"tiles", "tiles.tif", {"-depth", "8", "-compress", "zip", "-define", "tiff:tile-geometry=256x256"}, 40.0},
         {"JPEG strips", "jpeg.tif", {"-depth", "8", "-compress", "jpeg", "-quality", "95"}, 36.0},
         {"YCbCr JPEG strips", "ycbcr.tif",
          {"-depth", "8", "-colorspace", "YCbCr", "-compress", "jpeg", "-quality", "95"}, 36.0}},
        QSize(kAskedWidth, kAskedHeight));
}

// A decode that would hold more than the budget (a JPEG's coefficients over
// several scans, a TIFF strip as tall as the picture, the passes of an
// interlaced PNG) is refused before it allocates, with the reason told; the
// same picture in a layout that fits is read under the same budget.
TEST_F(ReducedReadTest, ADecodeBeyondTheBudgetIsRefusedWithItsReason)
{
    constexpr uint64_t kBudget = 24ull << 20;
    struct Case
    {
        const char* what;
        QString file;
        QStringList options;
        bool fits;
    };
    const Case cases[] = {
        {"baseline JPEG", "fits.jpg", {"-depth", "8"}, true},
        {"progressive JPEG", "scans.jpg", {"-depth", "8", "-interlace", "Plane"}, false},
        {"YCbCr TIFF of short strips", "strips.tif", {"-depth", "8", "-colorspace", "YCbCr", "-compress", "jpeg"},
         true},
        {"YCbCr TIFF of one strip", "strip.tif",
         {"-depth", "8", "-colorspace", "YCbCr", "-compress", "jpeg", "-define",
          QStringLiteral("tiff:rows-per-strip=%1").arg(kHeight)},
         false},
        {"PNG", "rows.png", {"-depth", "8", "-define", "png:color-type=2"}, true},
    };
    const ConsoleLines log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(c.file);
        ASSERT_TRUE(ExternalTools::run("convert", QStringList{base} + c.options + QStringList{path}));
        BFImageBufferPtr out;
        const ReadImageResult result = readAt(path, kAskedWidth, kAskedHeight, out, kBudget);
        EXPECT_EQ(result.Succeeded(), c.fits);
        EXPECT_EQ(bool(out), c.fits);
        if (c.fits)
            continue;
        EXPECT_EQ(result.failReason, ReadImageFailReason::SizeLimit);
        EXPECT_EQ(result.failInfo, ReadImageFailInfo::OverMemoryBudget);
        EXPECT_TRUE(result.failureText().contains("more than the 24 MB of the Image RAM Cache"))
            << result.failureText().toStdString();
        // The tile shows the budget's reason; the file is not logged as
        // unreadable.
        EXPECT_TRUE(UnreadableFiles::reasonFor(path).contains("more than the 24 MB of the Image RAM Cache"))
            << UnreadableFiles::reasonFor(path).toStdString();
        EXPECT_EQ(log.count(QStringLiteral("The memory budget refused to decode the file %1 here").arg(path)), 1)
            << log.text().toStdString();
        EXPECT_EQ(log.count(QStringLiteral("The file %1 cannot be read").arg(path)), 0) << log.text().toStdString();
        // A sound file: a real failure of it later in the run is told with
        // its own reason, not the budget's.
        UnreadableFiles::report(path, QStringLiteral("the file is cut short"));
        EXPECT_EQ(UnreadableFiles::reasonFor(path), QStringLiteral("the file is cut short"));
        // Without a budget (a batch or an export) the same read goes on.
        EXPECT_TRUE(readAt(path, kAskedWidth, kAskedHeight, out).Succeeded());
    }
}

// ---- Every PNG layout, made byte by byte

QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray body = QByteArray(type, 4) + data;
    QByteArray out;
    const auto bigEndian = [&out](quint32 v) {
        out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    };
    bigEndian(quint32(data.size()));
    out += body;
    bigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
    return out;
}

// Samples of one row packed at depth bits each, after the filter byte.
QByteArray packedRow(const std::vector<int>& samples, int depth)
{
    QByteArray row(1, '\0');
    if (depth >= 8) {
        for (int v : samples) {
            if (depth == 16)
                row.append(char(v >> 8));
            row.append(char(v & 0xff));
        }
        return row;
    }
    const int perByte = 8 / depth;
    for (size_t i = 0; i < samples.size(); i += size_t(perByte)) {
        int byte = 0;
        for (int j = 0; j < perByte; ++j)
            byte |= (i + size_t(j) < samples.size() ? samples[i + size_t(j)] : 0) << (8 - depth * (j + 1));
        row.append(char(byte));
    }
    return row;
}

struct PngLayout
{
    QString name;
    int depth;
    int colorType;
    QByteArray palette;       // PLTE payload
    QByteArray transparency;  // tRNS payload
    bool interlaced = false;
};

constexpr int kLayoutWidth = 37;
constexpr int kLayoutHeight = 29;

// The layout's file of a deterministic picture.
QByteArray pngOf(const PngLayout& layout)
{
    const int channels = layout.colorType == 2 ? 3 : layout.colorType == 4 ? 2 : layout.colorType == 6 ? 4 : 1;
    const int maximum = (1 << layout.depth) - 1;
    const int entries = layout.palette.size() / 3;
    const auto pixel = [&](int x, int y) {
        std::vector<int> v;
        if (layout.colorType == 3) {
            v.push_back((x + 2 * y) % entries);
            return v;
        }
        for (int c = 0; c < channels; ++c)
            v.push_back(((x * (7 + 5 * c) + y * (3 + 2 * c)) * 2654435761u >> 7) % unsigned(maximum + 1));
        return v;
    };
    QByteArray raw;
    const auto addRows = [&](int firstRow, int rowStep, int firstColumn, int columnStep) {
        if (firstColumn >= kLayoutWidth)
            return;
        for (int y = firstRow; y < kLayoutHeight; y += rowStep) {
            std::vector<int> samples;
            for (int x = firstColumn; x < kLayoutWidth; x += columnStep)
                for (int v : pixel(x, y))
                    samples.push_back(v);
            raw += packedRow(samples, layout.depth);
        }
    };
    if (!layout.interlaced) {
        addRows(0, 1, 0, 1);
    } else {
        // Adam7: start row, row step, start column, column step of each pass.
        const int passes[7][4] = {{0, 8, 0, 8}, {0, 8, 4, 8}, {4, 8, 0, 4}, {0, 4, 2, 4},
                                  {2, 4, 0, 2}, {0, 2, 1, 2}, {1, 2, 0, 1}};
        for (const auto& p : passes)
            addRows(p[0], p[1], p[2], p[3]);
    }
    QByteArray header;
    for (quint32 v : {quint32(kLayoutWidth), quint32(kLayoutHeight)})
        header.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    header.append(char(layout.depth)).append(char(layout.colorType)).append(char(0)).append(char(0));
    header.append(char(layout.interlaced ? 1 : 0));
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray packed(int(size), '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.constData()),
             uLong(raw.size()));
    packed.resize(int(size));
    QByteArray file = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header);
    if (!layout.palette.isEmpty())
        file += pngChunk("PLTE", layout.palette);
    if (!layout.transparency.isEmpty())
        file += pngChunk("tRNS", layout.transparency);
    return file + pngChunk("IDAT", packed) + pngChunk("IEND", {});
}

std::vector<PngLayout> everyPngLayout()
{
    std::vector<PngLayout> layouts;
    const auto key16 = [](std::initializer_list<int> values) {
        QByteArray bytes;
        for (int v : values)
            bytes.append(char(v >> 8)).append(char(v & 0xff));
        return bytes;
    };
    for (int depth : {1, 2, 4, 8, 16}) {
        const QString grey = QStringLiteral("grey %1").arg(depth);
        layouts.push_back({grey, depth, 0, {}, {}});
        layouts.push_back({grey + " keyed", depth, 0, {}, key16({1})});
        layouts.push_back({grey + " interlaced", depth, 0, {}, {}, true});
    }
    for (int depth : {8, 16}) {
        const QString bits = QStringLiteral(" %1").arg(depth);
        layouts.push_back({"RGB" + bits, depth, 2, {}, {}});
        layouts.push_back({"RGB keyed" + bits, depth, 2, {}, key16({0, 0, 0})});
        layouts.push_back({"RGB interlaced" + bits, depth, 2, {}, {}, true});
        layouts.push_back({"grey and alpha" + bits, depth, 4, {}, {}});
        layouts.push_back({"grey and alpha interlaced" + bits, depth, 4, {}, {}, true});
        layouts.push_back({"RGBA" + bits, depth, 6, {}, {}});
        layouts.push_back({"RGBA interlaced" + bits, depth, 6, {}, {}, true});
    }
    for (int depth : {1, 2, 4, 8}) {
        const int entries = 1 << depth;
        QByteArray colours, greys, ramp;
        for (int i = 0; i < entries; ++i) {
            colours.append(char(i * 53)).append(char(i * 101)).append(char(i * 197));
            const char g = char(i * 255 / (entries - 1));
            greys.append(g).append(g).append(g);
            ramp.append(char(i)).append(char(i)).append(char(i));
        }
        const QString bits = QStringLiteral(" %1").arg(depth);
        layouts.push_back({"palette" + bits, depth, 3, colours, {}});
        layouts.push_back({"palette translucent" + bits, depth, 3, colours, QByteArray(1, char(128))});
        layouts.push_back({"palette opaque key" + bits, depth, 3, colours, QByteArray(entries, char(255))});
        layouts.push_back({"palette of greys" + bits, depth, 3, greys, {}});
        layouts.push_back({"palette of the grey ramp" + bits, depth, 3, ramp, {}});
        layouts.push_back({"palette interlaced" + bits, depth, 3, colours, {}, true});
    }
    QByteArray shortRamp;
    for (int i = 0; i < 100; ++i)
        shortRamp.append(char(i)).append(char(i)).append(char(i));
    layouts.push_back({"palette of a short grey ramp", 8, 3, shortRamp, {}});
    return layouts;
}

// The mean of a factor x factor box of the whole read, as a reduction by
// factor should give it.
int boxMean(const BFImageBuffer& whole, int x, int y, int channel, int factor)
{
    double sum = 0;
    int count = 0;
    for (int j = y * factor; j < std::min(whole.Height(), (y + 1) * factor); ++j)
        for (int i = x * factor; i < std::min(whole.Width(), (x + 1) * factor); ++i, ++count)
            sum += static_cast<const unsigned char*>(whole.data)[j * whole.rowStride + i * whole.pixelStride + channel];
    return int(std::floor(sum / count + 0.5));
}

// One verdict for every layout: what a whole read refuses a reduced read
// refuses in the same words, and what it takes a reduced read takes in the
// same channels, its samples the means of the whole read's boxes.
TEST(ReducedPngRead, EveryLayoutGivesTheWholeReadsVerdict)
{
    QTemporaryDir dir;
    for (const PngLayout& layout : everyPngLayout()) {
        SCOPED_TRACE(layout.name.toStdString());
        const QString path = dir.filePath(QString(layout.name).replace(' ', '-') + ".png");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pngOf(layout));
        file.close();
        BFImageBufferPtr whole;
        const ReadImageResult full = ImageIO2::create(path)->read(whole, ReadImageOptions());
        BFImageBufferPtr reduced;
        const ReadImageResult half = readAt(path, kLayoutWidth / 2, kLayoutHeight / 2, reduced);
        ASSERT_EQ(half.Succeeded(), full.Succeeded());
        EXPECT_EQ(half.failReason, full.failReason);
        EXPECT_EQ(half.failInfo, full.failInfo);
        if (!full.Succeeded())
            continue;
        ASSERT_TRUE(whole && reduced);
        ASSERT_EQ(reduced->organization.colorChannels, whole->organization.colorChannels);
        ASSERT_EQ(reduced->organization.hasAlpha, whole->organization.hasAlpha);
        ASSERT_EQ(reduced->Width(), (kLayoutWidth + 1) / 2);
        ASSERT_EQ(reduced->Height(), (kLayoutHeight + 1) / 2);
        // Qt's whole read makes the keyed colour of a grey or RGB file
        // transparent black, and gives a 16-bit keyed RGB file an alpha of
        // its own: the samples of those are not compared.
        if (!layout.transparency.isEmpty() && layout.colorType != 3)
            continue;
        int worst = 0;
        for (int y = 0; y < reduced->Height(); ++y)
            for (int x = 0; x < reduced->Width(); ++x)
                for (int c = 0; c < reduced->organization.totalChannels; ++c) {
                    const int got = static_cast<const unsigned char*>(
                        reduced->data)[y * reduced->rowStride + x * reduced->pixelStride + c];
                    worst = std::max(worst, std::abs(got - boxMean(*whole, x, y, c, 2)));
                }
        // 16-bit samples are averaged before they become 8 bits.
        EXPECT_LE(worst, 1);
    }
}

}  // namespace
