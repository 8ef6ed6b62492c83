// The raw front on small DNG-shaped files written with libtiff: a 16-bit CFA
// main image and a JPEG preview in a sub-IFD, which LibRaw opens like a camera
// raw. Sized reads are answered from the preview; damaged and missing files
// fail with their codes and no image.
#include <gtest/gtest.h>

#include "CameraProfileManager.h"
#include "JpegTestFiles.h"
#include "ProgressAbortDelegate.h"
#include "RawImageIO2.h"
#include "RawTestFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <tiffio.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace JpegTestFiles;

namespace
{

constexpr int kRawWidth = 64;
constexpr int kRawHeight = 48;
// The preview is larger than the raw image, so a result of 160 x 120 cannot have come from the
// sensor data. Both have a 4:3 shape.
constexpr int kPreviewWidth = 160;
constexpr int kPreviewHeight = 120;

// Writes the DNG-shaped file; preview is the JPEG of the preview sub-IFD
// (none when empty).
bool writeRawFile(const QString& path, const QByteArray& preview, int orientation = 1)
{
    // Every tag set from here to the first TIFFWriteDirectory describes the main raw image, and
    // those set after it describe the preview.
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return false;
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kRawWidth);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kRawHeight);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, 32803);  // colour filter array
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kRawHeight);
    // The profile test registers a camera profile for exactly this make and model. Change them
    // together, or that test's full read will find no profile.
    TIFFSetField(tiff, TIFFTAG_MAKE, "Brackenfold");
    TIFFSetField(tiff, TIFFTAG_MODEL, "Test");
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, orientation);
    const uint16_t patternSize[2] = {2, 2};
    TIFFSetField(tiff, TIFFTAG_CFAREPEATPATTERNDIM, patternSize);
    // A 2 x 2 mosaic in row order: red and green, then green and blue.
    uint8_t pattern[4] = {0, 1, 1, 2};
    TIFFSetField(tiff, TIFFTAG_CFAPATTERN, 4, pattern);
    uint8_t version[4] = {1, 4, 0, 0};
    TIFFSetField(tiff, TIFFTAG_DNGVERSION, version);
    TIFFSetField(tiff, TIFFTAG_DNGBACKWARDVERSION, version);
    TIFFSetField(tiff, TIFFTAG_UNIQUECAMERAMODEL, "Brackenfold Test");
    float matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    TIFFSetField(tiff, TIFFTAG_COLORMATRIX1, 9, matrix);
    // These fractions are exact in binary, so they survive the trip through the file and can be
    // compared with a tiny tolerance.
    float neutral[3] = {0.5f, 1.0f, 0.75f};
    TIFFSetField(tiff, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
    TIFFSetField(tiff, TIFFTAG_CALIBRATIONILLUMINANT1, 21);
    uint64_t subIfd[1] = {0};
    // Announcing one sub-IFD makes libtiff store the next directory as a child of this one and
    // fill in its offset; the zero is a placeholder. It is left out when there is no preview, as
    // no second directory would follow.
    if (!preview.isEmpty())
        TIFFSetField(tiff, TIFFTAG_SUBIFD, 1, subIfd);
    std::vector<uint16_t> row(kRawWidth);
    for (int y = 0; y < kRawHeight; ++y) {
        // A gentle ramp from 1000 to 1000 + 630 + 47 = 1677, far from overflowing 16 bits.
        for (int x = 0; x < kRawWidth; ++x)
            row[size_t(x)] = uint16_t(1000 + 10 * x + y);
        TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0);
    }
    bool ok = TIFFWriteDirectory(tiff) == 1;
    if (!preview.isEmpty()) {
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, 1);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kPreviewWidth);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kPreviewHeight);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kPreviewHeight);
        // Stores the finished JPEG untouched as one strip, which works because the strip covers
        // the full preview height. As the bytes are not encoded again, the damage test can find
        // them in the file by searching.
        ok = ok && TIFFWriteRawStrip(tiff, 0, const_cast<char*>(preview.constData()), preview.size()) >= 0;
        ok = ok && TIFFWriteDirectory(tiff) == 1;
    }
    // Runs after a failed write too, so the handle is released on each path that opened it.
    TIFFClose(tiff);
    return ok;
}

