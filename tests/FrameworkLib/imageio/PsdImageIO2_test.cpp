/*
 * Checks QPSDImageIO by writing generated buffers to a temporary folder and reading them back
 * through the ImageIO2 factory, PsdReader, Exiv2 and ImageMagick's convert. patternBuffer()
 * computes samples from their position and sampleAt() fetches them, so most comparisons need no
 * stored reference image. The damage tests write a good file, patch its bytes at offsets worked
 * out from the document layout, and compare the resulting failure codes. Tests built on the
 * PsdImageIO2ImageMagick fixture are skipped when convert is not installed. The launch mode query
 * is set through a static function and outlives the reader objects, so the test that sets it has
 * to clear it again.
 */
#include "QPSDImageIO.h"

#include "ColorManager.h"
#include "FilePathString.h"
#include "ImageIO2.h"
#include "JpegImageIO2.h"
#include "MediaItem.h"
#include "ImageOrientation.h"
#include "ProgressAbortDelegate.h"
#include "PsdDocument.h"
#include "PsdReader.h"
#include "PsdWriter.h"
#include "../../support/ResidentMemory.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
// An absolute path, so PATH plays no part; the ImageMagick fixture looks here before its tests
// run.
const char* const kConvert = "/usr/bin/convert";

// A buffer of width × height with a pattern in every sample; alpha varies too.
BFImageBufferPtr patternBuffer(int width, int height, bool grey, bool alpha, int bytesPerSample, int maximum)
{
    PixelOrganization organization(grey ? ColorModelGray : ColorModelRGB, grey ? 1 : 3, alpha);
    organization.SetColorSpace(1000);
    setImageOrientationCode(organization, 1);
    auto image = std::make_shared<BFImageBuffer>(organization, IntRect(0, 0, width, height), bytesPerSample);
    // The value that stands for full intensity. It may lie below what the sample type can hold, as
    // in the scaling test with 32768 in 16 bits.
    image->maxValue = maximum;
    const int samples = organization.totalChannels;
    for (int y = 0; y < height; ++y) {
        // rowStride is in bytes, so the row is found by bytes first and cast to 16-bit samples
        // afterwards. The 64-bit product keeps large buffers from overflowing int.
        unsigned char* row = static_cast<unsigned char*>(image->data) + int64_t(y) * image->rowStride;
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < samples; ++c) {
                // Sample (5, 7, 1) is 35 + 91 + 41 = 167. With a maximum of 255 larger sums wrap:
                // (40, 28, 3) gives 767, stored as 255. With 65535 the same sum stays 767, so
                // 16-bit patterns of this size hold small values, in alpha too.
                const int value = (x * 7 + y * 13 + c * 41) % (maximum + 1);
                if (bytesPerSample == 2)
                    reinterpret_cast<uint16_t*>(row)[x * samples + c] = uint16_t(value);
                else
                    row[x * samples + c] = uint8_t(value);
            }
        }
    }
    return image;
}

// Returns the stored number without scaling it by maxValue and without a bounds check. Channels
// are interleaved, with alpha after the colours.
int sampleAt(const BFImageBuffer& image, int x, int y, int c)
{
    const unsigned char* row = static_cast<const unsigned char*>(image.data) + int64_t(y) * image.rowStride;
    const int64_t at = int64_t(x) * image.organization.totalChannels + c;
    return image.bytesPerSample == 2 ? reinterpret_cast<const uint16_t*>(row)[at] : row[at];
}

// Reads through the factory, which picks the reader from the path. Without options this is a full
// read. When no reader is found the test is marked as failed and a default result comes back, so
// that null is not dereferenced.
ReadImageResult readPath(const QString& path, BFImageBufferPtr& output, const ReadImageOptions& options = {})
{
    std::shared_ptr<ImageIO2> reader = ImageIO2::create(path);
    EXPECT_TRUE(reader);
    if (!reader)
        return ReadImageResult();
    return reader->read(output, options);
}

// A file that cannot be opened yields an empty array, so callers that need content check the size
// or compare the bytes.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Replaces the whole file. The data reaches the disk when the QFile is destroyed at the end, so
// callers can read the path straight away. A failed assertion ends this helper but not the calling
// test.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// One buffer layout for the round trip; the name becomes part of the test's name.
struct RoundTripCase
{
    const char* name;
    bool grey;
    bool alpha;
    int bytesPerSample;
};

class PsdImageIO2RoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
protected:
    QTemporaryDir dir;
};

TEST_P(PsdImageIO2RoundTrip, ReadsBackWhatItWrote)
{
    const RoundTripCase& c = GetParam();
    const int maximum = c.bytesPerSample == 2 ? 65535 : 255;
    BFImageBufferPtr image = patternBuffer(41, 29, c.grey, c.alpha, c.bytesPerSample, maximum);
    const QString path = dir.filePath("a.psd");
    // Type 9 is the number under which the factory gives a QPSDImageIO, as the factory test
    // further down checks.
    std::shared_ptr<ImageIO2> writer = ImageIO2::createForType(9);
    ASSERT_TRUE(writer);
    ASSERT_EQ(writer->writeImage(image, path, nullptr).code, GenericResultCode::Succeeded);

    BFImageBufferPtr read;
    const ReadImageResult result = readPath(path, read);
    ASSERT_TRUE(result.Succeeded());
    ASSERT_TRUE(read);
    // 0 marks a read of the composite; a read served by the embedded thumbnail reports
    // FromThumbnail instead.
    EXPECT_EQ(result.successInfo, 0);
    EXPECT_EQ(read->Width(), 41);
    EXPECT_EQ(read->Height(), 29);
    EXPECT_EQ(read->bytesPerSample, c.bytesPerSample);
    EXPECT_EQ(read->maxValue, maximum);
    EXPECT_EQ(read->organization.colorModel, c.grey ? ColorModelGray : ColorModelRGB);
    EXPECT_EQ(read->organization.hasAlpha, c.alpha);
    EXPECT_EQ(read->organization.totalChannels, image->organization.totalChannels);
    // The writer stores the sRGB profile, which comes back attached.
    EXPECT_EQ(read->organization.colorSpace, PixelOrganization::kColorSpaceEmbeddedProfile);
    ASSERT_TRUE(read->organization.iccProfile);
    EXPECT_FALSE(read->organization.iccProfile->empty());
    // The thumbnail reads below come back with this flag set, composite reads with it clear.
    EXPECT_FALSE(read->userFlag);
    // Under partial alpha the composite is stored matted with white: a colour
    // comes back within half a step of the stored sample divided by alpha,
    // and nothing of it is kept where alpha is 0.
    const int alphaIndex = image->organization.colorChannels;
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 41; ++x)
            for (int ch = 0; ch < image->organization.totalChannels; ++ch) {
                // Without alpha a pixel counts as opaque, which sends it to the exact comparison
                // below.
                const int alpha = c.alpha ? sampleAt(*image, x, y, alphaIndex) : maximum;
                // Alpha itself is stored unmatted and must match exactly. In a layout without
                // alpha, ch stays below alphaIndex, so the first condition does not hold there.
                if (ch == alphaIndex || alpha == maximum) {
                    ASSERT_EQ(sampleAt(*read, x, y, ch), sampleAt(*image, x, y, ch)) << x << "," << y << "," << ch;
                } else if (alpha > 0) {
                    // At 8 bits alpha 128 allows 0.5 x 255 / 128 + 0.5, about 1.5, while alpha 1
                    // allows 128. At 16 bits the pattern's alpha is tiny against 65535: alpha 123
                    // allows about 266.9.
                    ASSERT_NEAR(sampleAt(*read, x, y, ch), sampleAt(*image, x, y, ch), 0.5 * maximum / alpha + 0.5)
                        << x << "," << y << "," << ch;
                }
            }
}

