/*
 * Checks that a large 16-bit picture, coded strip by strip, ends up in the same TIFF whichever way
 * it is written. One way puts the coded strips into a whole TIFF and then copies metadata into it.
 * The other copies the metadata into a small placeholder file and streams the strips over that
 * skeleton through two callbacks, one appending bytes and one rewriting earlier ones. The
 * remaining tests cover a skeleton whose layout does not fit and callbacks that refuse bytes.
 */
#include "TiffStripCoder.h"

#include "IImageMetadata.h"
#include "TiffHandle.h"
#include "TiffMetadataCarrier.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t kWidth = 4000;
constexpr uint32_t kHeight = 3000;
// 4000 pixels of three 2-byte samples make 24000 bytes a row. The division below then gives 1310
// whole rows a strip, and the 3000 rows split into 1310, 1310 and 380.
constexpr int64_t kRowBytes = int64_t(kWidth) * 3 * 2;
// About 30 MiB a strip, as the writer cuts them: three strips, the last short.
constexpr uint32_t kStripRows = uint32_t(31457280 / kRowBytes);

// Rows of a noisy 16-bit picture, which deflate does not shrink by much.
const std::vector<uint8_t>& picture()
{
    // Built once on the first call and kept until the program ends, so pointers into it stay valid
    // for every coder.
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> made(size_t(kRowBytes) * kHeight);
        uint32_t state = 5;
        for (size_t i = 0; i < made.size(); i += 2) {
            state = state * 1103515245u + 12345u;
            // i / 6 is the pixel index, so the three samples of a pixel share a base that climbs
            // by 4 per column, and the top five bits of the state add 0 to 31 of noise. The
            // largest value is 20000 + 3999 * 4 + 31 = 36027, which fits 16 bits.
            const uint16_t value = uint16_t(20000 + (i / 6 % kWidth) * 4 + (state >> 27));
            std::memcpy(&made[i], &value, 2);
        }
        return made;
    }();
    return bytes;
}

std::unique_ptr<TiffStripCoder> coder()
{
    // The callback returns a pointer straight into the shared picture and leaves the vector it is
    // offered unused.
    auto made = std::make_unique<TiffStripCoder>(kHeight, kStripRows, kRowBytes,
                                                 [](uint32_t first, uint32_t, std::vector<uint8_t>&) {
                                                     return picture().data() + int64_t(first) * kRowBytes;
                                                 });
    made->start();
    return made;
}

// A TIFF in memory with the tags of a 16-bit RGB picture, and strips from
// writeStrips.
QByteArray tiffWith(const std::function<bool(TIFF*)>& writeStrips)
{
    // The buffer device writes into these bytes, so they are declared first and outlive both the
    // device and the handle. An empty result stands for failure, either to open or to write the
    // strips.
    QByteArray bytes;
    QBuffer device(&bytes);
    TiffHandle handle;
    if (!device.open(QIODevice::ReadWrite) || !handle.openDevice(&device, "MemTIFF", "wm"))
        return QByteArray();
    TIFF* tif = handle.tiff();
    // libtiff needs the layout and compression tags before any strip data. TIFFSetField is
    // variadic, so the casts give each value the width its tag expects.
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(16));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_ADOBE_DEFLATE));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kStripRows);
    const bool written = writeStrips(tif);
    TIFFFlushData(tif);
    // Closing comes before the bytes are returned, so that they hold the finished file.
    handle.close();
    return written ? bytes : QByteArray();
}

// Metadata to carry over: an artist, a description and XMP.
std::shared_ptr<Exiv2::Image> sourceMetadata(const QString& path)
{
    // A tiny 8 by 4 grey picture is enough, since just its metadata is used. Returns null if the
    // file cannot be created.
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        return nullptr;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(8));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(4));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(4));
    TIFFSetField(tif, TIFFTAG_ARTIST, "Jane Roe");
    std::vector<uint8_t> row(8, 7);
    for (uint32_t y = 0; y < 4; ++y)
        TIFFWriteScanline(tif, row.data(), y, 0);
    // Closing writes the directory, without which Exiv2 could not read the file back.
    TIFFClose(tif);
    std::shared_ptr<Exiv2::Image> image(Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString()).release());
    image->readMetadata();
    // These two are set on the loaded image in memory and not saved to the file, while the artist
    // comes from the file itself.
    image->exifData()["Exif.Image.ImageDescription"] = "A long description of the picture";
    image->xmpData()["Xmp.dc.title"] = "Strips after metadata";
    return image;
}

} // namespace

