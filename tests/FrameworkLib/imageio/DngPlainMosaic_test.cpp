/*
 * Checks the direct copy of uncompressed 16-bit mosaics out of DNG strips, with and without
 * linearising the rows on the way. Each test writes a file from a pixel function, parses it with
 * DngTagReader and passes the raw directory and the expected size to the reader. Copies are
 * compared with the pixel function and with LibRaw; linearised reads are compared with the same
 * plane run over a finished copy and with the mapping computed here in floating point. A plane has
 * to be initialised, and cover the whole mosaic, before the reader takes it. Unsuitable files give
 * null instead.
 */
#include "DngPlainMosaic.h"

#include "DngHost.h"
#include "DngLinearizationInfo.h"
#include "DngTagReader.h"
#include "RawLinearizePlane.h"
#include "LibRawUnpacked.h"
#include "RawTestFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// The two bytes of a sample usually differ, so a missed byte swap shows: (3, 2) gives 16248,
// 0x3F78, which swapped would be 0x783F, 30783. The sum wraps at 16 bits: (0, 9) gives 71271 + 153
// = 71424, stored as 5888.
uint16_t textured(int x, int y, int)
{
    return uint16_t((x * 131 + y * 7919 + (x ^ y) * 17) & 0xffff);
}

std::string pathOf(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// The sample (x, y) of a one-channel 16-bit buffer.
uint16_t at(const BFImageBuffer& buffer, int x, int y)
{
    // The stride is in bytes, so it is applied before the cast to samples. The coordinates are
    // taken from the buffer's first sample, which suits areas that start at (0, 0).
    return reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(buffer.data) + y * buffer.rowStride)[x];
}

struct Layout
{
    const char* name;
    int width;
    int height;
    // Zero puts the whole mosaic into one strip.
    int rowsPerStrip;
    bool bigEndian;
};

// Plainly stored mosaics in strips of any height, the last cut short, both
// byte orders: the copied samples are the stored ones, and LibRaw's
// unpacking of the same file gives them too.
TEST(DngPlainMosaic, StripsOfAnyHeightInBothByteOrdersGiveTheStoredSamples)
{
    // 45 rows in strips of 7 make six full strips and one of 3 rows; in strips of 16 they make two
    // and one of 13. One-row strips give 30 separate offsets to follow.
    const Layout layouts[] = {
        {"one strip", 70, 45, 0, false},
        {"strips of 7 rows", 70, 45, 7, false},
        {"strips of one row", 33, 30, 1, false},
        {"big-endian strips", 70, 45, 16, true},
        {"big-endian, one strip", 50, 66, 0, true},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        RawTestFiles::RawFileSpec spec;
        spec.width = layout.width;
        spec.height = layout.height;
        // textured uses the full 16-bit range, so the white level has to be the largest value.
        spec.whiteLevel = 65535;
        spec.sample = textured;
        spec.rowsPerStrip = layout.rowsPerStrip;
        spec.bigEndian = layout.bigEndian;
        const QString path = dir.filePath(QStringLiteral("plain.dng"));
        ASSERT_TRUE(RawTestFiles::writeRawFile(path, spec));

        const std::vector<uint16_t> unpacked = libRawUnpacked(path, layout.width, layout.height);
        // An empty result would make the indexing below run out of bounds.
        ASSERT_FALSE(unpacked.empty()) << "LibRaw does not unpack the file at its size";

        DngTagReader tags;
        ASSERT_TRUE(tags.readFile(pathOf(path)));
        for (int threads : {1, 3, 8}) {
            const BFImageBufferPtr mosaic =
                DngPlainMosaic::read(tags.rawDirectory(), layout.width, layout.height, threads);
            ASSERT_TRUE(mosaic) << threads << " threads";
            ASSERT_EQ(mosaic->area, IntRect(0, 0, layout.width, layout.height));
            int wrong = 0;
            for (int y = 0; y < layout.height; ++y)
                for (int x = 0; x < layout.width; ++x) {
                    const uint16_t value = at(*mosaic, x, y);
                    // A sample counts as wrong when it differs from either reference, and counts
                    // once if it differs from both.
                    wrong += value != textured(x, y, 0) || value != unpacked[size_t(y) * size_t(layout.width) + size_t(x)];
                }
            EXPECT_EQ(wrong, 0) << threads << " threads";
        }
    }
}

