// Reading JPEG files: round trips through the writer, DCT-scaled sizes, ICC
// profiles, Exif orientation and colour space, unsupported layouts.
#include <gtest/gtest.h>

#include "JpegImageIO2.h"
#include "JpegTestFiles.h"
#include "ProgressAbortDelegate.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <exiv2/exiv2.hpp>
#include <jpeglib.h>

using namespace JpegTestFiles;

namespace {

// GoogleTest builds a new fixture for each test, so every test has a temporary directory of its
// own and file names may repeat between tests.
class JpegReadTest : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }

    // Uses EXPECT because ASSERT cannot return from a function with a result. After a failed write
    // the path is still returned, and the test goes on to fail at its read.
    QString writeJpeg(const QString& name, const BFImageBufferPtr& image, int quality = 95)
    {
        JpegImageIO2 writer{QString()};
        ImageSaveOptions options;
        options.jpegQuality = quality;
        writer.setSaveOptions(options);
        const QString file = path(name);
        EXPECT_EQ(writer.writeImage(image, file, nullptr).code, GenericResultCode::Succeeded);
        return file;
    }

    QString writeBytes(const QString& name, const QByteArray& bytes)
    {
        const QString file = path(name);
        EXPECT_TRUE(writeFile(file, bytes));
        return file;
    }

    // The default -1 stands for no request in that direction, which gives the full size.
    static ReadImageResult read(const QString& file, BFImageBufferPtr& output, int width = -1, int height = -1)
    {
        ReadImageOptions options;
        options.requestedWidth = width;
        options.requestedHeight = height;
        return JpegImageIO2(file).readImage(output, options);
    }

    // Metadata is read before the edit because writeMetadata stores the whole set held in memory;
    // tags that were not loaded would be lost from the file.
    static void setExif(const QString& file, const std::function<void(Exiv2::ExifData&)>& edit)
    {
        auto image = Exiv2::ImageFactory::open(file.toStdString());
        image->readMetadata();
        edit(image->exifData());
        image->writeMetadata();
    }

    // Removes the directory and its files when the fixture is destroyed.
    QTemporaryDir dir_;
};

// JPEG is lossy, so the pixels are held to a mean difference instead of equality. The layout and
// the result code are compared exactly.
TEST_F(JpegReadTest, RgbRoundTripStaysWithinQualityBound)
{
    BFImageBufferPtr source = makeImage8(96, 64);
    const QString file = writeJpeg("rgb.jpg", source);

    BFImageBufferPtr output;
    const ReadImageResult result = read(file, output);
    ASSERT_EQ(result, ReadImageResult(GenericResultCode::SucceededWithInfo, ReadImageSuccessInfo::FullDecode));
    ASSERT_TRUE(output);
    EXPECT_EQ(output->organization.colorModel, ColorModelRGB);
    EXPECT_EQ(output->organization.colorChannels, 3);
    EXPECT_EQ(output->bytesPerSample, 1);
    EXPECT_LT(meanDifference(*source, *output), 2.0);
}

TEST_F(JpegReadTest, GreyRoundTripGivesOneChannel)
{
    BFImageBufferPtr source = makeImage8(80, 50, true);
    const QString file = writeJpeg("grey.jpg", source);

    BFImageBufferPtr output;
    ASSERT_TRUE(read(file, output).Succeeded());
    EXPECT_EQ(output->organization.colorModel, ColorModelGray);
    EXPECT_EQ(output->organization.colorChannels, 1);
    EXPECT_LT(meanDifference(*source, *output), 2.0);
}

