/*
 * Checks what TiffImageIO2 writes: pixels, strips, tags, colour profile, metadata taken from a
 * source file and thumbnails, and also what is left on disk after an abort or a refusal. Most
 * tests write a pattern image into the fixture's temporary folder, then look at the file through
 * the class's own reader, through libtiff by way of WrittenTiff, or both; libtiff shows mistakes
 * that writer and reader might share. writeImage takes the buffer alone, while
 * writeImageWithFileMetadata also takes a source file, so both routes are tested. The abort
 * delegates decide, when polled, at which point a write has to stop.
 */
#include "TiffImageIO2.h"

#include "ColorManager.h"
#include "ColorProfileWrapper.h"
#include "FilePathString.h"
#include "JpegImageIO2.h"
#include "PlantedLinks.h"
#include "ProgressAbortDelegate.h"
#include "TiffTestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <lcms2.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <sys/stat.h>

using namespace TiffTestFiles;

namespace
{
// Reads one tag of a written file with libtiff.
class WrittenTiff
{
public:
    // mode "rc": the strips as stored, not cut into smaller ones for reading.
    explicit WrittenTiff(const QString& path, const char* mode = "r")
        : m_tiff(TIFFOpen(QFile::encodeName(path).constData(), mode))
    {
    }
    // The object owns the handle. It is null when the file could not be opened, and TIFFClose must
    // not be given null.
    ~WrittenTiff()
    {
        if (m_tiff)
            TIFFClose(m_tiff);
    }
    // To be checked before the getters where opening may have failed, as they pass the handle on
    // to libtiff unchecked.
    bool isOpen() const { return m_tiff != nullptr; }
    // An absent tag gives 0. TIFFGetField writes through an untyped pointer in the tag's own
    // width, so this is only for 16-bit tags; a 32-bit tag such as the image width needs u32, or
    // libtiff would write past the variable.
    uint16_t u16(uint32_t tag) const
    {
        uint16_t value = 0;
        TIFFGetField(m_tiff, tag, &value);
        return value;
    }
    uint32_t u32(uint32_t tag) const
    {
        uint32_t value = 0;
        TIFFGetField(m_tiff, tag, &value);
        return value;
    }
    // libtiff hands out rational tags such as the resolution as float, so neither integer getter
    // fits them.
    float f(uint32_t tag) const
    {
        float value = 0;
        TIFFGetField(m_tiff, tag, &value);
        return value;
    }
    // Only for tags that return a single pointer, such as text. Tags that return a count and an
    // array need two arguments, as in extraSamples() and icc().
    bool has(uint32_t tag) const
    {
        const char* text = nullptr;
        return TIFFGetField(m_tiff, tag, &text) != 0;
    }
    // The characters belong to libtiff and last only as long as the handle, so they are copied
    // into the returned string.
    QString text(uint32_t tag) const
    {
        const char* value = nullptr;
        if (!TIFFGetField(m_tiff, tag, &value) || !value)
            return QString();
        return QString::fromUtf8(value);
    }
    std::vector<uint16_t> extraSamples() const
    {
        uint16_t count = 0;
        uint16_t* kinds = nullptr;
        if (!TIFFGetField(m_tiff, TIFFTAG_EXTRASAMPLES, &count, &kinds))
            return {};
        // Copies the array out of libtiff's memory, so the result stays valid after the file is
        // closed.
        return std::vector<uint16_t>(kinds, kinds + count);
    }
    QByteArray icc() const
    {
        uint32_t count = 0;
        void* data = nullptr;
        if (!TIFFGetField(m_tiff, TIFFTAG_ICCPROFILE, &count, &data))
            return {};
        // Has to be a copy: tests call icc() on a temporary WrittenTiff, which closes its handle
        // at the end of that statement.
        return QByteArray(static_cast<const char*>(data), int(count));
    }
    TIFF* tiff() const { return m_tiff; }

private:
    TIFF* m_tiff;
};

// Lets a given number of polls pass and asks for the abort on each one after that. AbortAt(1)
// therefore lets the work begin and stops it at the second poll.
class AbortAt : public ProgressAbortDelegate
{
public:
    explicit AbortAt(int calls) : m_calls(calls) {}
    bool AbortRequested() override { return ++m_seen > m_calls; }

private:
    int m_calls;
    int m_seen = 0;
};

// Asks for the abort once a file of the folder other than the source has
// taken bytes: while the written file streams to the disk.
class AbortOnceWriting : public ProgressAbortDelegate
{
public:
    // The source is given as a bare file name, because it is compared with the names in the folder
    // listing and not with full paths.
    AbortOnceWriting(QString folder, QString source) : m_folder(std::move(folder)), m_source(std::move(source)) {}
    bool AbortRequested() override
    {
        // Hidden files are listed too, so a temporary whose name starts with a dot is noticed. The
        // folder is read anew at each poll, and an empty file does not count as writing yet.
        const QFileInfoList entries = QDir(m_folder).entryInfoList(QDir::Files | QDir::Hidden);
        return std::any_of(entries.begin(), entries.end(), [this](const QFileInfo& entry) {
            return entry.fileName() != m_source && entry.size() > 0;
        });
    }

private:
    QString m_folder;
    QString m_source;
};

// The bytes writers store: the colour manager's, the same on every build.
QByteArray profileOf(int colorSpace)
{
    // Only the colour space is set here; channels and model stay as the default constructor leaves
    // them.
    PixelOrganization standard;
    standard.SetColorSpace(colorSpace);
    const ColorManager::IccData bytes = ColorManager::instance().iccData(standard);
    return QByteArray(reinterpret_cast<const char*>(bytes->data()), int(bytes->size()));
}

// Writes a TIFF with libtiff alone, for sources with a chosen compression.
bool writeSourceTiff(const QString& path, uint16_t compression, const char* artist, int width = 16, int height = 8)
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
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    // All rows form one strip, whatever the compression.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(height));
    // A null artist leaves the tag out, while a text gives the metadata tests something to look
    // for in the written file.
    if (artist)
        TIFFSetField(tif, TIFFTAG_ARTIST, artist);
    // Every sample is 90, so one row serves for the whole image. What matters in these files is
    // their tags and compression, not their pixels.
    std::vector<unsigned char> row(size_t(width) * 3, 90);
    bool ok = true;
    for (int y = 0; y < height; ++y)
        ok = ok && TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) >= 0;
    TIFFClose(tif);
    return ok;
}

