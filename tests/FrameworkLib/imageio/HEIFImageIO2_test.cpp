// HEIF files made with libheif's own encoder read back through the reader;
// damaged and missing files give failures and no image.
#include <gtest/gtest.h>

#include "HEIFImageIO2.h"
#include "ImageOrientation.h"
#include "ProgressAbortDelegate.h"

#include <QFile>
#include <QTemporaryDir>

#include <exiv2/exiv2.hpp>
#include <libheif/heif.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

// Lets a set number of abort queries pass and then asks for the abort on every later one. With 0
// the first query already aborts; with 1 it's the second.
class AbortAfter : public ProgressAbortDelegate
{
public:
    explicit AbortAfter(int calls) : m_calls(calls) {}
    // Counts the query before comparing, so m_seen includes the current call.
    bool AbortRequested() override { return ++m_seen > m_calls; }

private:
    int m_calls;
    int m_seen = 0;
};

// Plain ints, so that EXPECT_NEAR can take differences in either direction without wrapping.
struct Rgb {
    int r, g, b;
};

// The four quadrants of the test picture: red, green, blue, white.
Rgb quadrantColour(int x, int y, int width, int height)
{
    // A coordinate exactly at the half belongs to the right or bottom quadrant: in a width of 64,
    // x = 31 is left and x = 32 is right.
    const bool right = x >= width / 2;
    const bool bottom = y >= height / 2;
    // No channel uses 0 or 255, so lossy coding can err both ways without being clipped.
    if (!bottom)
        return right ? Rgb{20, 220, 20} : Rgb{220, 20, 20};
    return right ? Rgb{235, 235, 235} : Rgb{20, 20, 220};
}

// Describes one test file. The defaults give a plain 64x48 picture without alpha, thumbnail or
// Exif, and a test sets just what it needs.
struct HeifFileOptions {
    int width = 64;
    int height = 48;
    bool alpha = false;
    int thumbnailSize = 0;  // bounding box of an embedded thumbnail; 0 none
    QByteArray exif;        // TIFF-form Exif data; empty none
    QByteArray exifBlock;   // an "Exif" block stored as it is; empty none
};

// NoEncoder is kept apart from Failed because it describes the machine: it skips a test, while
// Failed makes it fail.
enum class MakeOutcome { Written, NoEncoder, Failed };