// Mosaics that need a decoder, or whose pieces do not lie whole in the file,
// are left to it.
TEST(DngPlainMosaic, OtherStorageAndCutFilesAreRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto fileOf = [&dir](const char* name, const std::function<void(RawTestFiles::RawFileSpec&)>& change) {
        RawTestFiles::RawFileSpec spec;
        spec.width = 64;
        spec.height = 40;
        spec.sample = textured;
        // The change is applied after the defaults, so it can override any of them. Unchanged,
        // they describe the file that the reader accepts.
        change(spec);
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(RawTestFiles::writeRawFile(path, spec));
        return path;
    };
    const QString plain = fileOf("plain.dng", [](RawTestFiles::RawFileSpec&) {});
    const QString deflated = fileOf("deflated.dng", [](RawTestFiles::RawFileSpec& s) { s.deflate = true; });
    const QString table = fileOf("table.dng", [](RawTestFiles::RawFileSpec& s) {
        for (int i = 0; i < 4096; ++i)
            s.linearizationTable.push_back(uint16_t(i * 2));
    });
    const QString floats = fileOf("float.dng", [](RawTestFiles::RawFileSpec& s) { s.floatFormat = true; });
    const QString tiled = fileOf("tiled.dng", [](RawTestFiles::RawFileSpec& s) { s.tileSize = 32; });
    // Without a colour filter pattern the file is written as three samples a pixel, so it is no
    // mosaic.
    const QString linear = fileOf("linear.dng", [](RawTestFiles::RawFileSpec& s) { s.cfa.clear(); });
    // The plain file with its strip moved to start 100 bytes before the end.
    const QString cut = dir.filePath(QStringLiteral("cut.dng"));
    {
        QFile in(plain);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        DngTagReader tags;
        ASSERT_TRUE(tags.readHeldBytes(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
        const DngTiffDirectory::Entry* offsets = tags.rawDirectory().find(273);
        // A single Long fits inside the directory entry itself, so valueOffset is the place of the
        // strip's offset and four bytes may be overwritten there. With more strips it would be the
        // start of a list.
        ASSERT_TRUE(offsets && offsets->count == 1 && offsets->type == DngTiffDirectory::Long);
        // The strip needs 64 x 40 x 2 = 5120 bytes and finds 100, so its start lies in the file
        // but its end does not.
        const uint32_t moved = uint32_t(bytes.size() - 100);
        std::memcpy(bytes.data() + offsets->valueOffset, &moved, 4); // a little-endian file
        // The enclosing braces close this file, and so flush it, before the cases read it.
        QFile out(cut);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }

    struct Case
    {
        const char* name;
        QString path;
        int width;
        int height;
        bool read;
    };
    // The plain file serves three cases. Its strip holds more than 62 columns need and less than
    // 41 rows need, and both sizes are refused: the size must match, not merely fit.
    const Case cases[] = {
        {"plain", plain, 64, 40, true},        {"other width", plain, 62, 40, false},
        {"other height", plain, 64, 41, false}, {"deflated", deflated, 64, 40, false},
        {"linearisation table", table, 64, 40, false}, {"three samples a pixel", linear, 64, 40, false},
        {"tiled", tiled, 64, 40, false},
        {"floating-point samples", floats, 64, 40, false},
        {"strip past the end", cut, 64, 40, false},
    };
    for (const Case& c : cases) {
        DngTagReader tags;
        ASSERT_TRUE(tags.readFile(pathOf(c.path))) << c.name;
        EXPECT_EQ(DngPlainMosaic::read(tags.rawDirectory(), c.width, c.height, 4) != nullptr, c.read) << c.name;
    }
}

// Linear values taken as the rows are copied: the samples of the copy
// linearised afterwards, to the bit, and within a level of the DNG mapping
// (stored - black) / (white - black) onto 0 .. 65535, clipped; in both byte
// orders and any strip height. A linearisation of another area than the
// whole mosaic, or one not set up, is refused before any row is copied.
TEST(DngPlainMosaic, RowsLinearisedAsTheyAreCopiedGiveTheLinearisedCopy)
{
    struct Linear
    {
        const char* name;
        int width;
        int height;
        int rowsPerStrip;
        bool bigEndian;
        uint32_t black;
        uint32_t white;
    };
    // Black at 9000 and white at 50000 lie inside the range of the samples, so both ends of the
    // clipping are used. The 150 rows in one strip make the reader divide a strip between tasks.
    const Linear cases[] = {
        {"12-bit white, no black", 70, 45, 0, false, 0, 4095},
        {"black and white inside the samples", 70, 45, 7, false, 9000, 50000},
        {"big-endian, one-row strips", 33, 30, 1, true, 512, 16383},
        {"rows past a task's share", 40, 150, 0, false, 100, 60000},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Linear& c : cases) {
        SCOPED_TRACE(c.name);
        RawTestFiles::RawFileSpec spec;
        spec.width = c.width;
        spec.height = c.height;
        spec.sample = textured;
        spec.rowsPerStrip = c.rowsPerStrip;
        spec.bigEndian = c.bigEndian;
        spec.blackLevel = c.black;
        spec.whiteLevel = c.white;
        const QString path = dir.filePath(QStringLiteral("linear.dng"));
        ASSERT_TRUE(RawTestFiles::writeRawFile(path, spec));
        DngTagReader tags;
        ASSERT_TRUE(tags.readFile(pathOf(path)));
        DngLinearizationInfo info = DngLinearizationInfo::fromDirectory(tags.rawDirectory());
        // Top, left, bottom, right. Set to the whole mosaic, as the reader requires of a plane.
        info.activeArea = DngRect(0, 0, c.height, c.width);
        DngHost host;
        RawLinearizePlane plane(&host, info, RawLinearizePlane::kShort, RawLinearizePlane::kShort, 0, false);
        // Constructed but not initialised, so the read throws; the same plane is accepted after
        // the next line.
        EXPECT_THROW(DngPlainMosaic::read(tags.rawDirectory(), c.width, c.height, 2, &plane), std::invalid_argument);
        plane.Initialize(0);

        // The reference separates the two steps: a plain copy first, then one pass of the plane
        // over all of it.
        const BFImageBufferPtr copy = DngPlainMosaic::read(tags.rawDirectory(), c.width, c.height, 3);
        ASSERT_TRUE(copy);
        BFImageBuffer afterwards(copy->organization, copy->area, 2);
        plane.Process(*copy, afterwards);
        for (int threads : {1, 4}) {
            const BFImageBufferPtr linear =
                DngPlainMosaic::read(tags.rawDirectory(), c.width, c.height, threads, &plane);
            ASSERT_TRUE(linear) << threads << " threads";
            int wrong = 0;
            int far = 0;
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    // With black 9000 and white 50000, the sample 16248 gives 7248 / 41000 =
                    // 0.1768, which becomes 11585. The sample 5888 lies below black, gives a
                    // negative value and is clipped to 0. The subtraction is done in double, so it
                    // cannot wrap as unsigned arithmetic would; white is above black in each case.
                    const double unit = (double(textured(x, y, 0)) - c.black) / double(c.white - c.black);
                    const int expected = int(std::lround(std::clamp(unit, 0.0, 1.0) * 65535.0));
                    wrong += at(*linear, x, y) != at(afterwards, x, y);
                    // One level either way is allowed for rounding inside the plane. The
                    // comparison with the separate pass above allows none.
                    far += std::abs(int(at(*linear, x, y)) - expected) > 1;
                }
            EXPECT_EQ(wrong, 0) << threads << " threads";
            EXPECT_EQ(far, 0) << threads << " threads";
        }

        DngLinearizationInfo offset = info;
        offset.activeArea = DngRect(2, 0, c.height, c.width);
        RawLinearizePlane inner(&host, offset, RawLinearizePlane::kShort, RawLinearizePlane::kShort, 0, false);
        // Initialised, so that the area, which leaves out the first two rows, is the reason for
        // the exception.
        inner.Initialize(0);
        EXPECT_THROW(DngPlainMosaic::read(tags.rawDirectory(), c.width, c.height, 2, &inner), std::invalid_argument);
    }
}


// Black levels that change from pixel to pixel: a 2 x 2 pattern with a delta
// per column and one per row. Strips and tasks that start on odd rows must
// still take each row's own black, as the copy linearised afterwards does;
// the DNG mapping (stored - black(x, y)) / (white - largest black) onto
// 0 .. 65535, clipped, holds within a level.
TEST(DngPlainMosaic, RowsLinearisedAsTheyAreCopiedTakeEachPixelsOwnBlack)
{
    struct Black
    {
        const char* name;
        int rowsPerStrip;
        bool deltas;
    };
    // Strips of 7 rows start at 0, 7, 14 and so on, every second one on an odd row. A lineariser
    // that counted rows from the start of its strip would take row 7 for an even row and use the
    // wrong line of the pattern.
    const Black cases[] = {
        {"pattern only, odd strips", 7, false},
        {"pattern and deltas, odd strips", 7, true},
        {"pattern and deltas, one strip", 0, true},
        {"pattern and deltas, one-row strips", 1, true},
    };
    const int width = 37;
    const int height = 150;
    const uint32_t white = 60000;
    // Indexed by row, then column. The four values differ, so a row or a column out of phase
    // changes the result.
    const double pattern[2][2] = {{1000.0, 1211.0}, {1433.0, 1650.0}};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Black& c : cases) {
        SCOPED_TRACE(c.name);
        RawTestFiles::RawFileSpec spec;
        spec.width = width;
        spec.height = height;
        spec.sample = textured;
        spec.rowsPerStrip = c.rowsPerStrip;
        spec.whiteLevel = white;
        const QString path = dir.filePath(QStringLiteral("black.dng"));
        ASSERT_TRUE(RawTestFiles::writeRawFile(path, spec));
        DngTagReader tags;
        ASSERT_TRUE(tags.readFile(pathOf(path)));
        DngLinearizationInfo info = DngLinearizationInfo::fromDirectory(tags.rawDirectory());
        info.activeArea = DngRect(0, 0, height, width);
        // The file is written without these black levels; they are put into the parsed info by
        // hand, before the plane is built from it.
        info.blackLevelRepeatRows = 2;
        info.blackLevelRepeatCols = 2;
        for (int r = 0; r < 2; ++r)
            for (int k = 0; k < 2; ++k)
                info.blackLevel[r][k][0] = pattern[r][k];
        // The cycles of 5 columns and 3 rows do not line up with the 2 x 2 pattern, so the
        // combined black repeats after 10 columns and 6 rows. The same two lambdas fill the info
        // and compute the expected values.
        auto deltaH = [&](int x) { return c.deltas ? (x % 5) * 13.5 : 0.0; };
        auto deltaV = [&](int y) { return c.deltas ? (y % 3) * 41.25 : 0.0; };
        if (c.deltas) {
            // One entry for each column, and below one for each row, counted from the active
            // area's corner, which here is (0, 0).
            for (int x = 0; x < width; ++x)
                info.blackDeltaH.push_back(deltaH(x));
            for (int y = 0; y < height; ++y)
                info.blackDeltaV.push_back(deltaV(y));
        }
        // The largest remainders are 4 and 2, so with deltas this is 1650 + 54 + 82.5 = 1786.5.
        // The pixel (9, 5) has exactly this black, so the sum is the true maximum and not just a
        // bound.
        const double largestBlack = 1650.0 + (c.deltas ? 4 * 13.5 + 2 * 41.25 : 0.0);
        DngHost host;
        RawLinearizePlane plane(&host, info, RawLinearizePlane::kShort, RawLinearizePlane::kShort, 0, false);
        plane.Initialize(0);

        const BFImageBufferPtr copy = DngPlainMosaic::read(tags.rawDirectory(), width, height, 1);
        ASSERT_TRUE(copy);
        BFImageBuffer afterwards(copy->organization, copy->area, 2);
        plane.Process(*copy, afterwards);
        for (int threads : {1, 3, 8}) {
            const BFImageBufferPtr linear = DngPlainMosaic::read(tags.rawDirectory(), width, height, threads, &plane);
            ASSERT_TRUE(linear) << threads << " threads";
            int wrong = 0;
            int far = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    // For (3, 2) with deltas: 1211 + 40.5 + 82.5 = 1334. The sample 16248 then
                    // gives 14914 / 58213.5 = 0.2562, which becomes 16790.
                    const double black = pattern[y % 2][x % 2] + deltaH(x) + deltaV(y);
                    // The pixel's own black is subtracted, but the divisor uses the largest black,
                    // so one scale holds for the whole image. A pixel with a smaller black can
                    // therefore pass 1 before its sample reaches white, and the clamp below cuts
                    // it off.
                    const double unit = (double(textured(x, y, 0)) - black) / (double(white) - largestBlack);
                    const int expected = int(std::lround(std::clamp(unit, 0.0, 1.0) * 65535.0));
                    wrong += at(*linear, x, y) != at(afterwards, x, y);
                    far += std::abs(int(at(*linear, x, y)) - expected) > 1;
                }
            EXPECT_EQ(wrong, 0) << threads << " threads";
            EXPECT_EQ(far, 0) << threads << " threads";
        }
    }
}

} // namespace