// The writer has to bring 16-bit samples down to 8 bits. The same pattern made with 8 bits is the
// reference, with a slightly wider bound than the 8-bit round trips have.
TEST_F(JpegReadTest, SixteenBitInputIsScaledNotWrapped)
{
    BFImageBufferPtr wide = makeImage16(64, 40, 65535);
    // Full scale must stay white, not wrap to a dark value.
    for (int c = 0; c < 3; ++c)
        *TypedSample<unsigned short>(*wide, 0, 0, c) = 65535;
    const QString file = writeJpeg("wide.jpg", wide);

    BFImageBufferPtr output;
    ASSERT_TRUE(read(file, output).Succeeded());
    EXPECT_LT(meanDifference(*makeImage8(64, 40), *output), 2.5);
    // The white pixel is one of 64 x 40 = 2560 and hardly moves the mean, so it is checked by
    // itself. The bound is 200 and not 255 because the coding blends it with the other pixels of
    // its block.
    EXPECT_GT(int(*TypedSample<unsigned char>(*output, 0, 0, 0)), 200);
}

TEST_F(JpegReadTest, ReadsJpegsFromMemory)
{
    BFImageBufferPtr output;
    const QByteArray bytes = encode({});
    ASSERT_TRUE(JpegImageIO2::decodeJpegBytes(bytes, output, ReadImageOptions(), false).Succeeded());
    EXPECT_EQ(output->Width(), 64);
    EXPECT_EQ(output->Height(), 48);

    // An empty array fails as DecoderError, unlike a file that does not exist, which fails as
    // HeaderUnreadable (see MissingFileFailsWithoutImage).
    output.reset();
    EXPECT_EQ(JpegImageIO2::decodeJpegBytes(QByteArray(), output, ReadImageOptions(), false),
              ReadImageResult(GenericResultCode::Failed, ReadImageSuccessInfo::NoInfo,
                              ReadImageFailReason::CorruptData, ReadImageFailInfo::DecoderError));
}

// A requested size, with -1 for a side left open, and the size the decode must then deliver.
struct ScaleCase {
    int requestedWidth;
    int requestedHeight;
    int width;
    int height;
};

// Encoding 4000 x 3000 pixels is slow, so the file is made once for the suite and shared by the
// cases, which just read it.
class JpegScaleTest : public ::testing::TestWithParam<ScaleCase>
{
protected:
    static void SetUpTestSuite()
    {
        dir_ = new QTemporaryDir;
        EncodeOptions options;
        options.width = 4000;
        options.height = 3000;
        options.quality = 75;
        file_ = dir_->filePath("big.jpg");
        writeFile(file_, encode(options));
    }
    static void TearDownTestSuite()
    {
        // Deleting the object also deletes the directory with the shared file.
        delete dir_;
        dir_ = nullptr;
    }

    static QTemporaryDir* dir_;
    static QString file_;
};

// Static members need a definition outside the class. The directory is created in SetUpTestSuite,
// not here, so that it exists only while the suite runs.
QTemporaryDir* JpegScaleTest::dir_ = nullptr;
QString JpegScaleTest::file_;

// Scales go in steps of 1/8 and round up, so the result is at least as large as the request. For
// 1001 x 750 the width needs 1001 / 4000 * 8 = 2.002 eighths, hence 3/8: 1500 x 1125. For 2000 x
// 10 the width needs 4/8 and the height 1/8, and the larger one wins.
TEST_P(JpegScaleTest, DecodesAtTheSmallestScaleThatReachesTheRequest)
{
    const ScaleCase c = GetParam();
    ReadImageOptions options;
    options.requestedWidth = c.requestedWidth;
    options.requestedHeight = c.requestedHeight;
    BFImageBufferPtr output;
    const ReadImageResult result = JpegImageIO2(file_).readImage(output, options);
    ASSERT_EQ(result.code, GenericResultCode::SucceededWithInfo);
    EXPECT_EQ(output->Width(), c.width);
    EXPECT_EQ(output->Height(), c.height);
}

INSTANTIATE_TEST_SUITE_P(Sizes, JpegScaleTest,
                         ::testing::Values(ScaleCase{400, 300, 500, 375},      // below 1/8: 1/8
                                           ScaleCase{500, 375, 500, 375},      // exactly 1/8
                                           ScaleCase{1000, 750, 1000, 750},    // 1/4
                                           ScaleCase{1001, 750, 1500, 1125},   // just above 1/4: 3/8
                                           ScaleCase{2000, 1500, 2000, 1500},  // 1/2
                                           ScaleCase{2000, 10, 2000, 1500},    // the larger ratio counts
                                           ScaleCase{3500, 2600, 3500, 2625},  // 7/8
                                           ScaleCase{4000, 3000, 4000, 3000},  // the image size: full
                                           ScaleCase{-1, -1, 4000, 3000},      // no request: full
                                           ScaleCase{-1, 375, 500, 375}));     // height only