class TiffWriterTest : public ::testing::Test
{
protected:
    QString file(const QString& name) const { return m_dir.filePath(name); }
    // Hidden files are included so that a temporary left behind shows up. QDir sorts by name,
    // which lets tests compare the list with names in alphabetical order.
    QStringList entries() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }

    WriteImageResult write(const BFImageBufferPtr& image, const QString& path, const QString& compression = QString(),
                           std::shared_ptr<ProgressAbortDelegate> progress = nullptr)
    {
        // The braces matter: with QString() in their place this line would declare a function and
        // not an object. The destination goes to writeImage, so the path given here is empty.
        TiffImageIO2 writer(QString{});
        ImageSaveOptions options;
        options.tiffCompression = compression;
        writer.setSaveOptions(options);
        return writer.writeImage(image, path, progress);
    }

    QTemporaryDir m_dir;
};

struct RoundTripCase {
    int colorChannels;
    bool alpha;
    int bytesPerSample;
    const char* compression;
};

// Joins the writer fixture with the test parameter, so that each layout runs as a separate test
// with a temporary folder of its own.
class TiffRoundTrip : public TiffWriterTest, public ::testing::WithParamInterface<RoundTripCase>
{
};

TEST_P(TiffRoundTrip, ReadsBackEverySample)
{
    const RoundTripCase c = GetParam();
    // Odd sizes and several strips: rows are padded in memory, not in the file.
    const BFImageBufferPtr image = patternImage(c.colorChannels, c.alpha, c.bytesPerSample, 37, 23);
    const QString path = file("round.tif");
    ASSERT_EQ(write(image, path, c.compression).code, GenericResultCode::Succeeded);

    BFImageBufferPtr back;
    TiffImageIO2 reader(path);
    const ReadImageResult read = reader.read(back, ReadImageOptions());
    // A full decode counts as success with info, so comparing with plain Succeeded would fail
    // here. The info itself is checked on the next line.
    ASSERT_EQ(read.code, GenericResultCode::SucceededWithInfo);
    EXPECT_EQ(read.successInfo, ReadImageSuccessInfo::FullDecode);
    ASSERT_TRUE(back);
    EXPECT_EQ(compareImages(*image, *back), QString());
    EXPECT_EQ(back->organization.colorChannels, c.colorChannels);
    EXPECT_EQ(back->organization.colorModel, c.colorChannels == 1 ? ColorModelGray : ColorModelRGB);
    // The maximum is compared for 16-bit samples only, where full scale is fixed at 65535.
    if (c.bytesPerSample == 2) {
        EXPECT_EQ(back->maxValue, 65535);
    }
}

// The names mix upper and lower case because the option is read without regard to case. Only the
// samples are compared, not the codec: compressionForText is expected further down to turn "LZW"
// into no compression.
INSTANTIATE_TEST_SUITE_P(Layouts, TiffRoundTrip,
                         ::testing::Values(RoundTripCase{3, false, 1, ""}, RoundTripCase{3, false, 1, "ZIP"},
                                           RoundTripCase{3, false, 1, "lzw"}, RoundTripCase{3, true, 1, "ZIP"},
                                           RoundTripCase{1, false, 1, "NONE"}, RoundTripCase{1, true, 1, "LZW"},
                                           RoundTripCase{3, false, 2, ""}, RoundTripCase{3, false, 2, "zip"},
                                           RoundTripCase{3, true, 2, "LZW"}, RoundTripCase{1, false, 2, "ZIP"},
                                           RoundTripCase{3, false, 4, ""}, RoundTripCase{3, true, 4, "ZIP"},
                                           RoundTripCase{1, false, 4, "LZW"}));