// Encodes the quadrant picture with the first encoder libheif offers (HEVC,
// else AV1).
MakeOutcome makeHeifFile(const QString& path, const HeifFileOptions& options)
{
    // The owners are destroyed in reverse order of declaration, so handle, image and encoder are
    // released before the context, on the early returns too.
    std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(), heif_context_free);
    heif_encoder* rawEncoder = nullptr;
    // The second format is tried when the first one fails; if HEVC is found, the AV1 call isn't
    // made.
    if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder).code != heif_error_Ok &&
        heif_context_get_encoder_for_format(context.get(), heif_compression_AV1, &rawEncoder).code != heif_error_Ok)
        return MakeOutcome::NoEncoder;
    std::unique_ptr<heif_encoder, void (*)(heif_encoder*)> encoder(rawEncoder, heif_encoder_release);
    // High quality keeps the flat colours within the tolerance that expectQuadrants allows.
    heif_encoder_set_lossy_quality(encoder.get(), 95);

    heif_image* rawImage = nullptr;
    if (heif_image_create(options.width, options.height, heif_colorspace_RGB,
                          options.alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &rawImage)
            .code != heif_error_Ok)
        return MakeOutcome::Failed;
    std::unique_ptr<heif_image, void (*)(const heif_image*)> image(rawImage, heif_image_release);
    if (heif_image_add_plane(image.get(), heif_channel_interleaved, options.width, options.height, 8).code !=
        heif_error_Ok)
        return MakeOutcome::Failed;
    // libheif may pad its rows, so the start of a row is found through the stride and not through
    // width * channels.
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    const int channels = options.alpha ? 4 : 3;
    for (int y = 0; y < options.height; ++y)
        for (int x = 0; x < options.width; ++x) {
            const Rgb c = quadrantColour(x, y, options.width, options.height);
            uint8_t* p = plane + y * stride + x * channels;
            p[0] = uint8_t(c.r);
            p[1] = uint8_t(c.g);
            p[2] = uint8_t(c.b);
            // The alpha channel is fully opaque, which leaves the colours as they are and still
            // makes the file carry alpha.
            if (options.alpha)
                p[3] = 255;
        }

    heif_image_handle* rawHandle = nullptr;
    // The handle names the encoded picture inside the context. The thumbnail and the metadata
    // below are attached through it, so encoding has to come first.
    if (heif_context_encode_image(context.get(), image.get(), encoder.get(), nullptr, &rawHandle).code !=
        heif_error_Ok)
        return MakeOutcome::Failed;
    std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> handle(rawHandle,
                                                                                 heif_image_handle_release);
    if (options.thumbnailSize > 0) {
        heif_image_handle* thumbnail = nullptr;
        // The size is a bounding box with the proportions kept: 32 turns 64x48 into 32x24. Success
        // without a handle counts as failure, since the test would otherwise look for a thumbnail
        // that isn't there.
        if (heif_context_encode_thumbnail(context.get(), image.get(), handle.get(), encoder.get(), nullptr,
                                          options.thumbnailSize, &thumbnail)
                .code != heif_error_Ok ||
            !thumbnail)
            return MakeOutcome::Failed;
        heif_image_handle_release(thumbnail);
    }
    // Takes bare TIFF-form data; libheif puts the four-byte offset word in front of it.
    if (!options.exif.isEmpty() &&
        heif_context_add_exif_metadata(context.get(), handle.get(), options.exif.constData(), options.exif.size())
                .code != heif_error_Ok)
        return MakeOutcome::Failed;
    // Stores the block under the "Exif" type without adding anything, so a test controls the
    // offset word as well and can make it wrong.
    if (!options.exifBlock.isEmpty() &&
        heif_context_add_generic_metadata(context.get(), handle.get(), options.exifBlock.constData(),
                                          options.exifBlock.size(), "Exif", nullptr)
                .code != heif_error_Ok)
        return MakeOutcome::Failed;
    // Written last, when picture, thumbnail and metadata are all in the context.
    const QByteArray name = QFile::encodeName(path);
    if (heif_context_write_to_file(context.get(), name.constData()).code != heif_error_Ok)
        return MakeOutcome::Failed;
    return MakeOutcome::Written;
}

// Makes little-endian Exif data that begins with its TIFF header. The make is included so a test
// can tell that other tags survive when the orientation is cleared.
QByteArray exifWithOrientation(int orientation)
{
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Brackenfold";
    // The cast selects a 16-bit value, the type Exif defines for the orientation tag.
    exif["Exif.Image.Orientation"] = uint16_t(orientation);
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    return QByteArray(reinterpret_cast<const char*>(blob.data()), int(blob.size()));
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as failure too, so a damaged test file has just the damage that was
    // intended.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    // An unreadable file gives an empty array, which the caller's size check then catches.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives each test its own temporary folder, removed along with its files when the test object
// goes.
class HEIFImageIO2Test : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // A HEIF file in the test folder; skips the test when libheif has no encoder.
    QString heifFile(const QString& name, const HeifFileOptions& options)
    {
        const QString path = dir.filePath(name);
        const MakeOutcome outcome = makeHeifFile(path, options);
        // An empty path is the sign for "skip", which HEIF_FILE_OR_SKIP acts on. Other failures
        // still return the path and are recorded by the check below.
        if (outcome == MakeOutcome::NoEncoder)
            return QString();
        EXPECT_EQ(outcome, MakeOutcome::Written);
        return path;
    }

    QTemporaryDir dir;
};

// A macro and not a function because GTEST_SKIP and ASSERT_TRUE return from the function they
// stand in; inside a helper they would leave the helper and the test would run on. It declares var
// in the surrounding scope, so it can't be the body of an if without braces. Used inside a loop, a
// skip ends the whole test.
#define HEIF_FILE_OR_SKIP(var, name, options)                                 \
    const QString var = heifFile(name, options);                              \
    if (var.isEmpty())                                                        \
        GTEST_SKIP() << "libheif has no HEVC or AV1 encoder on this machine"; \
    ASSERT_TRUE(QFile::exists(var))