// The request is 6.4 times the thumbnail in both directions. With the last argument true this is a
// failure, so that a caller can turn to the main image instead of showing a blurred one.
TEST_F(JpegReadTest, ThumbnailThatWouldNeedEnlargingIsTooSmall)
{
    EncodeOptions small;
    small.width = 160;
    small.height = 120;
    ReadImageOptions options;
    options.requestedWidth = 1024;
    options.requestedHeight = 768;
    BFImageBufferPtr output;
    const ReadImageResult result = JpegImageIO2::decodeJpegBytes(encode(small), output, options, true);
    EXPECT_EQ(result.failReason, ReadImageFailReason::SizeLimit);
    EXPECT_EQ(result.failInfo, ReadImageFailInfo::ThumbnailTooSmall);
}

TEST_F(JpegReadTest, EmbedsProfileOverSeveralChunksAndReadsItBack)
{
    const std::vector<unsigned char> profile = largeRgbProfile(150000);
    // The profile must be longer than two full chunks, 131038 bytes, or the count of three below
    // would not hold.
    ASSERT_GT(profile.size(), 2 * 65519u);
    BFImageBufferPtr image = makeImage8(40, 30);
    image->organization.SetEmbeddedProfile(std::make_shared<PixelOrganization::ProfileData>(profile));
    const QString file = writeJpeg("profile.jpg", image);

    const QList<QByteArray> chunks = markerPayloads(readFile(file), JPEG_APP0 + 2);
    ASSERT_EQ(chunks.size(), 3);
    EXPECT_EQ(chunks[0].size(), 14 + 65519);
    EXPECT_EQ(chunks[1].size(), 14 + 65519);
    // The last chunk holds what two full ones leave over, plus its 14 header bytes.
    EXPECT_EQ(chunks[2].size(), 14 + int(profile.size()) - 2 * 65519);
    EXPECT_EQ(int(chunks[2][12]), 3);
    EXPECT_EQ(int(chunks[2][13]), 3);

    BFImageBufferPtr output;
    ASSERT_TRUE(read(file, output).Succeeded());
    // The colour space becomes the marker value for an embedded profile, and the bytes themselves
    // are in iccProfile. Both have to be set together.
    EXPECT_EQ(output->organization.colorSpace, PixelOrganization::kColorSpaceEmbeddedProfile);
    ASSERT_TRUE(output->organization.iccProfile);
    EXPECT_EQ(*output->organization.iccProfile, profile);
}

// The number 1002 is not kept in the file: the writer stores a profile for it, and the read
// reports an embedded profile instead of the number.
TEST_F(JpegReadTest, StandardColourSpacesAreWrittenAsTheirProfiles)
{
    BFImageBufferPtr image = makeImage8(32, 32);
    image->organization.SetColorSpace(1002);
    BFImageBufferPtr output;
    ASSERT_TRUE(read(writeJpeg("adobe.jpg", image), output).Succeeded());
    EXPECT_EQ(output->organization.colorSpace, PixelOrganization::kColorSpaceEmbeddedProfile);
    ASSERT_TRUE(output->organization.iccProfile);
    // An ICC header alone takes 128 bytes, so a usable profile must be longer.
    EXPECT_GT(output->organization.iccProfile->size(), 128u);
}

// How the chunks of a profile are numbered: (number, count) per chunk.
struct ChunkCase {
    // Becomes part of the test name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::vector<std::pair<int, int>> chunks;
    bool readsProfile;
};

class JpegIccChunkTest : public ::testing::TestWithParam<ChunkCase>
{
};