// Strips larger than one deflate piece, the last one short, all of them
// coded at once: each strip is one stream that libtiff decodes to the very
// rows, at the strip layout of single-threaded writing. 16-bit samples below
// full scale are scaled to it on the way. So too with metadata carried over,
// where the strips are coded beside Exiv2's copy of the rest of the file.
TEST_F(TiffWriterTest, LargeDeflatedStripsReadBackThroughLibtiff)
{
    const QString source = file("large-source.tif");
    ASSERT_TRUE(writeSourceTiff(source, COMPRESSION_NONE, "Jane Roe"));
    struct Case
    {
        // A maxValue of 0 leaves the pattern image's own maximum as it is.
        int bytesPerSample;
        int maxValue;
        uint32_t strips;
    };
    // A strip takes as many whole rows as fit into 31457280 bytes. 8-bit rows of 12000 bytes give
    // 2621 rows and so strips of 2621 and 79; 16-bit rows of 24000 bytes give 1310 rows and so
    // strips of 1310, 1310 and 80.
    const int width = 4000, height = 2700;
    for (const Case& c : {Case{1, 0, 2}, Case{2, 65535, 3}, Case{2, 32768, 3}}) {
        for (const bool withMetadata : {false, true}) {
            SCOPED_TRACE(c.maxValue);
            SCOPED_TRACE(withMetadata ? "with metadata" : "without metadata");
            const BFImageBufferPtr image = patternImage(3, false, c.bytesPerSample, width, height);
            if (c.maxValue)
                image->maxValue = c.maxValue;
            const QString path = file("large.tif");
            // All runs share one path, so the old file is removed first; otherwise a run that
            // wrote nothing could pass on the result of the run before.
            QFile::remove(path);
            if (withMetadata) {
                TiffImageIO2 writer(QString{});
                ImageSaveOptions options;
                options.tiffCompression = "ZIP";
                writer.setSaveOptions(options);
                ASSERT_TRUE(
                    writer.writeImageWithFileMetadata(image, FilePathString(source), {}, path, nullptr).Succeeded());
            } else {
                ASSERT_TRUE(write(image, path, "ZIP").Succeeded());
            }
            WrittenTiff tiff(path);
            ASSERT_TRUE(tiff.isOpen());
            EXPECT_EQ(tiff.u16(TIFFTAG_COMPRESSION), COMPRESSION_ADOBE_DEFLATE);
            EXPECT_EQ(tiff.text(TIFFTAG_ARTIST), withMetadata ? QStringLiteral("Jane Roe") : QString());
            const size_t rowBytes = size_t(width) * 3 * size_t(c.bytesPerSample);
            const uint32_t stripRows = uint32_t(31457280 / rowBytes);
            EXPECT_EQ(tiff.u32(TIFFTAG_ROWSPERSTRIP), stripRows);
            ASSERT_EQ(TIFFNumberOfStrips(tiff.tiff()), c.strips);
            std::vector<unsigned char> strip(size_t(TIFFStripSize(tiff.tiff())));
            std::vector<uint16_t> scaled(size_t(width) * 3);
            for (uint32_t s = 0; s < c.strips; ++s) {
                // The last strip holds only the rows that are left, for example 2700 - 2621 = 79
                // for 8-bit samples.
                const uint32_t rows = std::min<uint32_t>(stripRows, uint32_t(height) - s * stripRows);
                // The return value is the number of decoded bytes. For the short strip this has to
                // be its real rows only, 79 * 12000 = 948000, without padding to the full strip
                // size.
                ASSERT_EQ(TIFFReadEncodedStrip(tiff.tiff(), s, strip.data(), tmsize_t(strip.size())),
                          tmsize_t(rows * rowBytes));
                for (uint32_t r = 0; r < rows; ++r) {
                    // Rows in memory lie rowStride apart, which can be more than rowBytes, so the
                    // address uses the stride and the comparison covers rowBytes only.
                    const auto* expected =
                        static_cast<const unsigned char*>(image->Values(0)) + (s * stripRows + r) * image->rowStride;
                    if (c.maxValue == 32768) {
                        const auto* samples = reinterpret_cast<const uint16_t*>(expected);
                        // Repeats the expected scaling with rounding to nearest: 16384 gives
                        // 32767.5 + 0.5 = 32768. Values above 32768 are held at 65535, because the
                        // cast to 16 bits would otherwise wrap them.
                        for (size_t i = 0; i < scaled.size(); ++i)
                            scaled[i] = uint16_t(std::min(65535.0, samples[i] * 65535.0 / 32768.0 + 0.5));
                        expected = reinterpret_cast<const unsigned char*>(scaled.data());
                    }
                    ASSERT_EQ(std::memcmp(strip.data() + r * rowBytes, expected, rowBytes), 0)
                        << "row " << s * stripRows + r;
                }
            }
        }
    }
}