INSTANTIATE_TEST_SUITE_P(Table, PsdImageIO2RoundTrip,
                         ::testing::Values(RoundTripCase{"rgb8", false, false, 1},
                                           RoundTripCase{"rgba8", false, true, 1},
                                           RoundTripCase{"rgb16", false, false, 2},
                                           RoundTripCase{"rgba16", false, true, 2},
                                           RoundTripCase{"grey8", true, false, 1},
                                           RoundTripCase{"greyAlpha8", true, true, 1},
                                           RoundTripCase{"grey16", true, false, 2},
                                           RoundTripCase{"greyAlpha16", true, true, 2}),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) {
                             // gtest accepts letters, digits and underscores in these names and
                             // needs them to be unique within the suite.
                             return std::string(info.param.name);
                         });

TEST(PsdImageIO2, SixteenBitSamplesAreScaledFromTheBufferMaximum)
{
    QTemporaryDir dir;
    // Full scale is 32768 here, so a sample v is stored as v x 65535 / 32768. 32768 becomes 65535,
    // and 16384 becomes 32767.5, which is rounded up to 32768. The three samples set below replace
    // the pattern.
    BFImageBufferPtr image = patternBuffer(3, 1, true, false, 2, 32768);
    reinterpret_cast<uint16_t*>(image->data)[0] = 32768;
    reinterpret_cast<uint16_t*>(image->data)[1] = 16384;
    reinterpret_cast<uint16_t*>(image->data)[2] = 0;
    const QString path = dir.filePath("scaled.psd");
    ASSERT_TRUE(QPSDImageIO(QString()).writeImage(image, path, nullptr).Succeeded());
    BFImageBufferPtr read;
    ASSERT_TRUE(readPath(path, read).Succeeded());
    EXPECT_EQ(sampleAt(*read, 0, 0, 0), 65535);
    EXPECT_EQ(sampleAt(*read, 1, 0, 0), 32768);
    EXPECT_EQ(sampleAt(*read, 2, 0, 0), 0);
}

TEST(PsdImageIO2, EmbeddedProfileAndThumbnailAreKept)
{
    QTemporaryDir dir;
    BFImageBufferPtr image = patternBuffer(300, 200, false, false, 1, 255);
    const auto profile = std::make_shared<PixelOrganization::ProfileData>();
    {
        // Any profile bytes travel unchanged; take the sRGB profile a first write stores.
        const QString first = dir.filePath("first.psd");
        // This first write exists to obtain real profile bytes; the buffer carries no embedded
        // profile yet.
        ASSERT_TRUE(QPSDImageIO(QString()).writeImage(image, first, nullptr).Succeeded());
        BFImageBufferPtr read;
        ASSERT_TRUE(readPath(first, read).Succeeded());
        *profile = *read->organization.iccProfile;
    }
    // From here on the buffer brings its own profile, and the second write has to store those
    // bytes instead of choosing a profile by colour space.
    image->organization.SetEmbeddedProfile(profile);
    const QString path = dir.filePath("profile.psd");
    ASSERT_TRUE(QPSDImageIO(QString()).writeImage(image, path, nullptr).Succeeded());

    PsdDocument document;
    // Going to PsdReader directly shows what the file holds, before QPSDImageIO turns it into a
    // buffer.
    ASSERT_EQ(PsdReader::readFile(QFile::encodeName(path).toStdString(), document, PsdReader::Options()),
              PsdReader::Status::Ok);
    EXPECT_EQ(document.iccProfile, *profile);
    // 300 x 200 lies within the preview box, so the thumbnail keeps the image's size. The box
    // itself is tested with a wider image below.
    EXPECT_EQ(document.thumbnailWidth, 300u);
    EXPECT_EQ(document.thumbnailHeight, 200u);
    EXPECT_FALSE(document.thumbnailJpeg.empty());

    // A small request with allowThumbnail takes the thumbnail.
    ReadImageOptions options;
    options.requestedWidth = 160;
    options.requestedHeight = 120;
    options.allowThumbnail = true;
    BFImageBufferPtr thumbnail;
    const ReadImageResult result = readPath(path, thumbnail, options);
    ASSERT_TRUE(result.Succeeded());
    // The request of 160 x 120 is smaller than the 300 x 200 thumbnail, so the thumbnail has
    // enough pixels to serve it.
    EXPECT_EQ(result.successInfo, ReadImageSuccessInfo::FromThumbnail);
    ASSERT_TRUE(thumbnail);
    EXPECT_TRUE(thumbnail->userFlag);

    // Without allowThumbnail the composite is read.
    options.allowThumbnail = false;
    // The requested size is still 160 x 120. With thumbnails forbidden it does not shrink the
    // result: the composite arrives at its full width of 300.
    BFImageBufferPtr composite;
    const ReadImageResult full = readPath(path, composite, options);
    ASSERT_TRUE(full.Succeeded());
    EXPECT_EQ(full.successInfo, 0);
    EXPECT_FALSE(composite->userFlag);
    EXPECT_EQ(composite->Width(), 300);
    EXPECT_EQ(*composite->organization.iccProfile, *profile);
}