// Checks content and not just size: swapped channels, a turned picture or wrong row addressing
// would put a wrong colour at one of the probes.
void expectQuadrants(const BFImageBuffer& image)
{
    const int width = image.Width();
    const int height = image.Height();
    const int channels = image.organization.totalChannels;
    // Probes the middle of each quadrant, where lossy coding and scaling don't mix in a
    // neighbour's colour. For 64x48 these are (16,12), (48,12), (16,36) and (48,36); a 32x24
    // thumbnail is probed at half those positions.
    for (const auto& probe : {std::pair<int, int>{width / 4, height / 4},
                              {3 * width / 4, height / 4},
                              {width / 4, 3 * height / 4},
                              {3 * width / 4, 3 * height / 4}}) {
        const Rgb expected = quadrantColour(probe.first, probe.second, width, height);
        // The products are widened to 64 bits before multiplying, and rowStride allows for padded
        // rows.
        const uint8_t* p = static_cast<const uint8_t*>(image.data) + int64_t(probe.second) * image.rowStride +
                           int64_t(probe.first) * channels;
        // 16 levels allow for the loss in coding and colour conversion, yet stay far below the 200
        // between the dark and bright values used here.
        EXPECT_NEAR(p[0], expected.r, 16) << probe.first << "," << probe.second;
        EXPECT_NEAR(p[1], expected.g, 16) << probe.first << "," << probe.second;
        EXPECT_NEAR(p[2], expected.b, 16) << probe.first << "," << probe.second;
    }
}

} // namespace

TEST_F(HEIFImageIO2Test, ReadsPrimaryImageAtFullSize)
{
    HEIF_FILE_OR_SKIP(path, "plain.heic", HeifFileOptions());
    HEIFImageIO2 reader(path);
    EXPECT_EQ(reader.openErrorCode(), 0);

    QSize size;
    // The size is asked for before any pixels are read, and the same reader then goes on to read
    // the picture.
    EXPECT_EQ(reader.readImageSize(size, true), ReadImageResult(GenericResultCode::Succeeded));
    EXPECT_EQ(size, QSize(64, 48));

    BFImageBufferPtr output;
    const ReadImageResult result = reader.readImage(output, ReadImageOptions());
    EXPECT_EQ(result, ReadImageResult(GenericResultCode::Succeeded));
    ASSERT_TRUE(output);
    EXPECT_EQ(output->Width(), 64);
    EXPECT_EQ(output->Height(), 48);
    EXPECT_EQ(output->bytesPerSample, 1);
    EXPECT_EQ(output->organization.colorChannels, 3);
    EXPECT_FALSE(output->organization.hasAlpha);
    EXPECT_EQ(output->organization.colorSpace, 1000);
    // 1 is upright in Exif terms: nothing remains for the caller to turn.
    EXPECT_EQ(imageOrientationCode(output->organization), 1);
    // The flag stays off for the primary picture; the thumbnail test expects it on.
    EXPECT_FALSE(output->userFlag);
    expectQuadrants(*output);
}

TEST_F(HEIFImageIO2Test, ConvenienceReadGoesThroughTheHeifReader)
{
    // The upper-case ending shows that the static entry point finds this reader whatever the case
    // of the extension.
    HEIF_FILE_OR_SKIP(path, "convenience.HEIF", HeifFileOptions());
    BFImageBufferPtr output;
    EXPECT_EQ(ImageIO2::readImageFile(path, output), ReadImageResult(GenericResultCode::Succeeded));
    ASSERT_TRUE(output);
    expectQuadrants(*output);
}