// An uncompressed image of many megabytes is one strip holding every row in
// order, from packed rows, padded rows and 16-bit samples scaled to full scale.
// An export folder another local user may write in: they swap each fresh
// temporary for a link to the user's private file the moment it appears,
// before libtiff opens it. The private file never changes and no link is
// ever renamed into place; what was written is a file of its own.
TEST_F(TiffWriterTest, ATemporarySwappedForALinkIsNeverWrittenThrough)
{
    // The private file lies in a second temporary folder, apart from the one that is written to.
    QTemporaryDir victimHome;
    const QString secret = victimHome.filePath("secret.txt");
    {
        // The inner block closes the file, so its content is on disk before anything else touches
        // it.
        QFile f(secret);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SECRET");
    }
    ::chmod(QFile::encodeName(secret).constData(), 0600);
    PlantedLinks other(secret);
    // The folder to watch has to be set before start(), and the watching has to run before the
    // first write.
    other.swapNewFilesIn(m_dir.path());
    other.start();
    const BFImageBufferPtr image = patternImage(3, false, 1, 64, 64);
    // Whether a swap hits a given write depends on timing, so the write is repeated, each time
    // under a new name.
    for (int i = 0; i < 40; ++i) {
        const QString path = file(QStringLiteral("out%1.tif").arg(i));
        // The result is ignored on purpose, as a write whose temporary was swapped may well fail.
        // Only what is left at the path counts.
        write(image, path);
        ASSERT_FALSE(PlantedLinks::isLink(path)) << i;
    }
    other.stop();
    QFile f(secret);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("SECRET"));
    // Without at least one swap the checks above would hold trivially and prove nothing.
    EXPECT_GT(other.swaps(), 0);
}

TEST_F(TiffWriterTest, LargeUncompressedImageIsOneStripOfEveryRow)
{
    struct Case
    {
        int bytesPerSample;
        int width;
        int maxValue;
        bool packed;
    };
    // At 4000 pixels an 8-bit RGB row takes 12000 bytes, a multiple of four, and lies packed in
    // memory. At 3999 pixels it takes 11997 and the rows are padded.
    const int height = 1500;
    for (const Case& c : {Case{1, 4000, 0, true}, Case{1, 3999, 0, false}, Case{2, 4000, 65535, true},
                          Case{2, 4000, 32768, true}}) {
        SCOPED_TRACE(testing::Message() << c.bytesPerSample << " bytes, " << c.width << " wide, max " << c.maxValue);
        const BFImageBufferPtr image = patternImage(3, false, c.bytesPerSample, c.width, height);
        if (c.maxValue)
            image->maxValue = c.maxValue;
        const size_t rowBytes = size_t(c.width) * 3 * size_t(c.bytesPerSample);
        // Confirms that the buffer really has the layout the case is about. If the alignment of
        // image rows changed, the padded case would otherwise go untested without notice.
        ASSERT_EQ(size_t(image->rowStride) == rowBytes, c.packed);
        const QString path = file("large.tif");
        ASSERT_TRUE(write(image, path, "NONE").Succeeded());
        WrittenTiff tiff(path, "rc");
        ASSERT_TRUE(tiff.isOpen());
        EXPECT_EQ(tiff.u16(TIFFTAG_COMPRESSION), COMPRESSION_NONE);
        EXPECT_EQ(tiff.u32(TIFFTAG_ROWSPERSTRIP), uint32_t(height));
        ASSERT_EQ(TIFFNumberOfStrips(tiff.tiff()), 1u);
        std::vector<unsigned char> strip(rowBytes * height);
        // A raw read neither decodes nor swaps bytes. 16-bit samples therefore match memory only
        // when the file has the byte order of this machine, which is libtiff's default for new
        // files.
        ASSERT_EQ(TIFFReadRawStrip(tiff.tiff(), 0, strip.data(), tmsize_t(strip.size())), tmsize_t(strip.size()));
        std::vector<uint16_t> scaled(size_t(c.width) * 3);
        for (int y = 0; y < height; ++y) {
            const auto* expected = static_cast<const unsigned char*>(image->Values(0)) + y * image->rowStride;
            if (c.maxValue == 32768) {
                // The file holds samples at full scale, so a row with a maximum of 32768 is scaled
                // the same way before the bytes are compared.
                const auto* samples = reinterpret_cast<const uint16_t*>(expected);
                for (size_t i = 0; i < scaled.size(); ++i)
                    scaled[i] = uint16_t(std::min(65535.0, samples[i] * 65535.0 / 32768.0 + 0.5));
                expected = reinterpret_cast<const unsigned char*>(scaled.data());
            }
            ASSERT_EQ(std::memcmp(strip.data() + y * rowBytes, expected, rowBytes), 0) << "row " << y;
        }
    }
}

TEST_F(TiffWriterTest, SixteenBitBelowFullScaleIsScaledNotWrapped)
{
    BFImageBufferPtr image = patternImage(3, false, 2, 4, 1);
    image->maxValue = 32768;
    // Scaled by 65535 / 32768 and rounded, these become 0, 32768 and 65535, while 40000 would
    // become 79999. Cut to 16 bits that is 14463, a dark value in place of white, so it has to be
    // limited.
    const uint16_t values[4] = {0, 16384, 32768, 40000};
    for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 3; ++c)
            *static_cast<uint16_t*>((*image)(Vector2<int>(x, 0), c)) = values[x];
    const QString path = file("scaled.tif");
    ASSERT_EQ(write(image, path).code, GenericResultCode::Succeeded);
    BFImageBufferPtr back;
    ASSERT_TRUE(TiffImageIO2::readTiffFile(path, back, ReadImageOptions()).Succeeded());
    EXPECT_EQ(sampleAt(*back, 0, 0, 0), 0);
    EXPECT_EQ(sampleAt(*back, 1, 0, 1), 32768);
    EXPECT_EQ(sampleAt(*back, 2, 0, 2), 65535);
    EXPECT_EQ(sampleAt(*back, 3, 0, 0), 65535);  // above the maximum: limited
}