// Where a document's composite (its image data section) begins: after the
// header, the colour mode data, the resources and the layers, each led by its
// length.
int compositeOffset(const QByteArray& bytes)
{
    // Lengths are big-endian. The cast to uint8_t is needed because char may be signed: a byte of
    // 0x80 or more would otherwise be sign-extended and set the bits above it.
    const auto u32 = [&](int at) {
        return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
               (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
    };
    // The header is 26 bytes long. In an RGB document without colour mode data the first length is
    // 0, so the resources' length stands at 26 + 4 = 30 and their data begins at 34.
    int at = 26;
    for (int section = 0; section < 3; ++section)
        at += 4 + int(u32(at));
    return at;
}

// A layered document saved without its composite (merged flag 0 and no
// image data section) that keeps its embedded thumbnail.
QByteArray withoutComposite(QByteArray bytes)
{
    // Finds the resource that carries the merged flag. Its signature, id, empty name and length
    // take 4 + 2 + 2 + 4 = 12 bytes, and a 4-byte version number precedes the flag, which puts the
    // flag at offset 16.
    const int version = bytes.indexOf(QByteArray("8BIM\x04\x21", 6));
    EXPECT_GT(version, 0);
    bytes[version + 12 + 4] = 0;
    // Clearing the flag changed no length, so the section walk still finds the composite. The
    // bytes to its left are the document without image data.
    const int at = compositeOffset(bytes);
    EXPECT_LT(at, bytes.size());
    return bytes.left(at);
}

// The browser's small request is served from the embedded thumbnail; a full
// read still has no composite to give.
TEST(PsdImageIO2, ALayeredDocumentWithoutCompositeGivesItsThumbnail)
{
    QTemporaryDir dir;
    const QString written = dir.filePath("written.psd");
    ASSERT_TRUE(QPSDImageIO(QString()).writeImage(patternBuffer(300, 200, false, false, 1, 255), written, nullptr)
                    .Succeeded());
    const QString path = dir.filePath("layers-only.psd");
    writeBytes(path, withoutComposite(fileBytes(written)));
    PsdDocument document;
    // Confirms that the patched file is in the state the test is about, so that the results below
    // are not owed to some other damage.
    ASSERT_EQ(PsdReader::readFile(QFile::encodeName(path).toStdString(), document, PsdReader::Options()),
              PsdReader::Status::NoCompositeImage);

    ReadImageOptions options;
    options.requestedWidth = 160;
    options.requestedHeight = 120;
    options.allowThumbnail = true;
    BFImageBufferPtr thumbnail;
    const ReadImageResult small = readPath(path, thumbnail, options);
    ASSERT_TRUE(small.Succeeded());
    EXPECT_EQ(small.successInfo, ReadImageSuccessInfo::FromThumbnail);
    ASSERT_TRUE(thumbnail);
    EXPECT_TRUE(thumbnail->userFlag);
    // The 300 x 200 thumbnail, decoded no smaller than asked.
    EXPECT_GE(thumbnail->Width(), 160);
    EXPECT_LE(thumbnail->Width(), 300);
    // 300 / 200 = 1.5; the small margin allows for whole-pixel rounding of a reduced decode.
    EXPECT_NEAR(double(thumbnail->Width()) / thumbnail->Height(), 1.5, 0.02);

    // Two requests that a thumbnail must not answer: one forbids it, the other allows it but asks
    // for no particular size (-1), which means the whole image.
    struct Case
    {
        const char* name;
        bool allowThumbnail;
        int width;
        int height;
    } full[] = {{"no thumbnails", false, 160, 120}, {"whole size", true, -1, -1}};
    for (const Case& c : full) {
        options.allowThumbnail = c.allowThumbnail;
        options.requestedWidth = c.width;
        options.requestedHeight = c.height;
        BFImageBufferPtr output;
        const ReadImageResult result = readPath(path, output, options);
        EXPECT_EQ(result.code, GenericResultCode::Failed) << c.name;
        // The failure names the missing composite. The thumbnail is not handed out in its place,
        // so a caller wanting full pixels cannot mistake one for the other.
        EXPECT_EQ(result.failInfo, ReadImageFailInfo::NoCompositeImage) << c.name;
        EXPECT_FALSE(output) << c.name;
    }
}

TEST(PsdImageIO2, ThumbnailFitsThePreviewBox)
{
    QTemporaryDir dir;
    BFImageBufferPtr image = patternBuffer(4000, 300, false, true, 1, 255);
    const QString path = dir.filePath("wide.psd");
    ASSERT_TRUE(QPSDImageIO(QString()).writeImage(image, path, nullptr).Succeeded());
    PsdDocument document;
    PsdReader::Options options;
    // The thumbnail lies among the resources, so the composite need not be decoded for it.
    options.readComposite = false;
    ASSERT_EQ(PsdReader::readFile(QFile::encodeName(path).toStdString(), document, options), PsdReader::Status::Ok);
    // The width is brought down to 2048 and the height follows in proportion: 300 x 2048 / 4000 =
    // 153.6, rounded to 154.
    EXPECT_EQ(document.thumbnailWidth, 2048u);
    EXPECT_EQ(document.thumbnailHeight, 154u);
}

// A JPEG thumbnail is read as sRGB: a deep or transparent image's thumbnail
// is converted into it. Mid grey of ProPhoto RGB (gamma 1.8) is lighter in
// sRGB: linear 0.5^1.8 = 0.287 encodes as 146 of 255.
TEST(PsdImageIO2, ThumbnailsOfDeepOrTransparentImagesAreInSrgb)
{
    struct Case {
        const char* name;
        bool alpha;
        int bytesPerSample;
        // The value each colour channel of the decoded thumbnail should have, on the 8-bit scale.
        int expected;
    };
    const Case cases[] = {
        {"16-bit", false, 2, 146},
        {"8-bit with alpha", true, 1, 146},
        {"8-bit", false, 1, 128},  // kept as it is
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int maximum = c.bytesPerSample == 2 ? 65535 : 255;
        BFImageBufferPtr image = patternBuffer(64, 48, false, c.alpha, c.bytesPerSample, maximum);
        // Changes the label, not the samples; the grey values are written below and are then taken
        // as ProPhoto RGB.
        image->organization.SetColorSpace(ColorManager::kProPhotoRGB);
        const int channels = image->organization.totalChannels;
        for (int y = 0; y < 48; ++y) {
            unsigned char* row = static_cast<unsigned char*>(image->data) + int64_t(y) * image->rowStride;
            for (int i = 0; i < 64 * channels; ++i) {
                const bool alphaSample = c.alpha && i % channels == 3;
                // Half scale is (255 + 1) / 2 = 128 or (65535 + 1) / 2 = 32768. Alpha is opaque,
                // so matting with white leaves the colours alone and the colour conversion is the
                // one thing that can move them.
                const int value = alphaSample ? maximum : (maximum + 1) / 2;
                if (c.bytesPerSample == 2)
                    reinterpret_cast<uint16_t*>(row)[i] = uint16_t(value);
                else
                    row[i] = uint8_t(value);
            }
        }
        const QString path = dir.filePath("prophoto.psd");
        ASSERT_TRUE(QPSDImageIO(QString()).writeImage(image, path, nullptr).Succeeded());
        PsdDocument document;
        PsdReader::Options options;
        options.readComposite = false;
        ASSERT_EQ(PsdReader::readFile(QFile::encodeName(path).toStdString(), document, options),
                  PsdReader::Status::Ok);
        ASSERT_FALSE(document.thumbnailJpeg.empty());
        // An image smaller than the preview box is not enlarged.
        EXPECT_EQ(document.thumbnailWidth, 64u);
        const QByteArray jpeg(reinterpret_cast<const char*>(document.thumbnailJpeg.data()),
                              int(document.thumbnailJpeg.size()));
        BFImageBufferPtr thumbnail;
        ASSERT_TRUE(JpegImageIO2::decodeJpegBytes(jpeg, thumbnail, ReadImageOptions(), false).Succeeded());
        ASSERT_TRUE(thumbnail);
        // The image is one flat colour, so a single pixel in the middle speaks for it. The margin
        // of 3 covers JPEG loss and rounding.
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(sampleAt(*thumbnail, 32, 24, ch), c.expected, 3) << ch;
    }
}

TEST(PsdImageIO2, CarriesTheSourceMetadataOver)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("source.jpg");
    ASSERT_TRUE(JpegImageIO2(QString()).writeImage(patternBuffer(32, 24, false, false, 1, 255), source, nullptr)
                    .Succeeded());
    {
        // The block closes the Exiv2 image before the writer opens the same file as its metadata
        // source.
        Exiv2::Image::AutoPtr jpeg = Exiv2::ImageFactory::open(QFile::encodeName(source).toStdString());
        jpeg->readMetadata();
        jpeg->exifData()["Exif.Image.Artist"] = "Someone";
        jpeg->exifData()["Exif.GPSInfo.GPSLatitudeRef"] = "N";
        jpeg->writeMetadata();
    }

    // Both settings keep the artist and drop the GPS entry; in what is checked here they differ in
    // the Software entry, which 0 keeps and 1 leaves out.
    for (int stripping : {0, 1}) {
        ImageSaveOptions options;
        options.metadataStripping = stripping;
        options.resolution = 240;
        QPSDImageIO writer{QString()};
        writer.setSaveOptions(options);
        const QString path = dir.filePath(QStringLiteral("meta%1.psd").arg(stripping));
        BFImageBufferPtr image = patternBuffer(40, 30, false, false, 1, 255);
        ASSERT_EQ(writer.writeImageWithFileMetadata(image, FilePathString(source), {}, path, nullptr).code,
                  GenericResultCode::Succeeded);

        Exiv2::Image::AutoPtr written = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        written->readMetadata();
        Exiv2::ExifData& exif = written->exifData();
        // Looked up with findKey first because operator[] on Exiv2's data adds a missing key, so
        // it cannot tell whether the entry was there. GPS and Software are tested with findKey for
        // the same reason.
        ASSERT_NE(exif.findKey(Exiv2::ExifKey("Exif.Image.Artist")), exif.end()) << stripping;
        EXPECT_EQ(exif["Exif.Image.Artist"].toString(), "Someone");
        EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitudeRef")), exif.end());
        EXPECT_EQ(exif["Exif.Image.Orientation"].toLong(), 1);
        // The resolution of 240 from the save options, stored as a fraction.
        EXPECT_EQ(exif["Exif.Image.XResolution"].toString(), "240/1");
        const bool software = exif.findKey(Exiv2::ExifKey("Exif.Image.Software")) != exif.end();
        EXPECT_EQ(software, stripping == 0);

        // Pixels, profile and thumbnail are still there.
        PsdDocument document;
        // Read again after the metadata went in, to show that adding it did not disturb the other
        // resources or the image data.
        ASSERT_EQ(PsdReader::readFile(QFile::encodeName(path).toStdString(), document, PsdReader::Options()),
                  PsdReader::Status::Ok);
        EXPECT_FALSE(document.iccProfile.empty());
        EXPECT_FALSE(document.thumbnailJpeg.empty());
        BFImageBufferPtr read;
        ASSERT_TRUE(readPath(path, read).Succeeded());
        // One sample is enough to notice shifted image data: the pattern gives 35 + 91 + 41 = 167
        // at this place.
        EXPECT_EQ(sampleAt(*read, 5, 7, 1), sampleAt(*image, 5, 7, 1));
    }
}