// The profile is cut into three parts and wrapped in chunks numbered as the case says. A profile
// is taken when each number from 1 to the count occurs once and the counts agree; the order in the
// file does not matter.
TEST_P(JpegIccChunkTest, OnlyWholeProfilesAreTaken)
{
    const std::vector<unsigned char> profile = largeRgbProfile(3000);
    const QByteArray bytes(reinterpret_cast<const char*>(profile.data()), int(profile.size()));
    const int parts = 3;
    // Rounds up so that three parts cover all bytes: 3001 bytes would give parts of 1001, 1001 and
    // 999, since mid() stops at the end.
    const int partSize = (bytes.size() + parts - 1) / parts;
    EncodeOptions options;
    for (const auto& chunk : GetParam().chunks) {
        // Numbers outside 1..3 still get real profile bytes: 0 takes the first part and 4 the
        // last. The case then fails for its numbering and not for missing data.
        const int index = std::max(0, std::min(parts - 1, chunk.first - 1));
        options.markers.append(iccChunk(chunk.first, chunk.second, bytes.mid(index * partSize, partSize)));
    }
    BFImageBufferPtr output;
    const ReadImageResult result = JpegImageIO2::decodeJpegBytes(encode(options), output, ReadImageOptions(), false);
    // A broken profile does not fail the read. The image is delivered with the default colour
    // space 1000.
    ASSERT_TRUE(result.Succeeded());
    if (GetParam().readsProfile) {
        EXPECT_EQ(output->organization.colorSpace, PixelOrganization::kColorSpaceEmbeddedProfile);
        EXPECT_EQ(*output->organization.iccProfile, profile);
    } else {
        EXPECT_EQ(output->organization.colorSpace, 1000);
        EXPECT_FALSE(output->organization.iccProfile);
    }
}

// The lambda names each test after its case, so a failure shows which numbering broke.
INSTANTIATE_TEST_SUITE_P(Numbering, JpegIccChunkTest,
                         ::testing::Values(ChunkCase{"InOrder", {{1, 3}, {2, 3}, {3, 3}}, true},
                                           ChunkCase{"OutOfOrder", {{3, 3}, {1, 3}, {2, 3}}, true},
                                           ChunkCase{"OneMissing", {{1, 3}, {3, 3}}, false},
                                           ChunkCase{"Repeated", {{1, 3}, {2, 3}, {2, 3}, {3, 3}}, false},
                                           ChunkCase{"NumberZero", {{0, 3}, {1, 3}, {2, 3}, {3, 3}}, false},
                                           ChunkCase{"AboveCount", {{1, 3}, {2, 3}, {3, 3}, {4, 3}}, false},
                                           ChunkCase{"CountsDisagree", {{1, 3}, {2, 4}, {3, 3}}, false},
                                           ChunkCase{"CountZero", {{1, 0}}, false}),
                         [](const ::testing::TestParamInfo<ChunkCase>& info) { return info.param.name; });

TEST_F(JpegReadTest, ProfileOfAnotherColourModelIsDropped)
{
    // A grey JPEG that claims an RGB profile.
    const std::vector<unsigned char> profile = largeRgbProfile(1000);
    // An RGB profile cannot describe one-channel samples. The single chunk is numbered correctly,
    // so it is the colour model that rules the profile out.
    EncodeOptions options;
    options.components = 1;
    options.markers.append(iccChunk(1, 1, QByteArray(reinterpret_cast<const char*>(profile.data()),
                                                     int(profile.size()))));
    BFImageBufferPtr output;
    ASSERT_TRUE(JpegImageIO2::decodeJpegBytes(encode(options), output, ReadImageOptions(), false).Succeeded());
    EXPECT_EQ(output->organization.colorSpace, 1000);
}

