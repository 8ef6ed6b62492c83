// The displayed size of raw files: the RAF header directory, made here byte
// by byte, and the camera tables.
#include <gtest/gtest.h>

#include "RawDisplaySize.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

using Entry = std::pair<uint16_t, QByteArray>;

// Appends the low count bytes of value, most significant byte first, and drops any higher ones:
// putBig(bytes, 4000, 2) appends 0x0f and 0xa0.
void putBig(QByteArray& bytes, uint32_t value, int count)
{
    for (int i = count - 1; i >= 0; --i)
        bytes.append(char((value >> (8 * i)) & 0xff));
}

// Packs two numbers as big-endian 16-bit values, four bytes in all. Which of them is the width
// depends on the tag: the tests expect 0x112 to give the pair in stored order and 0x121 to give it
// swapped.
QByteArray pair16(int first, int second)
{
    QByteArray data;
    putBig(data, uint32_t(first), 2);
    putBig(data, uint32_t(second), 2);
    return data;
}

// Packs 32-bit numbers with the least significant byte first, unlike the rest of the header. The
// 0xC000 entries below hold their values this way.
QByteArray little32(std::initializer_list<uint32_t> values)
{
    QByteArray data;
    for (uint32_t value : values) {
        for (int i = 0; i < 4; ++i)
            data.append(char((value >> (8 * i)) & 0xff));
    }
    return data;
}

// A RAF header: the magic text, the directory's place at bytes 92 and 96,
// and the directory (entry count, then tag, size and data of each entry).
QByteArray raf(const std::vector<Entry>& entries, uint32_t claimedLength = 0)
{
    // The directory is built before the header because its length has to be written in front of
    // it.
    QByteArray directory;
    putBig(directory, uint32_t(entries.size()), 4);
    for (const Entry& entry : entries) {
        putBig(directory, entry.first, 2);
        putBig(directory, uint32_t(entry.second.size()), 2);
        directory.append(entry.second);
    }
    QByteArray file("FUJIFILMCCD-RAW 0201FF383501");
    // The magic text is 28 bytes long, so 64 zero bytes bring the file to byte 92, where the two
    // directory fields start.
    file.append(QByteArray(92 - file.size(), '\0'));
    // The two 4-byte fields end at byte 100, so the directory follows them directly. Adding
    // anything between them means changing this number too.
    putBig(file, 100, 4);
    // A claimedLength of 0 stands for the true length, so a test cannot claim a length of zero
    // through this helper.
    putBig(file, claimedLength ? claimedLength : uint32_t(directory.size()), 4);
    return file + directory;
}

// Runs the header reader on bytes in memory. The array is taken by value because QBuffer needs a
// modifiable array that outlives it.
QSize sizeOf(QByteArray bytes, const char* model = "X-T3")
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return RawDisplaySize::rafHeaderSize(buffer, QLatin1String(model));
}