// Records every progress fraction it is given.
class RecordingProgress : public ProgressAbortDelegate
{
public:
    // Appends without sorting or dropping repeats, so the list shows the exact order of the calls.
    void UpdateProgress(double fraction) override { fractions.push_back(fraction); }
    std::vector<double> fractions;
};

TEST(PsdImageIO2, ItemWritesTakeTheItemsFileMetadataAndReportInOrder)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("item.jpg");
    ASSERT_TRUE(JpegImageIO2(QString()).writeImage(patternBuffer(32, 24, false, false, 1, 255), source, nullptr)
                    .Succeeded());
    // Taken before the artist is added, to prove below that the edit really changed the file.
    const QByteArray sourceBytesBefore = fileBytes(source);
    {
        Exiv2::Image::AutoPtr jpeg = Exiv2::ImageFactory::open(QFile::encodeName(source).toStdString());
        jpeg->readMetadata();
        jpeg->exifData()["Exif.Image.Artist"] = "Item owner";
        jpeg->writeMetadata();
    }
    const QByteArray sourceBytes = fileBytes(source);
    ASSERT_NE(sourceBytes, sourceBytesBefore);
    MediaItem item(QUuid::createUuid(), MediaItem::ImageItem);
    // The item is given nothing but its path, so the artist found in the output must have come
    // from the file behind it.
    item.setFilePath(FilePathString(source));

    auto progress = std::make_shared<RecordingProgress>();
    const QString path = dir.filePath("item.psd");
    ASSERT_EQ(QPSDImageIO(QString())
                  .writeImageWithItemMetadata(patternBuffer(40, 30, false, false, 1, 255), item, {}, path, progress)
                  .code,
              GenericResultCode::Succeeded);
    Exiv2::Image::AutoPtr written = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    written->readMetadata();
    EXPECT_EQ(written->exifData()["Exif.Image.Artist"].toString(), "Item owner");
    // The source is opened for its metadata and must not be written to.
    EXPECT_EQ(fileBytes(source), sourceBytes);
    // The whole sequence is pinned, compared as exact doubles. A step added, removed or moved in
    // the writer has to be changed here as well; the values rise steadily and end at 1.
    EXPECT_EQ(progress->fractions, (std::vector<double>{0.15, 0.3, 0.45, 0.5, 0.65, 0.7, 0.8, 0.9, 1.0}));
}

TEST(PsdImageIO2, FailedWriteLeavesTheDestination)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.psd");
    writeBytes(path, "old");
    QPSDImageIO writer{QString()};

    // A layout the writer does not take.
    BFImageBufferPtr planar = patternBuffer(4, 4, false, false, 1, 255);
    // Alters the channel count alone. The buffer still has memory for three samples a pixel, so
    // the layout has to be refused before samples are read by it.
    planar->organization.colorChannels = 4;
    EXPECT_FALSE(writer.writeImage(planar, path, nullptr).Succeeded());
    EXPECT_FALSE(writer.writeImage(nullptr, path, nullptr).Succeeded());
    // An abort.
    auto progress = std::make_shared<ProgressAbortDelegate>();
    // Requested before the write starts, so the first check of the delegate already sees it.
    progress->SetAbortRequested(true);
    EXPECT_EQ(writer.writeImage(patternBuffer(4, 4, false, false, 1, 255), path, progress).code,
              GenericResultCode::Aborted);
    // Neither the refused inputs nor the abort replaced the earlier file.
    EXPECT_EQ(fileBytes(path), QByteArray("old"));
    // A folder that does not exist.
    EXPECT_FALSE(writer.writeImage(patternBuffer(4, 4, false, false, 1, 255), dir.filePath("no/such/a.psd"), nullptr)
                     .Succeeded());
}

TEST(PsdImageIO2, ReadFailuresCarryTheirCodes)
{
    QTemporaryDir dir;
    // Builds a small document of one flat value. Depth 32 and CMYK are encoded as 8-bit RGB and
    // have their header bytes changed afterwards, so those two files are well formed apart from
    // the field under test.
    auto document = [](uint16_t depth, uint16_t mode, bool merged) {
        PsdDocument d;
        d.width = 4;
        d.height = 3;
        d.depth = depth == 32 ? 8 : depth;
        d.colorMode = mode == PsdDocument::CMYK ? uint16_t(PsdDocument::RGB) : mode;
        d.channelCount = 3;
        d.layerName = "Base Layer";
        // Three planes, each of the size the document computes from its width, height and depth.
        d.channels.assign(3, std::vector<uint8_t>(size_t(d.planeBytes()), 9));
        std::vector<uint8_t> bytes;
        PsdWriter::encode(d, bytes);
        QByteArray out(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
        // Header fields are big-endian: depth lies in bytes 22 and 23 and colour mode in 24 and
        // 25, so changing the low byte is enough for these small values.
        if (depth == 32)
            out[23] = 32;
        if (mode == PsdDocument::CMYK)
            out[25] = char(PsdDocument::CMYK);
        // Clears the merged flag at offset 16 of its resource and leaves the image data in the
        // file. The flag alone has to make the reader report that there is no composite.
        if (!merged) {
            const int at = out.indexOf(QByteArray("8BIM\x04\x21", 6));
            out[at + 16] = 0;
        }
        return out;
    };
    struct Case
    {
        const char* name;
        QByteArray bytes;
        ReadImageFailReason::Reason reason;
        ReadImageFailInfo::Info info;
    };
    // The codes separate a colour mode that is not supported, a document that cannot be offered,
    // and damaged data. The truncated case keeps 60 bytes, so the 26-byte header is whole and the
    // failure comes from what follows it.
    const Case cases[] = {
        {"cmyk", document(8, PsdDocument::CMYK, true), ReadImageFailReason::Unsupported, ReadImageFailInfo::NoInfo},
        {"depth32", document(32, PsdDocument::RGB, true), ReadImageFailReason::Unavailable, ReadImageFailInfo::NoInfo},
        {"noComposite", document(8, PsdDocument::RGB, false), ReadImageFailReason::Unavailable,
         ReadImageFailInfo::NoCompositeImage},
        {"notDocument", QByteArray("hello, world"), ReadImageFailReason::Unavailable, ReadImageFailInfo::NoInfo},
        {"truncated", document(8, PsdDocument::RGB, true).left(60), ReadImageFailReason::CorruptData,
         ReadImageFailInfo::DecoderError},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".psd");
        writeBytes(path, c.bytes);
        // Starts with a buffer in place, so the last check of the loop proves that a failed read
        // clears the output.
        BFImageBufferPtr output = patternBuffer(1, 1, true, false, 1, 255);
        const ReadImageResult result = readPath(path, output);
        EXPECT_EQ(result.code, GenericResultCode::Failed) << c.name;
        EXPECT_EQ(result.failReason, c.reason) << c.name;
        EXPECT_EQ(result.failInfo, c.info) << c.name;
        EXPECT_FALSE(output) << c.name;
    }
    BFImageBufferPtr output;
    const ReadImageResult missing = readPath(dir.filePath("missing.psd"), output);
    EXPECT_EQ(missing.failInfo, ReadImageFailInfo::FileNotFound);
}