// Covers both paths that must agree on the orientation: the pixels from readImage and the size
// from readImageSize.
TEST_F(JpegReadTest, ExifOrientationTurnsTheImageUpright)
{
    EncodeOptions options;
    options.width = 64;
    options.height = 32;
    const QString file = writeBytes("turned.jpg", encode(options));
    // Exif stores the orientation as a 16-bit value, and the C++ type assigned here sets the type
    // of the tag.
    setExif(file, [](Exiv2::ExifData& exif) { exif["Exif.Image.Orientation"] = uint16_t(6); });

    // decodeJpeg leaves the pixels as they lie in the file, which gives the reference for the
    // turned image.
    BFImageBufferPtr stored;
    ASSERT_TRUE(JpegImageIO2::decodeJpeg(file, stored, ReadImageOptions(), false).Succeeded());
    BFImageBufferPtr output;
    ASSERT_TRUE(read(file, output).Succeeded());
    EXPECT_EQ(output->Width(), 32);
    EXPECT_EQ(output->Height(), 64);
    // Orientation 6: the stored left column becomes the top row, read right to left.
    EXPECT_EQ(*TypedSample<unsigned char>(*output, 31, 0, 0), *TypedSample<unsigned char>(*stored, 0, 0, 0));
    // In general output (x, y) is stored (y, 31 - x), so output (0, 63) is stored (63, 31). Two
    // opposite corners tell this turn from a mirrored one.
    EXPECT_EQ(*TypedSample<unsigned char>(*output, 0, 63, 1), *TypedSample<unsigned char>(*stored, 63, 31, 1));

    QSize size;
    // The flag selects the size after turning; without it the stored size is returned.
    ASSERT_TRUE(JpegImageIO2(file).readImageSize(size, true).Succeeded());
    EXPECT_EQ(size, QSize(32, 64));
    ASSERT_TRUE(JpegImageIO2(file).readImageSize(size, false).Succeeded());
    EXPECT_EQ(size, QSize(64, 32));
}

// The request is meant for the upright image, 400 x 800, so its sides must be swapped before the
// scale is chosen: 50 x 100 becomes 100 x 50 of the stored 800 x 400, which is 1/8. Unswapped, the
// height would ask for 100 / 400 = 2/8 and the result would be 100 x 200.
TEST_F(JpegReadTest, RequestedSizeFollowsTheOrientation)
{
    EncodeOptions options;
    options.width = 800;
    options.height = 400;
    const QString file = writeBytes("turnedbig.jpg", encode(options));
    setExif(file, [](Exiv2::ExifData& exif) { exif["Exif.Image.Orientation"] = uint16_t(8); });

    BFImageBufferPtr output;
    ASSERT_TRUE(read(file, output, 50, 100).Succeeded());
    EXPECT_EQ(output->Width(), 50);
    EXPECT_EQ(output->Height(), 100);
}

struct ColourSpaceCase {
    int exifColorSpace;
    const char* interoperability;
    int expected;
};

// Takes the parameter through WithParamInterface because TestWithParam would bring in a second
// Test base beside the one of JpegReadTest.
class JpegExifColourSpaceTest : public JpegReadTest, public ::testing::WithParamInterface<ColourSpaceCase>
{
};

TEST_P(JpegExifColourSpaceTest, ColourSpaceComesFromExifWithoutProfile)
{
    const ColourSpaceCase c = GetParam();
    const QString file = writeBytes("space.jpg", encode({}));
    setExif(file, [&](Exiv2::ExifData& exif) {
        exif["Exif.Photo.ColorSpace"] = uint16_t(c.exifColorSpace);
        // Looks at the first character, so a case without an index leaves the tag out of the file
        // altogether.
        if (*c.interoperability)
            exif["Exif.Iop.InteroperabilityIndex"] = std::string(c.interoperability);
    });
    BFImageBufferPtr output;
    ASSERT_TRUE(read(file, output).Succeeded());
    EXPECT_EQ(output->organization.colorSpace, c.expected);
}

// Exif value 1 gives 1000 and value 2 gives 1002. The value 65535 names no space, so the
// interoperability index decides: R03 gives 1002, and the other cases fall back to 1000.
INSTANTIATE_TEST_SUITE_P(Spaces, JpegExifColourSpaceTest,
                         ::testing::Values(ColourSpaceCase{1, "", 1000}, ColourSpaceCase{2, "", 1002},
                                           ColourSpaceCase{65535, "R03", 1002},
                                           ColourSpaceCase{65535, "R98", 1000}, ColourSpaceCase{65535, "", 1000}));