TEST_F(HEIFImageIO2Test, ImageWithAlphaIsReadAsFourChannels)
{
    HeifFileOptions options;
    options.alpha = true;
    HEIF_FILE_OR_SKIP(path, "alpha.heic", options);
    BFImageBufferPtr output;
    EXPECT_TRUE(HEIFImageIO2(path).readImage(output, ReadImageOptions()).Succeeded());
    ASSERT_TRUE(output);
    EXPECT_TRUE(output->organization.hasAlpha);
    // Three colour channels plus alpha; expectQuadrants takes its pixel step from this count.
    EXPECT_EQ(output->organization.totalChannels, 4);
    expectQuadrants(*output);
    // Pixel (10,10) lies well inside the first quadrant, and index 3 is the alpha byte after the
    // three colours.
    const uint8_t* p = static_cast<const uint8_t*>(output->data) + 10 * output->rowStride + 10 * 4;
    // Alpha is compressed as well, so a small deviation from fully opaque is accepted.
    EXPECT_NEAR(p[3], 255, 8);
}

TEST_F(HEIFImageIO2Test, ThumbnailIsUsedOnlyForSizedReadsThatAllowIt)
{
    HeifFileOptions options;
    options.thumbnailSize = 32;
    HEIF_FILE_OR_SKIP(path, "thumb.heic", options);

    struct Case {
        int width, height;
        bool allowThumbnail;
        bool expectThumbnail;
    };
    // A thumbnail needs both a requested size and permission: 16x12 without permission and -1x-1
    // with it each give the full picture.
    const Case cases[] = {
        {16, 12, true, true},
        {200, 150, true, true},  // taken even when smaller than asked
        {16, 12, false, false},
        {-1, -1, true, false},
    };
    for (const Case& c : cases) {
        ReadImageOptions readOptions;
        readOptions.requestedWidth = c.width;
        readOptions.requestedHeight = c.height;
        readOptions.allowThumbnail = c.allowThumbnail;
        BFImageBufferPtr output;
        // A new reader for each case keeps an earlier read from influencing the next.
        const ReadImageResult result = HEIFImageIO2(path).readImage(output, readOptions);
        ASSERT_TRUE(result.Succeeded()) << c.width << " " << c.allowThumbnail;
        ASSERT_TRUE(output);
        if (c.expectThumbnail) {
            // A thumbnail is a success that says so, through the result and through userFlag, so a
            // caller can tell it from the full picture.
            EXPECT_EQ(result, ReadImageResult(GenericResultCode::SucceededWithInfo, ReadImageSuccessInfo::FromThumbnail));
            EXPECT_EQ(output->Width(), 32);
            EXPECT_EQ(output->Height(), 24);
            EXPECT_TRUE(output->userFlag);
        } else {
            EXPECT_EQ(result, ReadImageResult(GenericResultCode::Succeeded));
            EXPECT_EQ(output->Width(), 64);
            EXPECT_EQ(output->Height(), 48);
            EXPECT_FALSE(output->userFlag);
        }
        expectQuadrants(*output);
    }
}

TEST_F(HEIFImageIO2Test, OrientationFromOptionsIsApplied)
{
    HEIF_FILE_OR_SKIP(path, "orient.heic", HeifFileOptions());
    ReadImageOptions options;
    // Exif orientation 6 is a quarter turn, so 64x48 becomes 48x64.
    options.orientation = 6;
    BFImageBufferPtr output;
    EXPECT_TRUE(HEIFImageIO2(path).readImage(output, options).Succeeded());
    ASSERT_TRUE(output);
    EXPECT_EQ(output->Width(), 48);
    EXPECT_EQ(output->Height(), 64);
    // Once the pixels are turned the code goes back to 1, otherwise a viewer would turn the
    // picture a second time.
    EXPECT_EQ(imageOrientationCode(output->organization), 1);
}

TEST_F(HEIFImageIO2Test, AbortIsReportedAsAborted)
{
    HEIF_FILE_OR_SKIP(path, "abort.heic", HeifFileOptions());
    // 0 stops the read at its first query. 1 lets that pass and stops at the second, so the reader
    // has to ask again after its first step.
    for (int calls : {0, 1}) {
        ReadImageOptions options;
        // The turn gives the read additional work after decoding, during which an abort can still
        // arrive.
        options.orientation = 6;
        options.progress = std::make_shared<AbortAfter>(calls);
        BFImageBufferPtr output;
        const ReadImageResult result = HEIFImageIO2(path).readImage(output, options);
        EXPECT_EQ(result.code, GenericResultCode::Aborted) << calls;
        EXPECT_FALSE(result.Succeeded());
        // No partly finished picture may be handed out after an abort.
        EXPECT_FALSE(output);
    }
}