TEST(PsdImageIO2, DamagedCorpusGivesErrorsAndNoCrash)
{
    QTemporaryDir dir;
    const QString good = dir.filePath("good.psd");
    // Four channels at 16 bits and 17 rows; the row offsets computed below depend on these
    // numbers.
    ASSERT_TRUE(QPSDImageIO(QString()).writeImage(patternBuffer(23, 17, false, true, 2, 65535), good, nullptr)
                    .Succeeded());
    const QByteArray bytes = fileBytes(good);
    ASSERT_GT(bytes.size(), 100);

    std::vector<QByteArray> corpus;
    // Cuts the file at 0, 7, 14 and so on. The length stays below the full size, so no entry is
    // the undamaged file.
    for (int length = 0; length < bytes.size(); length += 7)
        corpus.push_back(bytes.left(length));
    // Overwrites bytes in place on a copy: the total length does not change and patches do not add
    // up.
    auto patched = [&](int at, const QByteArray& value) {
        QByteArray b = bytes;
        b.replace(at, value.size(), value);
        return b;
    };
    // Header positions used here: the channel count at 12, the height at 14 and the width at 18.
    // The colour data length follows the header at 26, and the resources' length stands at 30
    // because this document has no colour mode data.
    corpus.push_back(patched(14, QByteArray("\xFF\xFF\xFF\xFF", 4)));           // huge height
    corpus.push_back(patched(14, QByteArray("\x00\x00\x75\x30", 4)));           // 30000 rows
    corpus.push_back(patched(18, QByteArray("\x00\x00\x75\x30", 4)));           // 30000 columns
    corpus.push_back(patched(12, QByteArray("\x00\x00", 2)));                   // no channels
    corpus.push_back(patched(26, QByteArray("\x7F\xFF\xFF\xFF", 4)));           // colour data length
    corpus.push_back(patched(30, QByteArray("\x00\x00\x00\x05", 4)));           // resources length
    // The composite's first row: its run-length header made too long for the row.
    const int composite = compositeOffset(bytes);
    // After the two compression bytes comes a 2-byte count for each row of each channel: 2 x 4 x
    // 17 = 136 bytes, so the first packed row starts 138 bytes into the section.
    const int firstRow = composite + 2 + 2 * 4 * 17;
    // In this packing 0x81 repeats the next byte 128 times and 0x7F copies the next 128 bytes,
    // while a row holds 23 x 2 = 46 bytes.
    corpus.push_back(patched(firstRow, QByteArray(1, char(0x81))));             // a run past the row
    corpus.push_back(patched(firstRow, QByteArray(1, char(0x7F))));             // a literal past the row
    corpus.push_back(patched(composite + 2, QByteArray("\xFF\xFF", 2)));        // a row count past the data
    corpus.push_back(patched(composite, QByteArray("\x00\x03", 2)));            // unknown compression
    for (size_t i = 0; i < corpus.size(); ++i) {
        // The index keeps the files apart and matches the case number in the messages.
        const QString path = dir.filePath(QStringLiteral("damaged%1.psd").arg(i));
        writeBytes(path, corpus[i]);
        BFImageBufferPtr output;
        const ReadImageResult result = readPath(path, output);
        EXPECT_FALSE(result.Succeeded()) << "case " << i;
        EXPECT_FALSE(output) << "case " << i;
        QSize size;
        // The size read has to survive the damage as well; its result is not checked here, and the
        // two tests after this one compare its verdict.
        QPSDImageIO(path).readImageSize(size, false);
    }
}

// A damaged document: its full read fails as corrupt data, and a small
// request (whose embedded thumbnail would serve) and a size read fail with
// that same result.
void expectSmallReadsRefusedAsAFullRead(const QString& path, const ReadImageOptions& small)
{
    BFImageBufferPtr output;
    const ReadImageResult full = readPath(path, output);
    // Ends the helper when the file reads after all, since there would be no failure to compare
    // with.
    ASSERT_FALSE(full.Succeeded());
    EXPECT_EQ(full.failReason, ReadImageFailReason::CorruptData);
    // The same output variable is passed again; it must still be empty after the second failure.
    const ReadImageResult shown = readPath(path, output, small);
    EXPECT_FALSE(shown.Succeeded());
    EXPECT_FALSE(output);
    EXPECT_EQ(shown.failReason, full.failReason);
    EXPECT_EQ(shown.failInfo, full.failInfo);
    QSize size;
    // Size reads check the image data unless told otherwise, so they reach the same verdict
    // although the header is intact.
    const ReadImageResult sized = QPSDImageIO(path).readImageSize(size, false);
    EXPECT_EQ(sized.failReason, full.failReason);
    EXPECT_EQ(sized.failInfo, full.failInfo);
}

// One reader, one verdict: a document whose composite is damaged (cut
// short, a row that does not decode to its length, row counts past the
// data) gives no thumbnail and no size either, though its embedded
// thumbnail is whole; the window's small request fails as a batch's full
// read does, with the same result.
TEST(PsdImageIO2, ADamagedCompositeGivesNoThumbnailAndNoSizeEither)
{
    QTemporaryDir dir;
    const QString good = dir.filePath("good.psd");
    ASSERT_TRUE(QPSDImageIO(QString()).writeImage(patternBuffer(300, 200, false, false, 1, 255), good, nullptr)
                    .Succeeded());
    const QByteArray bytes = fileBytes(good);
    const int composite = compositeOffset(bytes);
    // The offsets and patches below hold for run-length rows alone; another compression would put
    // different data there.
    ASSERT_EQ(bytes.mid(composite, 2), QByteArray("\x00\x01", 2));  // run-length rows
    // Three channels of 200 rows need 2 x 3 x 200 = 1200 bytes of row counts, after the two
    // compression bytes.
    const int firstRow = composite + 2 + 2 * 3 * 200;
    auto patched = [&](int at, const QByteArray& value) {
        QByteArray b = bytes;
        b.replace(at, value.size(), value);
        return b;
    };
    // In order: the second half of the composite cut off, the first packed row given another
    // control byte, and its row count raised to 65535. The sections before the composite, the
    // thumbnail among them, are left as they were.
    const QList<QByteArray> damaged = {
        bytes.left(composite + (bytes.size() - composite) / 2),
        patched(firstRow, QByteArray(1, char(0x81))),
        patched(composite + 2, QByteArray("\xFF\xFF", 2)),
    };
    ReadImageOptions small;
    small.requestedWidth = 160;
    small.requestedHeight = 120;
    small.allowThumbnail = true;
    BFImageBufferPtr thumbnail;
    // The undamaged file does serve this request from its thumbnail, so the refusals below are due
    // to the damage.
    ASSERT_EQ(readPath(good, thumbnail, small).successInfo, ReadImageSuccessInfo::FromThumbnail);
    for (int i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE(i);
        const QString path = dir.filePath(QStringLiteral("damaged%1.psd").arg(i));
        writeBytes(path, damaged[i]);
        expectSmallReadsRefusedAsAFullRead(path, small);
    }
}