TEST_F(TiffWriterTest, TagsFollowTheBufferAndOptions)
{
    const QString path = file("tags.tif");
    TiffImageIO2 writer(QString{});
    ImageSaveOptions options;
    // The odd spelling shows that the option is matched without regard to case.
    options.tiffCompression = "zIp";
    options.resolution = 240;
    // This is the option's own numbering and not the TIFF code: 1 has to come out as
    // RESUNIT_CENTIMETER, which is 3 in the file.
    options.resolutionUnit = 1;
    writer.setSaveOptions(options);
    ASSERT_EQ(writer.writeImage(patternImage(3, true, 2, 6000, 2), path, nullptr).code, GenericResultCode::Succeeded);

    WrittenTiff tiff(path);
    ASSERT_TRUE(tiff.isOpen());
    EXPECT_EQ(tiff.u16(TIFFTAG_COMPRESSION), COMPRESSION_ADOBE_DEFLATE);
    // A row takes 6000 * 4 * 2 = 48000 bytes, which gives 655 rows. The tag keeps that value
    // although the image has only two rows.
    EXPECT_EQ(tiff.u32(TIFFTAG_ROWSPERSTRIP), 31457280u / (6000u * 4 * 2));
    EXPECT_EQ(tiff.u16(TIFFTAG_SAMPLESPERPIXEL), 4);
    EXPECT_EQ(tiff.u16(TIFFTAG_BITSPERSAMPLE), 16);
    EXPECT_EQ(tiff.u16(TIFFTAG_PHOTOMETRIC), PHOTOMETRIC_RGB);
    EXPECT_EQ(tiff.u16(TIFFTAG_ORIENTATION), ORIENTATION_TOPLEFT);
    // Alpha has to be marked as straight, because a reader would divide the colours by it if it
    // were marked as associated.
    EXPECT_EQ(tiff.extraSamples(), std::vector<uint16_t>{EXTRASAMPLE_UNASSALPHA});
    EXPECT_EQ(tiff.f(TIFFTAG_XRESOLUTION), 240.0f);
    EXPECT_EQ(tiff.u16(TIFFTAG_RESOLUTIONUNIT), RESUNIT_CENTIMETER);
    EXPECT_EQ(tiff.text(TIFFTAG_SOFTWARE), QStringLiteral("Lumivane Software Lumivane X7"));
    EXPECT_FALSE(tiff.icc().isEmpty());
}

TEST_F(TiffWriterTest, RowsPerStripForDeflateAndOneStripOtherwise)
{
    // 31457280 / 36000 is 873.8, rounded down to 873. The image height does not limit it, as the
    // next line shows with 500 rows.
    EXPECT_EQ(TiffImageIO2::rowsPerStrip(COMPRESSION_ADOBE_DEFLATE, 6000 * 3 * 2, 4000), 873u);
    EXPECT_EQ(TiffImageIO2::rowsPerStrip(COMPRESSION_ADOBE_DEFLATE, 6000 * 3 * 2, 500), 873u);
    // A single row longer than the strip limit would give 0 rows by division, so at least one row
    // is required.
    EXPECT_EQ(TiffImageIO2::rowsPerStrip(COMPRESSION_ADOBE_DEFLATE, 40000000, 10), 1u);
    EXPECT_EQ(TiffImageIO2::rowsPerStrip(COMPRESSION_NONE, 36000, 4000), 4000u);
    EXPECT_EQ(TiffImageIO2::compressionForText("Zip"), COMPRESSION_ADOBE_DEFLATE);
    // Here there is no source file whose compression could be followed, so "original" means
    // deflate. Empty and unhandled names mean no compression.
    EXPECT_EQ(TiffImageIO2::compressionForText("original"), COMPRESSION_ADOBE_DEFLATE);
    EXPECT_EQ(TiffImageIO2::compressionForText("NONE"), COMPRESSION_NONE);
    EXPECT_EQ(TiffImageIO2::compressionForText(""), COMPRESSION_NONE);
    EXPECT_EQ(TiffImageIO2::compressionForText("LZW"), COMPRESSION_NONE);

    const QString path = file("none.tif");
    ASSERT_TRUE(write(patternImage(1, false, 1, 50, 40), path, "NONE").Succeeded());
    WrittenTiff tiff(path);
    EXPECT_EQ(tiff.u16(TIFFTAG_COMPRESSION), COMPRESSION_NONE);
    EXPECT_EQ(TIFFNumberOfStrips(tiff.tiff()), 1u);
    EXPECT_EQ(tiff.u16(TIFFTAG_PHOTOMETRIC), PHOTOMETRIC_MINISBLACK);
    EXPECT_TRUE(tiff.extraSamples().empty());
}