// The size must match the preview tags that writeRawFile sets, which is why both use the same
// constants.
QByteArray previewJpeg()
{
    EncodeOptions options;
    options.width = kPreviewWidth;
    options.height = kPreviewHeight;
    options.quality = 95;
    return encode(options);
}

// A side of -1 stands for no request in that dimension; the tests below use it for one side and
// for both.
ReadImageOptions sized(int width, int height, bool allowThumbnail = true)
{
    ReadImageOptions options;
    options.requestedWidth = width;
    options.requestedHeight = height;
    options.allowThumbnail = allowThumbnail;
    return options;
}

// A preview answer is a success with extra information, so tests compare the whole result and can
// tell it from a plain success.
const ReadImageResult kFromPreview(GenericResultCode::SucceededWithInfo, ReadImageSuccessInfo::FromThumbnail);
// A full read of a camera that has no camera profile.
const ReadImageResult kNeedsDevelopment(GenericResultCode::Failed, ReadImageSuccessInfo::Info(0),
                                        ReadImageFailReason::Unsupported);
// A readable file that LibRaw cannot open.
const ReadImageResult kHeaderUnreadable;
const ReadImageResult kFileNotFound(GenericResultCode::Failed, ReadImageSuccessInfo::Info(0),
                                    ReadImageFailReason::NoReason, ReadImageFailInfo::FileNotFound);

class RawImageIO2Test : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so tests can rely on rawFile being
    // there.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        preview = previewJpeg();
        rawFile = dir.filePath(QStringLiteral("frame.nef"));
        ASSERT_TRUE(writeRawFile(rawFile, preview));
    }

    // Gives the same bytes another name, so a change in behaviour can be put down to the
    // extension. QFile::copy does not overwrite, so the name must be unused.
    QString copyAs(const QString& name)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(QFile::copy(rawFile, path));
        return path;
    }

    QTemporaryDir dir;
    QByteArray preview;
    QString rawFile;
};

} // namespace

TEST_F(RawImageIO2Test, SizedReadsAreAnsweredFromTheEmbeddedPreview)
{
    struct Case {
        int width, height;
        QSize expected;
    };
    // The full preview size, then a half, a quarter and an eighth of it.
    const Case cases[] = {
        {kPreviewWidth, kPreviewHeight, QSize(kPreviewWidth, kPreviewHeight)},
        {80, 60, QSize(80, 60)},
        {40, 30, QSize(40, 30)},
        {20, 15, QSize(20, 15)},
    };
    for (const Case& c : cases) {
        BFImageBufferPtr output;
        EXPECT_EQ(RawImageIO2(rawFile).readImage(output, sized(c.width, c.height)), kFromPreview) << c.width;
        ASSERT_TRUE(output);
        EXPECT_EQ(QSize(output->Width(), output->Height()), c.expected);
        EXPECT_TRUE(output->userFlag);
        EXPECT_EQ(output->bytesPerSample, 1);
        EXPECT_EQ(output->organization.colorChannels, 3);
    }
    BFImageBufferPtr output;
    ASSERT_TRUE(RawImageIO2(rawFile).readImage(output, sized(kPreviewWidth, kPreviewHeight)).Succeeded());
    ASSERT_TRUE(output);
    // JPEG is lossy, so the content is held to a small mean difference and not to equality.
    EXPECT_LT(meanDifference(*output, *makeImage8(kPreviewWidth, kPreviewHeight)), 4.0);
}