// A thumbnail or a size of a document with a deflated composite checks its
// data as a full read would, inflating them through a small buffer: the
// memory of a row, not of the composite's planes. A damaged stream gives
// the full read's verdict; a size read told that a read of the image
// follows trusts the header.
TEST(PsdImageIO2, ADeflatedCompositeIsCheckedInBoundedMemory)
{
    QTemporaryDir dir;
    PsdDocument document;
    document.width = 4000;
    document.height = 3000;
    document.channelCount = 3;
    // The same number appears in the first two bytes of the image data section, which is asserted
    // further down.
    document.compositeCompression = 2;
    for (int c = 0; c < 3; ++c) {
        std::vector<uint8_t> plane(size_t(document.planeBytes()));
        // A step every 16 columns, the same in each row, shifted by 40 per channel. Sums past 255
        // wrap: column 3999 of the third channel is 249 + 80 = 329, stored as 73.
        for (size_t i = 0; i < plane.size(); ++i)
            plane[i] = uint8_t((i % document.width) / 16 + c * 40);
        document.channels.push_back(std::move(plane));
    }
    QByteArray jpeg;
    {
        // A real JPEG, because the thumbnail must decode for the small request to be served by it.
        QImage small(160, 120, QImage::Format_RGB888);
        small.fill(Qt::darkCyan);
        QBuffer buffer(&jpeg);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && small.save(&buffer, "JPG"));
    }
    document.thumbnailJpeg.assign(jpeg.constData(), jpeg.constData() + jpeg.size());
    document.thumbnailWidth = 160;
    document.thumbnailHeight = 120;
    const QString path = dir.filePath("deflated.psd");
    ASSERT_TRUE(PsdWriter::writeFile(document, QFile::encodeName(path).toStdString()));
    // Lets go of the test's own 36,000,000 bytes of planes before memory is measured.
    document.channels.clear();
    // 36,000,000 / 1,048,576 is about 34.3 MB, so the limit of one eighth used below is about 4.3
    // MB.
    const double wholeMB = 4000.0 * 3000 * 3 / 1048576.0;

    ReadImageOptions small;
    small.requestedWidth = 160;
    small.requestedHeight = 120;
    small.allowThumbnail = true;
    const QString tiny = dir.filePath("tiny.psd");
    ASSERT_TRUE(QPSDImageIO(QString()).writeImage(patternBuffer(40, 30, false, false, 1, 255), tiny, nullptr)
                    .Succeeded());
    // Handed to each measurement: the same kinds of read on a 40 x 30 file, whose pixels hardly
    // weigh anything.
    const auto warmUp = [&] {
        BFImageBufferPtr out;
        readPath(tiny, out, small);
        QSize size;
        QPSDImageIO(tiny).readImageSize(size, false);
    };
    // The measured function also reports whether the read did what it should, so a failed read
    // cannot pass as a cheap one.
    const double thumbnail = peakGrowthMB(warmUp, [&] {
        BFImageBufferPtr out;
        const ReadImageResult read = readPath(path, out, small);
        return read.Succeeded() && read.successInfo == ReadImageSuccessInfo::FromThumbnail && out;
    });
    const double size = peakGrowthMB(warmUp, [&] {
        QSize read;
        return QPSDImageIO(path).readImageSize(read, false).Succeeded() && read == QSize(4000, 3000);
    });
    // The reference: a full read holds the planes.
    const double full = peakGrowthMB(warmUp, [&] {
        BFImageBufferPtr out;
        return readPath(path, out).Succeeded() && out;
    });
    // A negative figure is not a measurement and must not slip through the upper limit that
    // follows.
    EXPECT_GE(thumbnail, 0.0);
    EXPECT_LT(thumbnail, wholeMB / 8) << "the thumbnail took " << thumbnail << " MB; the composite is " << wholeMB;
    EXPECT_GE(size, 0.0);
    EXPECT_LT(size, wholeMB / 8) << "the size took " << size << " MB; the composite is " << wholeMB;
    // Shows that the measurement can see the planes when they are held. Without this, a figure
    // stuck at 0 would satisfy both limits above.
    EXPECT_GT(full, wholeMB) << "the full read took " << full << " MB";

    // Bytes from the middle of the stream on changed: damaged deflate data.
    QByteArray bytes = fileBytes(path);
    const int composite = compositeOffset(bytes);
    // The damage below is meant for a deflate stream, so the section must really hold one.
    ASSERT_EQ(bytes.mid(composite, 2), QByteArray("\x00\x02", 2));
    // XOR with a value other than 0 changes each byte it touches. The first half stays valid, so
    // the damage shows up only when the data is inflated past the middle.
    for (int at = composite + (bytes.size() - composite) / 2; at < bytes.size(); ++at)
        bytes[at] = char(bytes[at] ^ 0x5A);
    const QString damaged = dir.filePath("damaged.psd");
    writeBytes(damaged, bytes);
    expectSmallReadsRefusedAsAFullRead(damaged, small);
    QSize sized;
    QPSDImageIO trusting(damaged);
    // Has to be set before the size read. With the check off the header's size is returned,
    // although the same file was refused just above.
    trusting.setSizeReadChecksData(false);
    ASSERT_TRUE(trusting.readImageSize(sized, false).Succeeded());
    EXPECT_EQ(sized, QSize(4000, 3000));
}

TEST(PsdImageIO2, ReadsTheHeaderSize)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("size.psd");
    ASSERT_TRUE(QPSDImageIO(QString()).writeImage(patternBuffer(31, 19, false, false, 1, 255), path, nullptr)
                    .Succeeded());
    QSize size;
    // The flag checked by default here finds an undamaged composite, so the header's size is given
    // out.
    ASSERT_TRUE(QPSDImageIO(path).readImageSize(size, false).Succeeded());
    EXPECT_EQ(size, QSize(31, 19));
    EXPECT_FALSE(QPSDImageIO(dir.filePath("none.psd")).readImageSize(size, false).Succeeded());
}

class PsdImageIO2ImageMagick : public ::testing::Test
{
protected:
    // Runs before each test of the fixture; skipping here keeps the test body from running.
    void SetUp() override
    {
        if (!QFileInfo(QString::fromLatin1(kConvert)).isExecutable())
            GTEST_SKIP() << "no " << kConvert;
    }
    // True when the process ended by itself within 60 seconds with exit code 0. A program that
    // cannot be started counts as a failure too.
    bool convert(const QStringList& arguments)
    {
        QProcess process;
        process.start(QString::fromLatin1(kConvert), arguments);
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }
    // ImageMagick's reading of a document's composite: 8-bit RGBA samples.
    QByteArray compositeRgba(const QString& path)
    {
        const QString raw = dir.filePath("composite.rgba");
        // Removed first, so that a conversion that writes nothing cannot pass off an earlier
        // result as its own.
        QFile::remove(raw);
        // "[0]" selects the document's first image, which is the composite; the layers come after
        // it. A failure gives an empty array, which the callers' size checks catch.
        return convert({path + "[0]", "-depth", "8", "rgba:" + raw}) ? fileBytes(raw) : QByteArray();
    }
    QTemporaryDir dir;
};