// Stripping at this level removes the software tag but not the resolution, which falls back to 300
// per inch when the options set none.
TEST_F(TiffWriterTest, StrippingLeavesOutTheSoftwareTag)
{
    const QString path = file("stripped.tif");
    TiffImageIO2 writer(QString{});
    ImageSaveOptions options;
    options.metadataStripping = 2;
    writer.setSaveOptions(options);
    ASSERT_TRUE(writer.writeImage(patternImage(3, false, 1, 8, 8), path, nullptr).Succeeded());
    WrittenTiff tiff(path);
    EXPECT_FALSE(tiff.has(TIFFTAG_SOFTWARE));
    EXPECT_EQ(tiff.f(TIFFTAG_XRESOLUTION), 300.0f);
    EXPECT_EQ(tiff.u16(TIFFTAG_RESOLUTIONUNIT), RESUNIT_INCH);
}

TEST_F(TiffWriterTest, EmbeddedProfileIsWrittenAndReadBack)
{
    const QByteArray adobe = profileOf(ColorManager::kAdobeRGB);
    ASSERT_FALSE(adobe.isEmpty());
    // The pixels are not converted to the profile; it only travels with them. The two pointers
    // mark the begin and end of the bytes that are copied into the profile data.
    BFImageBufferPtr image = patternImage(3, false, 2, 20, 10);
    image->organization.SetEmbeddedProfile(std::make_shared<PixelOrganization::ProfileData>(
        reinterpret_cast<const unsigned char*>(adobe.constData()),
        reinterpret_cast<const unsigned char*>(adobe.constData()) + adobe.size()));
    const QString path = file("icc.tif");
    ASSERT_TRUE(write(image, path, "ZIP").Succeeded());
    // The profile has to come out byte for byte, not as an equivalent one that was built anew.
    EXPECT_EQ(WrittenTiff(path).icc(), adobe);

    BFImageBufferPtr back;
    ASSERT_TRUE(TiffImageIO2::readTiffFile(path, back, ReadImageOptions()).Succeeded());
    EXPECT_EQ(back->organization.colorSpace, PixelOrganization::kColorSpaceEmbeddedProfile);
    ASSERT_TRUE(back->organization.iccProfile);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(back->organization.iccProfile->data()),
                         int(back->organization.iccProfile->size())),
              adobe);

    // A standard space is written as its stored profile.
    BFImageBufferPtr pro = patternImage(3, false, 1, 4, 4);
    pro->organization.SetColorSpace(ColorManager::kProPhotoRGB);
    ASSERT_TRUE(write(pro, file("pro.tif")).Succeeded());
    EXPECT_EQ(WrittenTiff(file("pro.tif")).icc(), profileOf(ColorManager::kProPhotoRGB));
}

TEST_F(TiffWriterTest, UnusableProfileInFileGivesSRGB)
{
    const QByteArray pixels(4 * 2 * 3, char(50));
    // These 300 equal bytes are not a profile. The reader has to drop them and still deliver the
    // image, labelled sRGB.
    const QByteArray junk(300, char(7));
    const QString path = file("junk-icc.tif");
    ASSERT_TRUE(writeFile(path, TiffBuilder::simple(4, 2, 3, 8, 2, pixels).bytes(34675, 7, junk).build()));
    BFImageBufferPtr back;
    ASSERT_TRUE(TiffImageIO2::readTiffFile(path, back, ReadImageOptions()).Succeeded());
    EXPECT_EQ(back->organization.colorSpace, ColorManager::kSRGB);
}

TEST_F(TiffWriterTest, AbortLeavesExistingFileUntouchedInBothModes)
{
    const QString path = file("keep.tif");
    // The content is not an image, so any attempt to write into this file, even a partial one,
    // changes what is read back.
    const QByteArray before("an existing file that must survive");
    ASSERT_TRUE(writeFile(path, before));
    const QString source = file("source.tif");
    ASSERT_TRUE(writeSourceTiff(source, COMPRESSION_NONE, "Someone"));

    // Direct: aborted after the first row check.
    EXPECT_EQ(write(patternImage(3, false, 1, 30, 300), path, "", std::make_shared<AbortAt>(1)).code,
              GenericResultCode::Aborted);
    EXPECT_EQ(readFile(path), before);

    // In memory (metadata given): aborted after the rows, before anything reaches the disk.
    TiffImageIO2 writer(QString{});
    EXPECT_EQ(writer.writeImageWithFileMetadata(patternImage(3, false, 1, 30, 30), FilePathString(source), {}, path,
                                                std::make_shared<AbortAt>(1))
                  .code,
              GenericResultCode::Aborted);
    EXPECT_EQ(readFile(path), before);
    // Comparing the whole listing also shows that neither aborted write left a temporary behind.
    EXPECT_EQ(entries(), (QStringList{"keep.tif", "source.tif"}));
}