TEST_F(HEIFImageIO2Test, ReadsExifWithOrientationCleared)
{
    HeifFileOptions options;
    options.exif = exifWithOrientation(6);
    HEIF_FILE_OR_SKIP(path, "exif.heic", options);
    HEIFImageIO2 reader(path);
    Exiv2::ExifData exif;
    ASSERT_TRUE(reader.readExif(exif));
    auto make = exif.findKey(Exiv2::ExifKey("Exif.Image.Make"));
    ASSERT_NE(make, exif.end());
    EXPECT_EQ(make->toString(), "Brackenfold");
    auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    // The tag must still be there: it is set to 0 and not removed, though the file stores 6.
    ASSERT_NE(orientation, exif.end());
    EXPECT_EQ(orientation->toLong(), 0);

    HEIF_FILE_OR_SKIP(plain, "noexif.heic", HeifFileOptions());
    Exiv2::ExifData none;
    // A file without Exif gives false, which is how a caller tells it from Exif that was read.
    EXPECT_FALSE(HEIFImageIO2(plain).readExif(none));
}

TEST_F(HEIFImageIO2Test, ExifBlocksAreCheckedBeforeUse)
{
    const QByteArray tiff = exifWithOrientation(3);
    // Builds the big-endian word at the start of a HEIF Exif block, which says how many bytes
    // after the word the TIFF header begins. An offset of 6 gives the bytes 0, 0, 0, 6.
    auto offsetWord = [](uint32_t offset) {
        QByteArray word(4, '\0');
        word[0] = char(offset >> 24);
        word[1] = char(offset >> 16);
        word[2] = char(offset >> 8);
        word[3] = char(offset);
        return word;
    };
    struct Case {
        const char* name;
        QByteArray block;
        bool readable;
    };
    // Offset 0 points straight at the TIFF data, and 6 skips the "Exif" prefix with its two zero
    // bytes. The refused blocks are shorter than the 8-byte TIFF header, point far beyond, one
    // past or exactly at the end, or lack the byte order mark. The explicit lengths matter because
    // the literals contain zero bytes.
    const Case cases[] = {
        {"direct", offsetWord(0) + tiff, true},
        {"prefixed", offsetWord(6) + QByteArray("Exif\0\0", 6) + tiff, true},
        {"tiny", offsetWord(0) + QByteArray("II*\0\x08", 5), false},
        {"offsetbeyond", offsetWord(0xFFFFFF00u) + tiff, false},
        {"offsetpastend", offsetWord(uint32_t(tiff.size()) + 1) + tiff, false},
        {"offsetatend", offsetWord(uint32_t(tiff.size())) + tiff, false},
        {"notiff", offsetWord(0) + QByteArray(40, 'x'), false},
    };
    for (const Case& c : cases) {
        HeifFileOptions options;
        options.exifBlock = c.block;
        HEIF_FILE_OR_SKIP(path, QString::fromLatin1(c.name) + QStringLiteral(".heic"), options);
        Exiv2::ExifData exif;
        EXPECT_EQ(HEIFImageIO2(path).readExif(exif), c.readable) << c.name;
        if (c.readable) {
            auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
            ASSERT_NE(orientation, exif.end()) << c.name;
            EXPECT_EQ(orientation->toLong(), 0) << c.name;
        }
        // The image itself reads whatever its Exif block holds.
        BFImageBufferPtr output;
        EXPECT_TRUE(HEIFImageIO2(path).readImage(output, ReadImageOptions()).Succeeded()) << c.name;
    }
}