TEST_F(RawImageIO2Test, ReadsThatNeedTheSensorDataAreNotAnsweredFromThePreview)
{
    struct Case {
        ReadImageOptions options;
        const char* what;
    };
    // Each row breaks one condition for using the preview. The 400 x 300 request, for instance, is
    // larger than the 160 x 120 that is stored.
    const Case cases[] = {
        {ReadImageOptions(), "no size"},
        {sized(-1, -1, true), "no size, thumbnails allowed"},
        {sized(80, 60, false), "thumbnails not allowed"},
        {sized(400, 300, true), "preview smaller than asked"},
        {sized(80, -1, true), "one dimension only"},
    };
    for (const Case& c : cases) {
        BFImageBufferPtr output = std::make_shared<BFImageBuffer>(PixelOrganization(), IntRect(0, 0, 2, 2), 1);
        // No profile is registered for this camera, so the full read fails with this result. Here
        // it is the sign that the reader passed over the preview.
        EXPECT_EQ(RawImageIO2(rawFile).readImage(output, c.options), kNeedsDevelopment) << c.what;
        EXPECT_FALSE(output) << c.what;
    }
    BFImageBufferPtr output;
    // The request for 80 x 60 succeeds in the test above; the false given to the constructor is
    // what turns previews off.
    EXPECT_EQ(RawImageIO2(rawFile, false).readImage(output, sized(80, 60)), kNeedsDevelopment);
    EXPECT_FALSE(output);
}

TEST_F(RawImageIO2Test, PreviewTakesTheRawFilesOrientationUnlessOverridden)
{
    const QString turned = dir.filePath(QStringLiteral("turned.nef"));
    ASSERT_TRUE(writeRawFile(turned, preview, 6));
    struct Case {
        const QString* path;
        int orientation;
        QSize expected;
    };
    // Orientation 0 takes the file's own value, and any other overrides it. The turned file is
    // upright at 120 x 160, but asked for with 1 it stays 160 x 120 as stored.
    const Case cases[] = {
        {&turned, 0, QSize(kPreviewHeight, kPreviewWidth)},
        {&turned, 1, QSize(kPreviewWidth, kPreviewHeight)},
        {&rawFile, 0, QSize(kPreviewWidth, kPreviewHeight)},
        {&rawFile, 8, QSize(kPreviewHeight, kPreviewWidth)},
    };
    for (const Case& c : cases) {
        // The request is given in upright dimensions, after the turn, so width and height are
        // already swapped for the rotated cases.
        ReadImageOptions options = sized(c.expected.width(), c.expected.height());
        options.orientation = c.orientation;
        BFImageBufferPtr output;
        EXPECT_EQ(RawImageIO2(*c.path).readImage(output, options), kFromPreview) << c.orientation;
        ASSERT_TRUE(output);
        EXPECT_EQ(QSize(output->Width(), output->Height()), c.expected) << c.orientation;
    }
}

TEST_F(RawImageIO2Test, Cr3PreviewIsTakenWhateverItsSize)
{
    const QString cr3 = copyAs(QStringLiteral("frame.CR3"));
    BFImageBufferPtr output;
    // The same bytes named .nef refuse this request because the preview is too small, so the rule
    // hangs on the extension.
    EXPECT_EQ(RawImageIO2(cr3).readImage(output, sized(400, 300)), kFromPreview);
    ASSERT_TRUE(output);
    EXPECT_TRUE(output->userFlag);
    EXPECT_GE(output->Width(), kPreviewWidth);
}

TEST_F(RawImageIO2Test, FileWithoutPreviewGoesToTheFullRead)
{
    const QString path = dir.filePath(QStringLiteral("nopreview.nef"));
    // An empty array makes writeRawFile leave out the sub-IFD.
    ASSERT_TRUE(writeRawFile(path, QByteArray()));
    BFImageBufferPtr output;
    EXPECT_EQ(RawImageIO2(path).readImage(output, sized(20, 15)), kNeedsDevelopment);
    EXPECT_FALSE(output);
}