TEST(RafHeaderSize, DirectoryEntriesGiveTheSize)
{
    const Entry crop{0x112, pair16(4000, 6000)};
    const Entry fallback{0x121, pair16(4000, 6032)};
    const Entry raw{0x100, pair16(4000, 6048)};
    // The cases that carry this entry expect the width halved for the one model, whatever the size
    // entry: 4000 becomes 2000 and 6032 becomes 3016, while the height stays.
    const Entry half{0x130, QByteArray(2, '\1')};
    // In the 0xC000 cases a first value of 10001 is passed over and the next two give the size,
    // while a first value of 6160 is itself the width. An intact directory without a size entry
    // gives 0 x 0, which differs from the -1 x -1 of a header that cannot be used.
    const struct {
        const char* what;
        std::vector<Entry> entries;
        const char* model;
        QSize expected;
    } cases[] = {
        {"crop size wins", {crop, fallback}, "X-T3", QSize(4000, 6000)},
        {"height then width", {fallback}, "X-T3", QSize(6032, 4000)},
        {"4284 is 4287 wide", {{0x121, pair16(2848, 4284)}}, "X-T3", QSize(4287, 2848)},
        {"wide first value", {{0xC000, little32({10001, 6160, 4032})}}, "X-T3", QSize(6160, 4032)},
        {"narrow first value", {{0xC000, little32({6160, 4032, 99})}}, "X-T3", QSize(6160, 4032)},
        {"halved for S5Pro", {crop, fallback, half}, "FinePix S5Pro", QSize(2000, 6000)},
        {"halved fallback", {fallback, half}, "FinePix S5Pro", QSize(3016, 4000)},
        {"not halved without 0x130", {crop, fallback}, "FinePix S5Pro", QSize(4000, 6000)},
        {"raw size model", {raw, crop}, "FinePixS2Pro", QSize(6048, 4000)},
        {"raw size model is exact", {raw, crop}, "finepixs2pro", QSize(4000, 6000)},
        {"nothing known", {}, "X-T3", QSize(0, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sizeOf(raf(c.entries), c.model), c.expected) << c.what;
}

TEST(RafHeaderSize, DamagedFilesGiveNoSize)
{
    // This file is 112 bytes: 100 of header, 4 for the entry count and 8 for the one entry.
    // Cutting it to 95 bytes removes the end of the directory's offset field, and cutting off the
    // last byte leaves the entry's data one byte short.
    const QByteArray good = raf({{0x121, pair16(4000, 6032)}});
    QByteArray wrongMagic = good;
    wrongMagic[0] = 'X';
    EXPECT_EQ(sizeOf(wrongMagic), QSize(-1, -1));
    EXPECT_EQ(sizeOf(good.left(95)), QSize(-1, -1));
    EXPECT_EQ(sizeOf(QByteArray()), QSize(-1, -1));
    // A directory longer than the file is read as far as the file goes.
    EXPECT_EQ(sizeOf(raf({{0x121, pair16(4000, 6032)}}, 0xffffffffu)), QSize(6032, 4000));
    // Entries that run past the end, or are too short for their values, are not read.
    EXPECT_EQ(sizeOf(good.left(good.size() - 1)), QSize(0, 0));
    // The 0x121 entry has two bytes where a pair needs four, and the 0xC000 entry has nothing
    // after the width that follows 10001.
    EXPECT_EQ(sizeOf(raf({{0x121, QByteArray(2, '\7')}, {0xC000, little32({10001, 6160})}})), QSize(0, 0));
    QByteArray pastEnd = good;
    // Byte 92 is the top byte of the directory's offset, so the offset becomes 0x7f000064, far
    // behind the end of the file.
    pastEnd[92] = char(0x7f);
    EXPECT_EQ(sizeOf(pastEnd), QSize(-1, -1));
}

TEST(RafHeaderSize, ReadsFromTheFile)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("DSCF1.RAF"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is closed before it is read by name, so that the bytes buffered by QFile are on
    // disk by then.
    file.write(raf({{0x112, pair16(4000, 6000)}}));
    file.close();
    EXPECT_EQ(RawDisplaySize::rafHeaderSize(file.fileName(), "X-T3"), QSize(4000, 6000));
    EXPECT_EQ(RawDisplaySize::rafHeaderSize(dir.filePath("missing.RAF"), "X-T3"), QSize(-1, -1));
    // Any letter case of the maker's name selects the header.
    const QSize display = RawDisplaySize().compute(file.fileName(), QSize(100, 50), Exiv2::ExifData(),
                                                   "FujiFilm", "X-T3", 1, nullptr);
    EXPECT_EQ(display, QSize(4000, 6000));
}

TEST(RawDisplaySizeTables, MatchAsWritten)
{
    // "Aptus 75S" is in the rotated table and contains the portrait entry "Aptus 75".
    EXPECT_TRUE(RawDisplaySize::needsSwap("Leaf", "Aptus 75S", QSize(3000, 4000), 1));
    // The same model with the sides and the orientation exchanged is not swapped, so the answer
    // depends on the size and orientation as well as on the name.
    EXPECT_FALSE(RawDisplaySize::needsSwap("Leaf", "Aptus 75S", QSize(4000, 3000), 6));
    // This model gives the opposite answers: a landscape size with orientation 6 is swapped and a
    // portrait size with orientation 1 is not.
    EXPECT_TRUE(RawDisplaySize::needsSwap("LEAF", "Valeo 6", QSize(4000, 3000), 6));
    EXPECT_FALSE(RawDisplaySize::needsSwap("Leaf", "Valeo 6", QSize(3000, 4000), 1));
    EXPECT_FALSE(RawDisplaySize::needsSwap("Canon", "EOS K215", QSize(3000, 4000), 6));

    EXPECT_TRUE(RawDisplaySize::usesPixelDimensionTags("Phase One", "IQ250"));
    // The maker's name has to match in letter case here, unlike in the header lookup above.
    EXPECT_FALSE(RawDisplaySize::usesPixelDimensionTags("Phase one", "IQ250"));
    EXPECT_TRUE(RawDisplaySize::usesSubImageSizeTags("Mamiya", "ZD Back"));
    EXPECT_TRUE(RawDisplaySize::usesProfileCropSizes("FUJIFILM", "FinePix S9600"));
    EXPECT_TRUE(RawDisplaySize::isHalfWidthFujiModel("FinePix S6500FD"));
    EXPECT_FALSE(RawDisplaySize::isHalfWidthFujiModel("X-T3"));
}

TEST(RawDisplaySizeTables, PixelDimensionsOnlyEnlarge)
{
    // Each side is judged separately. 8000 is below 8200 and 10 below 6000, so the size stays;
    // with 8300 the width grows while the height keeps its 6000.
    Exiv2::ExifData exif;
    exif["Exif.Photo.PixelXDimension"] = uint32_t(8000);
    exif["Exif.Photo.PixelYDimension"] = uint32_t(10);
    const QSize display =
        RawDisplaySize().compute("/nowhere/a.IIQ", QSize(8200, 6000), exif, "Phase One", "IQ250", 1, nullptr);
    EXPECT_EQ(display, QSize(8200, 6000));
    exif["Exif.Photo.PixelXDimension"] = uint32_t(8300);
    EXPECT_EQ(RawDisplaySize().compute("/nowhere/a.IIQ", QSize(8200, 6000), exif, "Phase One", "IQ250", 1, nullptr),
              QSize(8300, 6000));
}

} // namespace