// The full read and both header checks must refuse four components with the same result, so that a
// check made beforehand predicts the read.
TEST_F(JpegReadTest, CmykIsUnsupported)
{
    EncodeOptions options;
    options.components = 4;
    const QByteArray bytes = encode(options);
    const QString file = writeBytes("cmyk.jpg", bytes);
    BFImageBufferPtr output;
    const ReadImageResult expected(GenericResultCode::Failed, ReadImageSuccessInfo::NoInfo,
                                   ReadImageFailReason::Unsupported, ReadImageFailInfo::UnsupportedColorLayout);
    EXPECT_EQ(read(file, output), expected);
    EXPECT_FALSE(output);
    EXPECT_EQ(JpegImageIO2::checkJpegFile(file, true), expected);
    QSize stored;
    // The size is filled in although the layout is refused; 64 x 48 is what encode() makes by
    // default.
    EXPECT_EQ(JpegImageIO2::checkJpegData(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(),
                                          true, &stored),
              expected);
    EXPECT_EQ(stored, QSize(64, 48));
}

TEST_F(JpegReadTest, HeaderCheckAcceptsGoodFiles)
{
    EXPECT_EQ(JpegImageIO2::checkJpegFile(writeBytes("good.jpg", encode({})), true).code,
              GenericResultCode::Succeeded);
    for (int components : {1, 3}) {
        EncodeOptions options;
        // Neither side is a multiple of 8, so a size rounded up to whole blocks would be noticed.
        options.width = 70;
        options.height = 30;
        options.components = components;
        const QByteArray bytes = encode(options);
        QSize stored;
        EXPECT_EQ(JpegImageIO2::checkJpegData(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(),
                                              true, &stored)
                      .code,
                  GenericResultCode::Succeeded)
            << components;
        EXPECT_EQ(stored, QSize(70, 30));
    }
    // A null pointer with length zero must give a failure result, not a crash.
    EXPECT_FALSE(JpegImageIO2::checkJpegData(nullptr, 0, true).Succeeded());
}

// Each way to open the file has to report the failure through its result, and the image pointer
// stays null.
TEST_F(JpegReadTest, MissingFileFailsWithoutImage)
{
    BFImageBufferPtr output;
    const ReadImageResult expected(GenericResultCode::Failed, ReadImageSuccessInfo::NoInfo,
                                   ReadImageFailReason::CorruptData, ReadImageFailInfo::HeaderUnreadable);
    EXPECT_EQ(read(path("none.jpg"), output), expected);
    EXPECT_FALSE(output);
    EXPECT_FALSE(JpegImageIO2::checkJpegFile(path("none.jpg"), false).Succeeded());
    QSize size;
    EXPECT_FALSE(JpegImageIO2(path("none.jpg")).readImageSize(size, false).Succeeded());
}

TEST_F(JpegReadTest, AbortedReadsDeliverNoImage)
{
    EncodeOptions tall;
    tall.height = 400;
    const QString file = writeBytes("tall.jpg", encode(tall));
    ReadImageOptions options;
    options.progress = std::make_shared<ProgressAbortDelegate>();
    // Set before the read starts, so the outcome does not depend on timing.
    options.progress->SetAbortRequested(true);
    BFImageBufferPtr output;
    EXPECT_EQ(JpegImageIO2(file).readImage(output, options).code, GenericResultCode::Aborted);
    EXPECT_FALSE(output);
    // Noticed between rows by the decode core.
    EXPECT_EQ(JpegImageIO2::decodeJpeg(file, output, options, false).code, GenericResultCode::Aborted);
}