TEST_F(RawImageIO2Test, SizeAndCameraNeutralComeFromTheRawHeader)
{
    RawImageIO2 reader(rawFile);
    QSize size;
    EXPECT_EQ(reader.readImageSize(size, true), ReadImageResult(GenericResultCode::Succeeded));
    // The size is that of the raw image, not the larger preview's 160 x 120.
    EXPECT_EQ(size, QSize(kRawWidth, kRawHeight));
    double r = 0, g = 0, b = 0;
    ASSERT_TRUE(reader.readCameraNeutral(r, g, b));
    EXPECT_NEAR(r, 0.5, 1e-6);
    EXPECT_NEAR(g, 1.0, 1e-6);
    EXPECT_NEAR(b, 0.75, 1e-6);
    // No camera profile for this camera: D50.
    double x = -1, y = -1;
    // A false return still fills both outputs. They start at -1, so the D50 values must have been
    // written by the call.
    EXPECT_FALSE(reader.readWhiteXY(x, y));
    EXPECT_EQ(x, 0.3457);
    EXPECT_EQ(y, 0.3585);
}

TEST_F(RawImageIO2Test, DamagedAndMissingFilesFailWithTheirCodes)
{
    const QByteArray bytes = readFile(rawFile);
    ASSERT_GT(bytes.size(), 1000);
    QByteArray brokenPreview = bytes;
    const int at = bytes.indexOf(preview);
    ASSERT_GE(at, 0);
    // Keeps the first two bytes, the JPEG start marker, and ruins the rest. The TIFF structure
    // around it is intact, so LibRaw still opens the file and just the preview fails to decode.
    for (int i = at + 2; i < at + preview.size(); ++i)
        brokenPreview[i] = char(0xFF);

    struct Case {
        const char* name;
        QByteArray bytes;
        bool write;
        ReadImageResult expected;
    };
    // The broken preview is the one case that gets past the header: the reader gives up on the
    // preview and goes on to the full read, which then lacks a profile.
    const Case cases[] = {
        {"missing.nef", QByteArray(), false, kFileNotFound},
        {"empty.nef", QByteArray(), true, kHeaderUnreadable},
        {"text.cr2", QByteArray("no camera wrote this file, it is only text"), true, kHeaderUnreadable},
        {"tiffheader.nef", bytes.left(8), true, kHeaderUnreadable},
        {"jpeg.cr3", preview, true, kHeaderUnreadable},
        {"truncated.nef", bytes.left(bytes.size() / 2), true, kHeaderUnreadable},
        {"brokenpreview.nef", brokenPreview, true, kNeedsDevelopment},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        if (c.write) {
            ASSERT_TRUE(writeFile(path, c.bytes));
        }
        // No size, a size the preview covers and one it does not: the result must be the same
        // whichever way the read would go.
        for (const ReadImageOptions& options : {ReadImageOptions(), sized(40, 30), sized(400, 300)}) {
            BFImageBufferPtr output;
            EXPECT_EQ(RawImageIO2(path).readImage(output, options), c.expected) << c.name;
            EXPECT_FALSE(output) << c.name;
        }
        // The file with the broken preview is left out because its header is still readable. For
        // the others, size and neutral fail and leave the caller's values alone, even when the
        // file is missing.
        if (c.expected != kNeedsDevelopment) {
            RawImageIO2 reader(path);
            QSize size(5, 5);
            EXPECT_EQ(reader.readImageSize(size, false), ReadImageResult()) << c.name;
            EXPECT_EQ(size, QSize(5, 5)) << c.name;
            double r = 9, g = 9, b = 9;
            EXPECT_FALSE(reader.readCameraNeutral(r, g, b)) << c.name;
            EXPECT_EQ(r, 9) << c.name;
        }
    }
}