// The file made from the placeholder file's metadata copy, with the coded
// strips where the placeholders were, is the file the metadata copy of the
// whole TIFF gives, byte for byte, and libtiff reads every sample of it.
TEST(TiffStripCoder, StripsOverTheSkeletonGiveTheFileOfTheWholeTiff)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::shared_ptr<Exiv2::Image> metadata = sourceMetadata(dir.filePath(QStringLiteral("source.tif")));
    ASSERT_TRUE(metadata && TiffMetadataCarrier::isGood(metadata.get()));

    std::unique_ptr<TiffStripCoder> whole = coder();
    ASSERT_EQ(whole->strips(), 3u);
    const QByteArray wholeTiff = tiffWith([&whole](TIFF* tif) { return whole->writeInto(tif); });
    ASSERT_FALSE(wholeTiff.isEmpty());
    QByteArray expected;
    std::shared_ptr<void> expectedHolder;
    ASSERT_TRUE(TiffMetadataCarrier::copyIntoMemory(metadata.get(), wholeTiff, QByteArray(), expected, expectedHolder));

    std::unique_ptr<TiffStripCoder> overSkeleton = coder();
    const QByteArray placeholders = tiffWith([&overSkeleton](TIFF* tif) { return overSkeleton->writePlaceholders(tif); });
    ASSERT_FALSE(placeholders.isEmpty());
    QByteArray skeleton;
    std::shared_ptr<void> skeletonHolder;
    ASSERT_TRUE(TiffMetadataCarrier::copyIntoMemory(metadata.get(), placeholders, QByteArray(), skeleton, skeletonHolder));
    // The picture is 72,000,000 bytes, so a skeleton under 1 MiB shows that the placeholders do
    // not take the room of the strips.
    EXPECT_LT(skeleton.size(), 1 << 20);
    QByteArray written;
    ASSERT_EQ(overSkeleton->writeOverSkeleton(
                  skeleton,
                  [&written](const uint8_t* bytes, size_t size) {
                      written.append(reinterpret_cast<const char*>(bytes), int(size));
                      return true;
                  },
                  [&written](uint64_t offset, const uint8_t* bytes, size_t size) {
                      // Rewriting may touch only bytes already appended; a range past the end is
                      // refused, which would make the write fail.
                      if (offset + size > uint64_t(written.size()))
                          return false;
                      std::memcpy(written.data() + offset, bytes, size);
                      return true;
                  },
                  nullptr),
              TiffStripCoder::Written::Done);
    // Compared inside EXPECT_TRUE so that a failure prints the two sizes rather than megabytes of
    // content.
    EXPECT_TRUE(written == expected) << written.size() << " bytes against " << expected.size();

    const QString path = dir.filePath(QStringLiteral("written.tif"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(written);
    out.close();
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    ASSERT_TRUE(tif);
    // Sized for a full strip of 1310 * 24000 = 31,440,000 bytes; the last one fills just 380 *
    // 24000 = 9,120,000 of it.
    std::vector<uint8_t> strip(size_t(TIFFStripSize(tif)));
    int wrong = 0;
    for (uint32_t s = 0; s < TIFFNumberOfStrips(tif); ++s) {
        const tmsize_t got = TIFFReadEncodedStrip(tif, s, strip.data(), tmsize_t(strip.size()));
        ASSERT_GT(got, 0) << "strip " << s;
        // Counts strips that differ, not samples. Strip 2, for example, is compared from byte
        // 62,880,000 of the picture.
        wrong += std::memcmp(strip.data(), picture().data() + size_t(s) * kStripRows * size_t(kRowBytes),
                             size_t(got)) != 0;
    }
    char* artist = nullptr;
    // The string belongs to the open TIFF, so it is compared before TIFFClose.
    EXPECT_TRUE(TIFFGetField(tif, TIFFTAG_ARTIST, &artist) && QByteArray(artist) == "Jane Roe");
    TIFFClose(tif);
    EXPECT_EQ(wrong, 0);
}

// A placeholder file whose strips do not lie at its end (libtiff's own,
// which puts them before its directory) is left alone: nothing is written,
// and the strips can still go into a whole TIFF.
TEST(TiffStripCoder, AnotherLayoutIsLeftForTheWholeTiff)
{
    std::unique_ptr<TiffStripCoder> strips = coder();
    const QByteArray placeholders = tiffWith([&strips](TIFF* tif) { return strips->writePlaceholders(tif); });
    ASSERT_FALSE(placeholders.isEmpty());
    int parts = 0;
    // Both callbacks raise the same counter, so zero afterwards means that neither was called.
    const auto count = [&parts](const uint8_t*, size_t) {
        ++parts;
        return true;
    };
    EXPECT_EQ(strips->writeOverSkeleton(placeholders, count, [&parts](uint64_t, const uint8_t*, size_t) {
        ++parts;
        return true;
    }, nullptr),
              TiffStripCoder::Written::OtherLayout);
    EXPECT_EQ(parts, 0);
    // The same coder is used again here, so the refused attempt must not have used up its strips.
    EXPECT_FALSE(tiffWith([&strips](TIFF* tif) { return strips->writeInto(tif); }).isEmpty());
}

// A file that takes no more bytes partway (a full disk) fails the write,
// whether it refuses a strip's piece or the head written over at the end.
TEST(TiffStripCoder, AFileThatRefusesBytesFailsTheWrite)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::shared_ptr<Exiv2::Image> metadata = sourceMetadata(dir.filePath(QStringLiteral("source.tif")));
    ASSERT_TRUE(metadata);
    for (const bool refuseHead : {false, true}) {
        SCOPED_TRACE(refuseHead ? "the head refused" : "a piece refused");
        std::unique_ptr<TiffStripCoder> strips = coder();
        const QByteArray placeholders = tiffWith([&strips](TIFF* tif) { return strips->writePlaceholders(tif); });
        QByteArray skeleton;
        std::shared_ptr<void> holder;
        ASSERT_TRUE(TiffMetadataCarrier::copyIntoMemory(metadata.get(), placeholders, QByteArray(), skeleton, holder));
        int parts = 0;
        // With refuseHead false, three pieces are accepted and the fourth is refused. With it
        // true, the short circuit accepts every piece and the rewriting callback refuses instead,
        // so each round reaches a different failure.
        EXPECT_EQ(strips->writeOverSkeleton(
                      skeleton, [&parts, refuseHead](const uint8_t*, size_t) { return refuseHead || ++parts < 4; },
                      [refuseHead](uint64_t, const uint8_t*, size_t) { return !refuseHead; }, nullptr),
                  TiffStripCoder::Written::NotWritten);
    }
}