TEST_F(HEIFImageIO2Test, DamagedAndMissingFilesFailWithoutImage)
{
    HEIF_FILE_OR_SKIP(good, "good.heic", HeifFileOptions());
    const QByteArray bytes = readBytes(good);
    // Makes sure that the cuts below, 40 bytes, half and all but 30, really shorten the file.
    ASSERT_GT(bytes.size(), 200);

    QByteArray flipped = bytes;
    // Starts in the middle so the beginning stays readable, and changes every seventh byte. XOR
    // with a value other than zero alters each byte it touches.
    for (int i = bytes.size() / 2; i < bytes.size(); i += 7)
        flipped[i] = char(flipped[i] ^ 0x5A);

    struct Case {
        const char* name;
        QByteArray bytes;
        bool write;
    };
    // The first five can't be opened as HEIF at all. The last three keep at least the first half
    // of a good file, so opening one may succeed and the damage may first show while decoding.
    const Case cases[] = {
        {"missing.heic", QByteArray(), false},
        {"empty.heic", QByteArray(), true},
        {"text.heic", QByteArray("this is not an image file at all"), true},
        {"jpeg.heic", QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11), true},
        {"header.heic", bytes.left(40), true},
        {"half.heic", bytes.left(bytes.size() / 2), true},
        {"short.heic", bytes.left(bytes.size() - 30), true},
        {"flipped.heic", flipped, true},
    };
    // A file whose boxes do not hold together is refused before libheif sees it.
    ReadImageResult refused;
    refused.fail(ReadImageFailReason::CorruptData, ReadImageFailInfo::DecoderError);
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        // The missing file is deliberately not created, so the reader gets a path to nothing.
        if (c.write) {
            ASSERT_TRUE(writeBytes(path, c.bytes));
        }
        // Each file is read both at full size and as a sized read that may use a thumbnail, since
        // the two take different ways through the reader.
        for (bool sized : {false, true}) {
            ReadImageOptions options;
            if (sized) {
                options.requestedWidth = 16;
                options.requestedHeight = 12;
                options.allowThumbnail = true;
            }
            HEIFImageIO2 reader(path);
            BFImageBufferPtr output;
            const ReadImageResult result = reader.readImage(output, options);
            // Either outcome is allowed, as it depends on the decoder, but nothing in between: a
            // whole 64x48 picture or a failure without one.
            if (result.Succeeded()) {
                // Damage the decoder tolerates must still give a whole image.
                ASSERT_TRUE(output) << c.name;
                EXPECT_EQ(output->Width(), 64) << c.name;
                EXPECT_EQ(output->Height(), 48) << c.name;
            } else {
                // A default-made result is a failure without details; the other accepted failure
                // names corrupt data.
                EXPECT_TRUE(result == ReadImageResult() || result == refused) << c.name;
                EXPECT_FALSE(output) << c.name;
            }
        }
        // strcmp gives nonzero for different names, so this runs for the files that aren't one of
        // the three partly intact ones. For these the failure has to show as early as opening.
        if (std::strcmp(c.name, "half.heic") && std::strcmp(c.name, "short.heic") &&
            std::strcmp(c.name, "flipped.heic")) {
            HEIFImageIO2 reader(path);
            EXPECT_NE(reader.openErrorCode(), 0) << c.name;
            // A size no test file has, so the check below can tell that a failed call left the
            // caller's value alone.
            QSize size(7, 7);
            const ReadImageResult sizeResult = reader.readImageSize(size, false);
            EXPECT_TRUE(sizeResult == ReadImageResult() || sizeResult == refused) << c.name;
            EXPECT_EQ(size, QSize(7, 7)) << c.name;
            Exiv2::ExifData exif;
            EXPECT_FALSE(reader.readExif(exif)) << c.name;
        }
    }
}

// The files aren't created, so the reader is chosen by the name alone. The endings cover upper and
// lower case and the short form hif.
TEST(HEIFImageIO2Factory, HeifPathsAndTypeGiveTheHeifReader)
{
    for (const char* name : {"/tmp/a.heic", "/tmp/b.HEIF", "/tmp/c.hif"}) {
        std::shared_ptr<ImageIO2> reader = ImageIO2::create(QString::fromLatin1(name));
        EXPECT_TRUE(std::dynamic_pointer_cast<HEIFImageIO2>(reader)) << name;
    }
    // The same reader must come back when a type number is given and there is no path to judge by.
    EXPECT_TRUE(std::dynamic_pointer_cast<HEIFImageIO2>(ImageIO2::createForType(10)));
}