// One file is read with three growing requests while allowThumbnail stays on. The size of the
// request alone decides between the 160 x 120 preview and the 1600 x 1200 main image.
TEST_F(JpegReadTest, EmbeddedPreviewAnswersSmallRequests)
{
    EncodeOptions big;
    big.width = 1600;
    big.height = 1200;
    const QString file = writeBytes("withthumb.jpg", encode(big));
    EncodeOptions thumbOptions;
    thumbOptions.width = 160;
    thumbOptions.height = 120;
    const QByteArray thumb = encode(thumbOptions);
    {
        auto image = Exiv2::ImageFactory::open(file.toStdString());
        image->readMetadata();
        // ExifThumb works on the Exif data of the open image, so the thumbnail reaches the file
        // with the writeMetadata call after it.
        Exiv2::ExifThumb(image->exifData())
            .setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(thumb.constData()), thumb.size());
        image->writeMetadata();
    }
    ReadImageOptions options;
    options.requestedWidth = 100;
    options.requestedHeight = 75;
    options.allowThumbnail = true;
    BFImageBufferPtr output;
    const ReadImageResult result = JpegImageIO2(file).readImage(output, options);
    const ReadImageResult fromPreview(GenericResultCode::SucceededWithInfo, ReadImageSuccessInfo::FromThumbnail);
    EXPECT_EQ(result, fromPreview);
    ASSERT_TRUE(output);
    // The preview itself is reduced by DCT scaling (5/8 of 160 x 120).
    EXPECT_EQ(output->Width(), 100);
    EXPECT_EQ(output->Height(), 75);
    // The flag marks an image that came from the preview, so a caller can tell it from a full
    // decode.
    EXPECT_TRUE(output->userFlag);

    // Four times the thumbnail still reaches the request: it is taken.
    options.requestedWidth = 400;
    // This is 2.5 times the preview, below the limit of four.
    options.requestedHeight = 300;
    EXPECT_EQ(JpegImageIO2(file).readImage(output, options), fromPreview);
    EXPECT_TRUE(output->userFlag);

    // Too small even so: the main image is decoded.
    options.requestedWidth = 800;
    // This is 5 times the preview, beyond the limit. The main image meets the request exactly at
    // 4/8 scale: 1600 / 2 = 800.
    options.requestedHeight = 600;
    EXPECT_EQ(JpegImageIO2(file).readImage(output, options).successInfo, ReadImageSuccessInfo::FullDecode);
    EXPECT_EQ(output->Width(), 800);
}

// Each thread has its own file and image, so a failure points to state shared inside the reader or
// writer. Grey and RGB images and two colour spaces are mixed to run different paths side by side.
TEST_F(JpegReadTest, ThreadsReadAndWriteAtTheSameTime)
{
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The loop variable changes while the threads run, so t is captured by value. The rest is
        // captured by reference and must outlive the threads.
        threads.emplace_back([&, t] {
            BFImageBufferPtr image = makeImage8(120, 90, t % 2 == 1);
            image->organization.SetColorSpace(t % 3 == 0 ? 1002 : 1000);
            const QString file = path(QStringLiteral("thread%1.jpg").arg(t));
            for (int i = 0; i < 5; ++i) {
                JpegImageIO2 writer{QString()};
                BFImageBufferPtr output;
                QByteArray bytes;
                ReadImageOptions options;
                options.requestedWidth = 60;
                options.requestedHeight = 45;
                // The conditions are evaluated from left to right: the file is written before it
                // is read, and output is used only after a successful read. 60 x 45 is exactly
                // half of 120 x 90.
                if (!writer.writeImage(image, file, nullptr).Succeeded() ||
                    !JpegImageIO2(file).readImage(output, options).Succeeded() || output->Width() != 60 ||
                    !JpegImageIO2::encodeJpegToMemory(bytes, image, 80).Succeeded())
                    ++failures;
            }
        });
    }
    // All threads must be joined before the count is read and before the locals they refer to are
    // destroyed.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}

namespace {

// Notes every thread that asks whether the read was aborted.
class ThreadNotingAbort : public ProgressAbortDelegate
{
public:
    bool AbortRequested() override
    {
        // Several decoding threads may ask at once, and std::set does not allow concurrent
        // inserts.
        std::lock_guard<std::mutex> lock(mutex);
        threads.insert(std::this_thread::get_id());
        // The base class still gives the answer, so noting the threads does not change the course
        // of the read.
        return ProgressAbortDelegate::AbortRequested();
    }