// An abort asked for while the strips stream to the file beside the metadata
// is heard before the next piece, and leaves no file.
TEST_F(TiffWriterTest, AbortWhileTheStripsStreamLeavesNoFile)
{
    // The source lies in the watched folder and has bytes from the start, so the delegate is told
    // its name; otherwise the very first poll would abort before any output exists.
    const QString source = file("source.tif");
    ASSERT_TRUE(writeSourceTiff(source, COMPRESSION_NONE, "Someone"));
    TiffImageIO2 writer(QString{});
    ImageSaveOptions options;
    options.tiffCompression = "ZIP";
    writer.setSaveOptions(options);
    // The image holds 2000 * 1500 * 3 * 2 = 18000000 bytes of samples, so that the writer is still
    // at work when the first bytes reach the disk and polls again after that.
    const WriteImageResult result =
        writer.writeImageWithFileMetadata(patternImage(3, false, 2, 2000, 1500), FilePathString(source), {},
                                          file("out.tif"), std::make_shared<AbortOnceWriting>(m_dir.path(), "source.tif"));
    EXPECT_EQ(result.code, GenericResultCode::Aborted);
    EXPECT_EQ(entries(), QStringList{"source.tif"});
}

TEST_F(TiffWriterTest, RefusedBufferAndUnopenableDestinationLeaveNothing)
{
    const QString path = file("keep.tif");
    ASSERT_TRUE(writeFile(path, "old"));
    PixelOrganization planar(ColorModelPlanar, 3, false);
    // This buffer is valid but its planar layout is one that the writer refuses. The refusal has
    // to come before the existing file is touched.
    auto planarImage = std::make_shared<BFImageBuffer>(planar, IntRect(0, 0, 4, 4), 1);
    WriteImageResult refused = write(planarImage, path);
    EXPECT_EQ(refused.code, GenericResultCode::Failed);
    EXPECT_EQ(readFile(path), QByteArray("old"));
    // A null image has to come back as a failure as well, not as a crash.
    EXPECT_EQ(write(nullptr, path).code, GenericResultCode::Failed);

    // The missing folders are not created for the caller, and the failure is put down to the
    // output file.
    const WriteImageResult missing = write(patternImage(3, false, 1, 4, 4), file("no/such/folder/x.tif"));
    EXPECT_EQ(missing.code, GenericResultCode::Failed);
    EXPECT_EQ(missing.failReason, WriteImageFailReason::OutputFile);
    EXPECT_EQ(missing.failInfo, WriteImageFailInfo::NoInfo);
    EXPECT_EQ(entries(), QStringList{"keep.tif"});
}

TEST_F(TiffWriterTest, ReplacesAnExistingFileWhenComplete)
{
    const QString path = file("replace.tif");
    ASSERT_TRUE(writeFile(path, "old"));
    const BFImageBufferPtr image = patternImage(3, false, 1, 9, 9);
    ASSERT_TRUE(write(image, path).Succeeded());
    BFImageBufferPtr back;
    ASSERT_TRUE(TiffImageIO2::readTiffFile(path, back, ReadImageOptions()).Succeeded());
    EXPECT_EQ(compareImages(*image, *back), QString());
    // The new file has taken the place of the old one, and no temporary remains beside it.
    EXPECT_EQ(entries(), QStringList{"replace.tif"});
}

TEST_F(TiffWriterTest, OriginalCompressionFollowsALosslessTiffSource)
{
    struct Case {
        uint16_t sourceCompression;
        const char* sourceName;
        uint16_t expected;
    };
    // LZW and PackBits lose nothing, so "Original" keeps them. JPEG in a TIFF is lossy and would
    // alter the new pixels, so deflate takes its place.
    const Case cases[] = {{COMPRESSION_LZW, "lzw.tif", COMPRESSION_LZW},
                          {COMPRESSION_PACKBITS, "packbits.tif", COMPRESSION_PACKBITS},
                          {COMPRESSION_JPEG, "jpeg.tif", COMPRESSION_ADOBE_DEFLATE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sourceName);
        const QString source = file(c.sourceName);
        ASSERT_TRUE(writeSourceTiff(source, c.sourceCompression, "Someone"));
        TiffImageIO2 writer(QString{});
        ImageSaveOptions options;
        options.tiffCompression = "Original";
        writer.setSaveOptions(options);
        const QString out = file(QStringLiteral("out-%1").arg(c.sourceName));
        // The size differs from the source's 16 x 8, so an output that kept the source's pixels
        // would fail the comparison below.
        const BFImageBufferPtr image = patternImage(3, false, 1, 33, 17);
        ASSERT_TRUE(writer.writeImageWithFileMetadata(image, FilePathString(source), {}, out, nullptr).Succeeded());
        EXPECT_EQ(WrittenTiff(out).u16(TIFFTAG_COMPRESSION), c.expected);
        BFImageBufferPtr back;
        ASSERT_TRUE(TiffImageIO2::readTiffFile(out, back, ReadImageOptions()).Succeeded());
        EXPECT_EQ(compareImages(*image, *back), QString());
    }
}