TEST_F(PsdImageIO2ImageMagick, WeReadItsFiles)
{
    struct Case
    {
        const char* name;
        QStringList arguments;
        ColorModel model;
        bool alpha;
        int bytesPerSample;
    };
    // The first and last case set no depth and are expected at two bytes a sample; the middle one
    // asks for 8 bits.
    const Case cases[] = {
        {"grey", {"-size", "64x48", "gradient:"}, ColorModelGray, false, 2},
        {"rgb8", {"-size", "64x48", "gradient:red-blue", "-depth", "8"}, ColorModelRGB, false, 1},
        {"rgba16",
         {"-size", "64x48", "gradient:red-blue", "-alpha", "set", "-channel", "A", "-evaluate", "set", "50%",
          "+channel"},
         ColorModelRGB, true, 2},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".psd");
        ASSERT_TRUE(convert(QStringList(c.arguments) << path)) << c.name;
        BFImageBufferPtr read;
        ASSERT_TRUE(readPath(path, read).Succeeded()) << c.name;
        EXPECT_EQ(read->Width(), 64) << c.name;
        EXPECT_EQ(read->Height(), 48) << c.name;
        EXPECT_EQ(read->organization.colorModel, c.model) << c.name;
        EXPECT_EQ(read->organization.hasAlpha, c.alpha) << c.name;
        EXPECT_EQ(read->bytesPerSample, c.bytesPerSample) << c.name;
        // In these gradients the first channel falls from top to bottom, so rows read in the wrong
        // order would fail here.
        EXPECT_GT(sampleAt(*read, 0, 0, 0), sampleAt(*read, 0, 47, 0)) << c.name;
    }
}

TEST_F(PsdImageIO2ImageMagick, ItReadsOurFiles)
{
    for (int bytesPerSample : {1, 2}) {
        const int maximum = bytesPerSample == 2 ? 65535 : 255;
        BFImageBufferPtr image = patternBuffer(24, 16, false, true, bytesPerSample, maximum);
        // Opaque: other readers take the composite's colours as matted against white.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x) {
                unsigned char* row = static_cast<unsigned char*>(image->data) + int64_t(y) * image->rowStride;
                // Full alpha is written over the pattern's fourth sample, so the composite holds
                // the plain colours and can be compared directly.
                if (bytesPerSample == 2)
                    reinterpret_cast<uint16_t*>(row)[x * 4 + 3] = 65535;
                else
                    row[x * 4 + 3] = 255;
            }
        const QString path = dir.filePath(QStringLiteral("ours%1.psd").arg(bytesPerSample));
        ASSERT_TRUE(QPSDImageIO(QString()).writeImage(image, path, nullptr).Succeeded());
        const QString raw = dir.filePath("ours.rgba");
        ASSERT_TRUE(convert({path + "[0]", "-depth", "8", "rgba:" + raw})) << bytesPerSample;
        const QByteArray pixels = fileBytes(raw);
        // 1536 bytes: 24 x 16 pixels of four 8-bit samples.
        ASSERT_EQ(pixels.size(), 24 * 16 * 4);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 24; ++x) {
                for (int c = 0; c < 4; ++c) {
                    // Brings a 16-bit sample to 8 bits with rounding: 65535 gives 16744192 / 65535
                    // = 255. The margin of 1 allows for a converter that rounds differently.
                    const int expected =
                        bytesPerSample == 2 ? (sampleAt(*image, x, y, c) * 255 + 32767) / 65535 : sampleAt(*image, x, y, c);
                    ASSERT_NEAR(uint8_t(pixels[(y * 24 + x) * 4 + c]), expected, 1) << x << "," << y << "," << c;
                }
            }
        }
    }
}

// The composite of a document with transparency is stored matted with white.
// A file ImageMagick wrote reads as ImageMagick reads it, and ImageMagick
// reads the straight colours of ours back.
TEST_F(PsdImageIO2ImageMagick, TransparentCompositesAgreeBothWays)
{
    // Theirs: straight (230, 200, 160) at alpha 128 as stored means, matted,
    // ((230 - 127) × 255 / 128, ...) = (205, 145, 66).
    const QString png = dir.filePath("straight.png");
    // The alpha fractions are 128 / 255 and 64 / 255; the third pixel is opaque. They are joined
    // side by side into an image of 3 x 1.
    ASSERT_TRUE(convert({"-size", "1x1", "xc:rgba(230,200,160,0.50196)", "xc:rgba(250,240,230,0.25098)",
                         "xc:rgba(40,60,80,1)", "+append", "-depth", "8", "PNG32:" + png}));
    const QString theirs = dir.filePath("theirs.psd");
    ASSERT_TRUE(convert({png, "-depth", "8", theirs}));
    const QByteArray decoded = compositeRgba(theirs);
    ASSERT_EQ(decoded.size(), 3 * 4);
    BFImageBufferPtr read;
    ASSERT_TRUE(readPath(theirs, read).Succeeded());
    ASSERT_TRUE(read->organization.hasAlpha);
    // Exact values for the first pixel, so that our reading is pinned down by itself and not
    // merely close to ImageMagick's.
    EXPECT_EQ(sampleAt(*read, 0, 0, 0), 205);
    EXPECT_EQ(sampleAt(*read, 0, 0, 1), 145);
    EXPECT_EQ(sampleAt(*read, 0, 0, 2), 66);
    for (int x = 0; x < 3; ++x)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(sampleAt(*read, x, 0, c), uint8_t(decoded[x * 4 + c]), 1) << x << "," << c;

    // Ours, at both depths.
    const int straight[4][4] = {{200, 100, 0, 128}, {30, 60, 90, 64}, {10, 20, 30, 255}, {250, 128, 7, 200}};
    // Both depths start from the same 8-bit colours, so one table serves for the comparison.
    for (int bytesPerSample : {1, 2}) {
        const int maximum = bytesPerSample == 2 ? 65535 : 255;
        BFImageBufferPtr image = patternBuffer(4, 1, false, true, bytesPerSample, maximum);
        auto* row = static_cast<unsigned char*>(image->data);
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 4; ++c) {
                // 257 maps the 8-bit range onto 16 bits exactly: 255 x 257 = 65535 and 200 x 257 =
                // 51400. Dividing by 257 below undoes it.
                if (bytesPerSample == 2)
                    reinterpret_cast<uint16_t*>(row)[x * 4 + c] = uint16_t(straight[x][c] * 257);
                else
                    row[x * 4 + c] = uint8_t(straight[x][c]);
            }
        const QString ours = dir.filePath(QStringLiteral("ours-alpha%1.psd").arg(bytesPerSample));
        ASSERT_TRUE(QPSDImageIO(QString()).writeImage(image, ours, nullptr).Succeeded());
        const QByteArray theirRead = compositeRgba(ours);
        ASSERT_EQ(theirRead.size(), 4 * 4);
        BFImageBufferPtr back;
        ASSERT_TRUE(readPath(ours, back).Succeeded());
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 4; ++c) {
                SCOPED_TRACE(std::to_string(bytesPerSample) + " bytes, pixel " + std::to_string(x) + "," +
                             std::to_string(c));
                EXPECT_NEAR(uint8_t(theirRead[x * 4 + c]), straight[x][c], 1);
                // Our own read keeps the precision the matted samples leave.
                const double ownRead = sampleAt(*back, x, 0, c) / (bytesPerSample == 2 ? 257.0 : 1.0);
                // Alpha has to come back exactly. A colour may be off by more the fainter the
                // pixel is: about 1.5 at alpha 128 and about 2.5 at alpha 64.
                EXPECT_NEAR(ownRead, straight[x][c], c == 3 ? 0.0 : 0.5 * 255.0 / straight[x][3] + 0.5);
            }
    }
}
}  // namespace