    std::mutex mutex;
    // The test reads this without the lock, which is fine once readImage has returned.
    std::set<std::thread::id> threads;
};

} // namespace

// 2048 rows make 16 strips. The image is decoded with one thread, with six, and by libjpeg in one
// pass, and all three must agree byte for byte.
TEST_F(JpegReadTest, AFileInRestartStripsDecodesOnTheThreadsTheReadIsGiven)
{
    // The writer codes strips of 128 rows with a restart marker between them.
    const QString file = writeJpeg("strips.jpg", makeImage8(640, 2048));
    BFImageBufferPtr oneThread;
    BFImageBufferPtr manyThreads;
    BFImageBufferPtr onePass;
    ReadImageOptions options;
    auto noting = std::make_shared<ThreadNotingAbort>();
    options.progress = noting;
    options.threadCount = 1;
    ASSERT_TRUE(JpegImageIO2(file).readImage(oneThread, options).Succeeded());
    // The set must hold exactly the calling thread: a limit of one means no helper thread, and an
    // empty set would mean that the abort was not asked for at all.
    EXPECT_EQ(noting->threads, std::set<std::thread::id>{std::this_thread::get_id()});

    options.progress.reset();
    options.threadCount = 6;
    ASSERT_TRUE(JpegImageIO2(file).readImage(manyThreads, options).Succeeded());
    // libjpeg's own decode of the whole stream in one pass.
    ASSERT_TRUE(JpegImageIO2::decodeJpeg(file, onePass, options, false).Succeeded());
    ASSERT_TRUE(oneThread && manyThreads && onePass);
    // std::equal below gets no end for its second range, so the sizes must match before rows are
    // compared.
    ASSERT_EQ(oneThread->area, onePass->area);
    // Rows are found through rowStride because it may be larger than the pixels of a row. The
    // 64-bit product keeps the offset of large images from overflowing.
    const auto row = [](const BFImageBufferPtr& image, int y) {
        return static_cast<const unsigned char*>(image->Values(0)) + int64_t(y) * image->rowStride;
    };
    for (int y = 0; y < onePass->Height(); ++y) {
        const unsigned char* one = row(oneThread, y);
        const unsigned char* many = row(manyThreads, y);
        const unsigned char* reference = row(onePass, y);
        // Compares the three bytes of each pixel and leaves out any padding after the row. ASSERT
        // stops at the first row that differs, which names the strip at fault.
        ASSERT_TRUE(std::equal(reference, reference + onePass->Width() * 3, one)) << "row " << y;
        ASSERT_TRUE(std::equal(reference, reference + onePass->Width() * 3, many)) << "row " << y;
    }
}

// Checks the reader against a file from another encoder, since round trips through the own writer
// could hide an error both sides share.
TEST_F(JpegReadTest, ReadsJpegsWrittenByImageMagick)
{
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty())
        GTEST_SKIP() << "convert is not installed";
    const QString file = path("magick.jpg");
    QProcess process;
    process.start(convert, {QStringLiteral("-size"), QStringLiteral("120x80"), QStringLiteral("gradient:red-blue"),
                            QStringLiteral("-quality"), QStringLiteral("92"), file});
    // A missing format or a timeout says something about the machine and not about the reader, so
    // the test is skipped and not failed.
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0 || !QFile::exists(file))
        GTEST_SKIP() << "convert cannot write JPEG files here";

    BFImageBufferPtr output;
    ASSERT_TRUE(read(file, output).Succeeded());
    EXPECT_EQ(output->Width(), 120);
    EXPECT_EQ(output->Height(), 80);
    // Top row red, bottom row blue.
    EXPECT_GT(*TypedSample<unsigned char>(*output, 60, 0, 0), 200);
    // Lossy coding and the gradient keep the end rows from being pure colours, hence a bound of
    // 200. Checking red at the top and blue at the bottom also catches swapped channels or a
    // flipped image.
    EXPECT_GT(*TypedSample<unsigned char>(*output, 60, 79, 2), 200);
}

} // namespace