TEST_F(RawImageIO2Test, ConcurrentReadsEachGetTheirOwnPreview)
{
    constexpr int kThreads = 8;
    constexpr int kReadsPerThread = 10;
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kReadsPerThread; ++i) {
                // Neighbouring threads ask for different sizes in the same round and each thread
                // alternates, so a preview handed to the wrong reader would show in its
                // dimensions.
                const int width = (t + i) % 2 ? 80 : 40;
                BFImageBufferPtr output;
                const ReadImageResult result = RawImageIO2(rawFile).readImage(output, sized(width, width * 3 / 4));
                if (result == kFromPreview && output && output->Width() == width && output->Height() == width * 3 / 4)
                    ++good;
            }
        });
    }
    // All threads must finish before the count is read and before the locals they capture by
    // reference go away.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(good.load(), kThreads * kReadsPerThread);
}

TEST_F(RawImageIO2Test, AbortBeforeStartIsReportedAsAborted)
{
    auto progress = std::make_shared<ProgressAbortDelegate>();
    // Set before the read begins, so an abort must win even over a request that the preview could
    // answer.
    progress->SetAbortRequested(true);
    ReadImageOptions options = sized(80, 60);
    options.progress = progress;
    BFImageBufferPtr output;
    EXPECT_EQ(RawImageIO2(rawFile).readImage(output, options).code, GenericResultCode::Aborted);
    EXPECT_FALSE(output);
}

TEST_F(RawImageIO2Test, FullReadDevelopsCamerasWithAProfile)
{
    RawTestFiles::InstalledManager installed;
    // Must come before the read: without a matching profile the same call ends in
    // kNeedsDevelopment.
    installed.manager().addProfile(RawTestFiles::makeProfile("Brackenfold", "Test"));
    const QString turned = dir.filePath(QStringLiteral("turned.nef"));
    ASSERT_TRUE(writeRawFile(turned, preview, 6));
    BFImageBufferPtr output;
    EXPECT_EQ(RawImageIO2(turned).readImage(output, ReadImageOptions()), ReadImageResult(GenericResultCode::Succeeded));
    ASSERT_TRUE(output);
    EXPECT_EQ(output->bytesPerSample, 2);
    EXPECT_EQ(output->organization.colorChannels, 3);
    EXPECT_FALSE(output->organization.auxData.empty());
    // Upright: the file's orientation applied to the developed 62 x 46.
    EXPECT_EQ(QSize(output->Width(), output->Height()), QSize(46, 62));

    RawImageIO2 reader(turned);
    double x = 0, y = 0;
    EXPECT_TRUE(reader.readWhiteXY(x, y));
    // Differs from the D50 fallback, so the white point was derived with the profile.
    EXPECT_NE(x, 0.3457);
    QSize size;
    EXPECT_EQ(reader.readImageSize(size, false), ReadImageResult(GenericResultCode::Succeeded));
    // The reported size follows the orientation but is the full 48 x 64, not the 46 x 62 that
    // development delivers, so don't size a buffer for developed pixels by assuming the two agree.
    EXPECT_EQ(size, QSize(kRawHeight, kRawWidth));
}

TEST(RawImageIO2Factory, RawPathsAndTypesGiveTheRawFront)
{
    // None of these paths exists, so the choice has to rest on the name, with the extension in
    // either case.
    for (const char* name : {"/nonexistent/a.cr2", "/nonexistent/b.NEF", "/nonexistent/c.cr3", "/nonexistent/d.arw"}) {
        // The cast gives null for any other reader class, which the assertion then reports by
        // name.
        std::shared_ptr<RawImageIO2> reader = std::dynamic_pointer_cast<RawImageIO2>(
            ImageIO2::create(QString::fromLatin1(name)));
        ASSERT_TRUE(reader) << name;
        EXPECT_TRUE(reader->usesPreviews());
    }
    for (int type : {1, 2, 7}) {
        std::shared_ptr<RawImageIO2> writer = std::dynamic_pointer_cast<RawImageIO2>(ImageIO2::createForType(type));
        ASSERT_TRUE(writer) << type;
        EXPECT_TRUE(writer->usesPreviews());
        // A reader made from a type number has no file yet, so its path must stay empty.
        EXPECT_TRUE(writer->path.isEmpty());
    }
}