namespace
{
TEST(PsdImageIO2, FactoriesGiveTheDocumentReaderAndWriter)
{
    // The test creates neither file, so the reader is chosen by the suffix, in either case of
    // letters.
    for (const char* path : {"/x/a.psd", "/x/B.PSD"})
        EXPECT_TRUE(std::dynamic_pointer_cast<QPSDImageIO>(ImageIO2::create(QString::fromLatin1(path)))) << path;
    std::shared_ptr<ImageIO2> writer = ImageIO2::createForType(9);
    ASSERT_TRUE(std::dynamic_pointer_cast<QPSDImageIO>(writer));
    // A writer made by type has no path of its own; the destination is passed with the write.
    EXPECT_TRUE(writer->path.isEmpty());
    EXPECT_FALSE(writer->hasMask());
}
}  // namespace

namespace
{
TEST(PsdImageIO2, UndecodableThumbnailFallsBackToTheComposite)
{
    QTemporaryDir dir;
    PsdDocument document;
    document.width = 6;
    document.height = 4;
    document.colorMode = PsdDocument::Grayscale;
    document.channelCount = 1;
    // 6 x 4 = 24 samples of one value, which is looked for at the far corner below.
    document.channels.assign(1, std::vector<uint8_t>(24, 77));
    // Starts like a JPEG but holds no image, so it is found to be useless only when it is decoded.
    document.thumbnailJpeg = {0xFF, 0xD8, 1, 2, 3};
    document.thumbnailWidth = 3;
    document.thumbnailHeight = 2;
    const QString path = dir.filePath("badthumb.psd");
    ASSERT_TRUE(PsdWriter::writeFile(document, QFile::encodeName(path).toStdString()));

    ReadImageOptions options;
    // The size recorded for the thumbnail, so by its numbers the thumbnail would serve the
    // request.
    options.requestedWidth = 3;
    options.requestedHeight = 2;
    options.allowThumbnail = true;
    BFImageBufferPtr read;
    const ReadImageResult result = readPath(path, read, options);
    ASSERT_TRUE(result.Succeeded());
    // The broken thumbnail does not fail the read: the result is marked as a composite read and
    // has the full width of 6, though 3 was asked for.
    EXPECT_EQ(result.successInfo, 0);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Width(), 6);
    EXPECT_EQ(read->organization.colorModel, ColorModelGray);
    EXPECT_EQ(sampleAt(*read, 5, 3, 0), 77);
    EXPECT_FALSE(read->userFlag);
}

TEST_F(PsdImageIO2ImageMagick, ItReadsOurFilesWithMetadata)
{
    const QString source = dir.filePath("source.jpg");
    ASSERT_TRUE(JpegImageIO2(QString()).writeImage(patternBuffer(32, 24, false, false, 1, 255), source, nullptr)
                    .Succeeded());
    const QString path = dir.filePath("meta.psd");
    BFImageBufferPtr image = patternBuffer(20, 10, false, false, 1, 255);
    ASSERT_TRUE(QPSDImageIO(QString())
                    .writeImageWithFileMetadata(image, FilePathString(source), {}, path, nullptr)
                    .Succeeded());
    const QString raw = dir.filePath("meta.rgb");
    ASSERT_TRUE(convert({path + "[0]", "-depth", "8", "rgb:" + raw}));
    const QByteArray pixels = fileBytes(raw);
    ASSERT_EQ(pixels.size(), 20 * 10 * 3);
    // Pixel (4, 3), third channel: byte (3 x 20 + 4) x 3 + 2 = 194, where the pattern gives 28 +
    // 39 + 82 = 149. The metadata in front must not shift what another reader finds here.
    EXPECT_EQ(uint8_t(pixels[(3 * 20 + 4) * 3 + 2]), sampleAt(*image, 4, 3, 2));
}
}  // namespace

TEST(PsdImageIO2, ReadsAreRefusedOnlyInHostMode)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("host.psd");
    ASSERT_TRUE(QPSDImageIO(QString()).writeImage(patternBuffer(6, 5, false, false, 1, 255), path, nullptr)
                    .Succeeded());
    struct Case
    {
        int launchMode;
        bool refused;
    };
    // Mode 2 is the one refused; its neighbours on both sides still read.
    const Case cases[] = {{0, false}, {1, false}, {2, true}, {3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.launchMode);
        const int mode = c.launchMode;
        // The mode is captured by value because the stored function may be called after the loop
        // variable has changed. The query applies to readers made later, including those the
        // factory creates.
        QPSDImageIO::setLaunchModeQuery([mode] { return mode; });
        BFImageBufferPtr output;
        const ReadImageResult result = readPath(path, output);
        if (c.refused) {
            EXPECT_EQ(result.code, GenericResultCode::Failed);
            EXPECT_EQ(result.failReason, ReadImageFailReason::Unavailable);
            // Its own code tells this refusal from a file that cannot be read; the file is intact
            // in each case.
            EXPECT_EQ(result.failInfo, ReadImageFailInfo::RefusedInHostMode);
            EXPECT_FALSE(output);
        } else {
            EXPECT_TRUE(result.Succeeded());
            EXPECT_TRUE(output);
        }
    }
    // Without this the last query would stay in force for later tests in the same process. The
    // loop uses EXPECT throughout, so a failed check cannot return before this point.
    QPSDImageIO::setLaunchModeQuery(nullptr);
    BFImageBufferPtr output;
    EXPECT_TRUE(readPath(path, output).Succeeded());
}

TEST(PsdImageIO2, LayerChannelsAreDeflatedWithPrediction)
{
    QTemporaryDir dir;
    struct Case
    {
        const char* name;
        bool alpha;
        int bytesPerSample;
        int maximum;
    };
    const Case cases[] = {{"rgb8", false, 1, 255}, {"rgba8", true, 1, 255}, {"rgb16", false, 2, 65535},
                          {"rgba16", true, 2, 65535}};
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".psd");
        const BFImageBufferPtr image = patternBuffer(27, 14, false, c.alpha, c.bytesPerSample, c.maximum);
        ASSERT_TRUE(QPSDImageIO(QString()).writeImage(image, path, nullptr).Succeeded()) << c.name;
        PsdReader::Options options;
        // The layer is read on request; the other tests here look at the composite.
        options.readFirstLayer = true;
        PsdDocument document;
        ASSERT_EQ(PsdReader::readFile(path.toStdString(), document, options), PsdReader::Status::Ok) << c.name;
        EXPECT_EQ(document.layerName, "Base Layer") << c.name;
        const size_t channels = c.alpha ? 4 : 3;
        ASSERT_EQ(document.layerChannels.size(), channels) << c.name;
        for (size_t channel = 0; channel < channels; ++channel) {
            // Compression 3 is deflate with prediction, chosen for each channel of the layer,
            // alpha included.
            EXPECT_EQ(document.layerChannelCompression[channel], 3) << c.name;
            const std::vector<uint8_t>& plane = document.layerChannels[channel];
            // 27 x 14 = 378 samples, so 378 or 756 bytes once unpacked.
            ASSERT_EQ(plane.size(), size_t(27 * 14 * c.bytesPerSample)) << c.name;
            for (int y = 0; y < 14; ++y) {
                for (int x = 0; x < 27; ++x) {
                    const size_t i = size_t(y) * 27 + size_t(x);
                    uint16_t value = plane[i];
                    // Two-byte samples are taken from the plane in the machine's own byte order;
                    // memcpy avoids reading a byte array through a uint16_t pointer.
                    if (c.bytesPerSample == 2)
                        std::memcpy(&value, &plane[i * 2], 2);
                    // Exact for transparent pixels too: the layer keeps the straight colours,
                    // unlike the composite, which is matted with white and loses precision.
                    ASSERT_EQ(int(value), sampleAt(*image, x, y, int(channel))) << c.name << " " << x << "," << y;
                }
            }
        }
    }
}