// A JPEG file has no TIFF compression to carry over, so "original" falls back to deflate, the same
// as without any source.
TEST_F(TiffWriterTest, OriginalCompressionForAJpegSourceIsDeflate)
{
    QByteArray jpeg;
    ASSERT_TRUE(JpegImageIO2::encodeJpegToMemory(jpeg, patternImage(3, false, 1, 16, 16), 90).Succeeded());
    const QString source = file("source.jpg");
    ASSERT_TRUE(writeFile(source, jpeg));
    TiffImageIO2 writer(QString{});
    ImageSaveOptions options;
    options.tiffCompression = "ORIGINAL";
    writer.setSaveOptions(options);
    const QString out = file("from-jpeg.tif");
    ASSERT_TRUE(writer.writeImageWithFileMetadata(patternImage(3, false, 1, 16, 16), FilePathString(source), {}, out,
                                                  nullptr)
                    .Succeeded());
    EXPECT_EQ(WrittenTiff(out).u16(TIFFTAG_COMPRESSION), COMPRESSION_ADOBE_DEFLATE);
}

TEST_F(TiffWriterTest, SourceMetadataIsCarriedOverWithoutItsImageStructure)
{
    // The source differs in size, depth and profile from the written image.
    const QString source = file("meta-source.tif");
    // The source is 64 x 48 with 8-bit RGB, while the written image is 21 x 13 with 16-bit RGBA.
    // Any structure tag copied from the source would make the file unreadable or wrong.
    ASSERT_TRUE(writeSourceTiff(source, COMPRESSION_LZW, "Jane Roe", 64, 48));
    const BFImageBufferPtr image = patternImage(3, true, 2, 21, 13);
    const QString out = file("meta.tif");
    TiffImageIO2 writer(QString{});
    ASSERT_TRUE(writer.writeImageWithFileMetadata(image, FilePathString(source), {}, out, nullptr).Succeeded());

    WrittenTiff tiff(out);
    ASSERT_TRUE(tiff.isOpen());
    EXPECT_EQ(tiff.text(TIFFTAG_ARTIST), QStringLiteral("Jane Roe"));
    EXPECT_EQ(tiff.u32(TIFFTAG_IMAGEWIDTH), 21u);
    EXPECT_EQ(tiff.u16(TIFFTAG_BITSPERSAMPLE), 16);
    // The source has no profile at all, so the one found here comes from the image's own colour
    // space.
    EXPECT_EQ(tiff.icc(), profileOf(ColorManager::kSRGB));
    BFImageBufferPtr back;
    ASSERT_TRUE(TiffImageIO2::readTiffFile(out, back, ReadImageOptions()).Succeeded());
    EXPECT_EQ(compareImages(*image, *back), QString());
}

TEST_F(TiffWriterTest, ThumbnailsAreEmbeddedAndAnswerSmallReads)
{
    const QString source = file("thumb-source.tif");
    ASSERT_TRUE(writeSourceTiff(source, COMPRESSION_NONE, "Someone"));
    // The caller supplies the thumbnail as finished JPEG data, and width and height have to state
    // the size of that JPEG.
    ThumbnailData thumbnail;
    thumbnail.width = 160;
    thumbnail.height = 120;
    ASSERT_TRUE(JpegImageIO2::encodeJpegToMemory(thumbnail.jpegData, patternImage(3, false, 1, 160, 120), 80)
                    .Succeeded());
    const QString out = file("with-thumb.tif");
    TiffImageIO2 writer(QString{});
    ASSERT_TRUE(writer.writeImageWithFileMetadata(patternImage(3, false, 1, 1600, 1200), FilePathString(source),
                                                  {thumbnail}, out, nullptr)
                    .Succeeded());

    ReadImageOptions small;
    small.allowThumbnail = true;
    small.requestedWidth = 256;
    small.requestedHeight = 256;
    BFImageBufferPtr image;
    // The 1600 x 1200 image would cover the request too, so the result info is what shows that the
    // thumbnail was used.
    const ReadImageResult fromThumbnail = TiffImageIO2(out).read(image, small);
    EXPECT_EQ(fromThumbnail.code, GenericResultCode::SucceededWithInfo);
    EXPECT_EQ(fromThumbnail.successInfo, ReadImageSuccessInfo::FromThumbnail);
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->userFlag);
    // The largest DCT scale, although that is smaller than requested.
    EXPECT_EQ(image->Width(), 320);
    EXPECT_EQ(image->Height(), 240);

    // Without a requested size, or a size the thumbnail cannot cover, the image is decoded.
    for (const QSize& request : {QSize(-1, -1), QSize(1024, 1024)}) {
        ReadImageOptions options;
        options.allowThumbnail = true;
        options.requestedWidth = request.width();
        options.requestedHeight = request.height();
        BFImageBufferPtr full;
        const ReadImageResult result = TiffImageIO2(out).read(full, options);
        EXPECT_EQ(result.successInfo, ReadImageSuccessInfo::FullDecode);
        ASSERT_TRUE(full);
        EXPECT_EQ(full->Width(), 1600);
        // The flag marks images that were not decoded from full lossless data, so it has to be
        // clear here although the file contains a thumbnail.
        EXPECT_FALSE(full->userFlag);
    }
}
}  // namespace
