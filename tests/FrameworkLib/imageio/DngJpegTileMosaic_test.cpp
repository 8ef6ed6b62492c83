/*
 * Writes small synthetic DNG files with known samples, reads their lossless JPEG tiles into a
 * 16-bit mosaic and compares the result sample by sample. A pixel function supplies the stored
 * values, RawTestFiles writes them, DngTagReader parses the file, and its raw directory goes to
 * the tile reader with the size the caller expects. Files in another storage, or with patched
 * bytes, must give a null buffer, while an unsuitable lineariser must throw. Good reads are held
 * against the pixel function, LibRaw's output, a separate linearisation or the image developed
 * from plain strips.
 */
#include "DngJpegTileMosaic.h"

#include "../../support/ResidentMemory.h"
#include "DngHost.h"
#include "DngLinearizationInfo.h"
#include "DngTagReader.h"
#include "ImageIODNG.h"
#include "RawLinearizePlane.h"
#include "LibRawUnpacked.h"
#include "RawTestFiles.h"
#include "ReadImageOptions.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// Large steps between neighbours that wrap at 16 bits, so that sample differences get large. One
// row down adds 7919 before the XOR term: (3, 2) gives 393 + 15838 + 17 = 16248. The unnamed third
// argument is ignored.
uint16_t textured(int x, int y, int)
{
    return uint16_t((x * 131 + y * 7919 + (x ^ y) * 17) & 0xffff);
}

// Twelve-bit samples of a smooth picture with noise, as a sensor gives them.
uint16_t sensorLike(int x, int y, int)
{
    // The values run from 1500 to 1500 + 1800 + 60 = 3360, so they fit twelve bits and the mask
    // changes nothing here. For (8, 5): the steps 1 + 1 give 1800, 801 % 61 gives 8, and the
    // sample is 3308.
    return uint16_t((1500 + 900 * ((x / 7 + y / 5) % 3) + (x * 37 + y * 101) % 61) & 0x0fff);
}

std::string pathOf(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

uint16_t at(const BFImageBuffer& buffer, int x, int y)
{
    // rowStride counts bytes, so the row is found through a byte pointer and x is applied after
    // the cast to 16-bit samples. The area's origin is not subtracted: this holds for buffers
    // whose area starts at (0, 0).
    return reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(buffer.data) + y * buffer.rowStride)[x];
}

struct Layout
{
    const char* name;
    int width;
    int height;
    int tile;
    // Must be at least the largest value that sample gives: 4095 suffices for sensorLike, but
    // textured needs 65535.
    uint32_t white;
    int predictor;
    uint16_t (*sample)(int, int, int);
};

} // namespace

// Tiles that fit and tiles cut by the mosaic's edges, 12- to 16-bit
// precision (16-bit with differences of every category, 16 included), every
// predictor: the decoded samples are the stored ones, and those LibRaw's
// unpacking gives, on any number of threads.
TEST(DngJpegTileMosaic, TilesGiveTheStoredSamplesAsLibRawUnpacksThem)
{
    // The sizes decide which tiles are cut. 64 x 48 in tiles of 16 divides evenly into 4 x 3; 70 x
    // 45 in tiles of 32 makes 3 x 2, the last column having 6 real columns and the last row 13
    // real rows.
    const Layout layouts[] = {
        {"12-bit, tiles that fit", 64, 48, 16, 4095, 1, sensorLike},
        {"14-bit, edge tiles cut", 70, 45, 32, 16383, 1, sensorLike},
        {"16-bit, every category", 70, 45, 16, 65535, 1, textured},
        {"predictor 2", 50, 40, 16, 4095, 2, sensorLike},
        {"predictor 3", 50, 40, 16, 4095, 3, sensorLike},
        {"predictor 4", 50, 40, 16, 65535, 4, textured},
        {"predictor 5", 50, 40, 16, 65535, 5, textured},
        {"predictor 6", 50, 40, 16, 65535, 6, textured},
        {"predictor 7", 50, 40, 16, 4095, 7, sensorLike},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        RawTestFiles::RawFileSpec spec;
        spec.width = layout.width;
        spec.height = layout.height;
        spec.whiteLevel = layout.white;
        spec.sample = layout.sample;
        spec.tileSize = layout.tile;
        spec.losslessJpeg = true;
        spec.losslessJpegPredictor = layout.predictor;
        // The layouts share one name, so each pass overwrites the file of the pass before; the
        // reader and the buffers are local to the pass.
        const QString path = dir.filePath(QStringLiteral("tiles.dng"));
        ASSERT_TRUE(RawTestFiles::writeRawFile(path, spec));

        const std::vector<uint16_t> unpacked = libRawUnpacked(path, layout.width, layout.height);
        // Also guards the indexing further down, which would run off an empty vector.
        ASSERT_FALSE(unpacked.empty()) << "LibRaw does not unpack the file at its size";

        DngTagReader tags;
        ASSERT_TRUE(tags.readFile(pathOf(path)));
        // Eight threads are more than the six tiles of the 70 x 45 layout with tiles of 32, so the
        // case of threads without a tile of their own is included.
        for (int threads : {1, 3, 8}) {
            const BFImageBufferPtr mosaic =
                DngJpegTileMosaic::read(tags.rawDirectory(), layout.width, layout.height, threads);
            ASSERT_TRUE(mosaic) << threads << " threads";
            ASSERT_EQ(mosaic->area, IntRect(0, 0, layout.width, layout.height));
            // Matches are counted and checked once per read, so a broken decode reports one number
            // instead of thousands of failed pixels. The two counts tell a wrong decode from a
            // file that LibRaw reads differently.
            int stored = 0;
            int unpackedAlike = 0;
            for (int y = 0; y < layout.height; ++y)
                for (int x = 0; x < layout.width; ++x) {
                    stored += at(*mosaic, x, y) == layout.sample(x, y, 0);
                    // LibRaw's samples are packed row after row at the mosaic's width, without the
                    // row stride that the buffer has.
                    unpackedAlike += at(*mosaic, x, y) == unpacked[size_t(y) * size_t(layout.width) + size_t(x)];
                }
            EXPECT_EQ(stored, layout.width * layout.height) << threads << " threads";
            EXPECT_EQ(unpackedAlike, layout.width * layout.height) << threads << " threads";
        }
    }
}

// Other storage, layouts LibRaw reads another way, and damaged tiles are
// left to LibRaw.
TEST(DngJpegTileMosaic, OtherStorageAndDamagedTilesAreRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The base file is one that the reader accepts: 64 x 40 in tiles of 16, which is 4 x 3 tiles
    // with the last row 8 high. Each change then departs from it in one respect, so a refusal can
    // be put down to that change. The lambda returns a value, so it must use EXPECT: ASSERT
    // returns without one and would not compile.
    const auto fileOf = [&dir](const char* name, const std::function<void(RawTestFiles::RawFileSpec&)>& change) {
        RawTestFiles::RawFileSpec spec;
        spec.width = 64;
        spec.height = 40;
        spec.sample = sensorLike;
        spec.tileSize = 16;
        spec.losslessJpeg = true;
        change(spec);
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(RawTestFiles::writeRawFile(path, spec));
        return path;
    };
    const QString tiles = fileOf("tiles.dng", [](RawTestFiles::RawFileSpec&) {});
    const QString plain = fileOf("plain.dng", [](RawTestFiles::RawFileSpec& s) {
        s.tileSize = 0;
        s.losslessJpeg = false;
    });
    const QString deflated = fileOf("deflated.dng", [](RawTestFiles::RawFileSpec& s) {
        s.losslessJpeg = false;
        s.deflate = true;
    });
    const QString table = fileOf("table.dng", [](RawTestFiles::RawFileSpec& s) {
        for (int i = 0; i < 4096; ++i)
            s.linearizationTable.push_back(uint16_t(i * 2));
    });
    // LibRaw takes a mosaic of four tile offsets for another camera's layout.
    const QString four = fileOf("four.dng", [](RawTestFiles::RawFileSpec& s) {
        // 32 x 32 in tiles of 16 is 2 x 2, hence four offsets; the base file has twelve.
        s.width = 32;
        s.height = 32;
    });
    // The first tile's byte count cut to a few bytes of its coded data, and
    // a byte of its header changed to name a table that is not there.
    const auto patched = [&dir, &tiles](const char* name, const std::function<void(QByteArray&, const DngTiffDirectory&)>& change) {
        QFile in(tiles);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        DngTagReader tags;
        // The directory is read before the change, because the change needs its entries to find
        // the bytes to patch. Their valueOffset is used as a position in these same bytes, so a
        // change must overwrite in place and not insert or remove anything.
        EXPECT_TRUE(tags.readHeldBytes(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
        change(bytes, tags.rawDirectory());
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        // The file object closes and flushes as the lambda returns, before the cases open the
        // path.
        return path;
    };
    const QString cut = patched("cut.dng", [](QByteArray& bytes, const DngTiffDirectory& raw) {
        const DngTiffDirectory::Entry* counts = raw.find(325);
        // A failed ASSERT leaves only this lambda; the caller would go on and write the bytes
        // unpatched.
        ASSERT_TRUE(counts && (counts->type == DngTiffDirectory::Long || counts->type == DngTiffDirectory::Short));
        // Past the header, short of the samples (a little-endian file).
        const uint32_t few = 60;
        // Only the first tile's count is overwritten. A Short entry takes just the two low bytes,
        // which hold the whole of 60; copying four would also change the second tile's count.
        std::memcpy(bytes.data() + counts->valueOffset, &few, counts->type == DngTiffDirectory::Long ? 4 : 2);
    });
    const QString noTable = patched("no-table.dng", [](QByteArray& bytes, const DngTiffDirectory& raw) {
        const DngTiffDirectory::Entry* offsets = raw.find(324);
        ASSERT_TRUE(offsets);
        uint32_t first = 0;
        std::memcpy(&first, bytes.constData() + offsets->valueOffset, 4);
        // The scan's first component names table 1 (SOI, DHT of 2 + 17 + its
        // values, SOF3 of 2 + 12, then the scan's selectors).
        const int dht = int(first) + 2;
        // JPEG lengths are big-endian whatever the TIFF's byte order. They count their own two
        // bytes but not the marker, so the next marker lies 2 + length further on: a length of 31
        // puts it 33 bytes after this one. Without the uchar casts a byte of 0x80 or more could be
        // sign-extended and spoil the sum.
        const int dhtLength = (uchar(bytes[dht + 2]) << 8) | uchar(bytes[dht + 3]);
        const int sof = dht + 2 + dhtLength;
        const int sofLength = (uchar(bytes[sof + 2]) << 8) | uchar(bytes[sof + 3]);
        const int sos = sof + 2 + sofLength;
        // Confirms that the walk over the two segments ended at the scan header, so the patch
        // below does not hit some other byte.
        ASSERT_EQ(uchar(bytes[sos + 1]), 0xDA);
        // Marker, length and component count take five bytes and the component's id one, so its
        // table selector is at 6. The high four bits name the DC table: 0x10 asks for table 1.
        bytes[sos + 6] = char(0x10);
    });

    struct Case
    {
        const char* name;
        QString path;
        int width;
        int height;
        bool read;
    };
    // The size is passed apart from the file, so the first three rows use the same file: a sound
    // one is still refused when its size is not the one asked for.
    const Case cases[] = {
        {"lossless JPEG tiles", tiles, 64, 40, true},
        {"other width", tiles, 62, 40, false},
        {"other height", tiles, 64, 41, false},
        {"plain strips", plain, 64, 40, false},
        {"deflated tiles", deflated, 64, 40, false},
        {"linearisation table", table, 64, 40, false},
        {"four tiles", four, 32, 32, false},
        {"tile cut short", cut, 64, 40, false},
        {"table not defined", noTable, 64, 40, false},
    };
    for (const Case& c : cases) {
        DngTagReader tags;
        // The patched files must still parse as TIFF; the refusal has to come from the tile
        // reader, not from the tags.
        ASSERT_TRUE(tags.readFile(pathOf(c.path))) << c.name;
        EXPECT_EQ(DngJpegTileMosaic::read(tags.rawDirectory(), c.width, c.height, 4) != nullptr, c.read) << c.name;
    }
}

// A damaged header claiming tiles far taller than the mosaic, each stream's
// frame claiming that height too, is refused before scratch of the claimed
// size is taken (126 MiB a tile here), and the read keeps none.
TEST(DngJpegTileMosaic, TilesFarLargerThanTheMosaicAreRefusedWithoutTheirScratch)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RawTestFiles::RawFileSpec spec;
    spec.width = 2000;
    spec.height = 1008;
    spec.sample = sensorLike;
    // Two tiles side by side in a single row of tiles: the first is full, the second has 992 real
    // columns.
    spec.tileSize = 1008;
    spec.losslessJpeg = true;
    const QString path = dir.filePath(QStringLiteral("tiles.dng"));
    ASSERT_TRUE(RawTestFiles::writeRawFile(path, spec));
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    DngTagReader tags;
    ASSERT_TRUE(tags.readHeldBytes(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
    // Shows that the file is accepted before it is patched, so the later refusal is due to the
    // claimed height.
    ASSERT_TRUE(DngJpegTileMosaic::read(tags.rawDirectory(), spec.width, spec.height, 1));

    // TileLength and each tile's SOF3 height (SOI, DHT, then SOF3's marker,
    // length and precision) say 65535 rows; a little-endian file.
    QByteArray hostile(bytes.constData(), bytes.size());
    const uint16_t tall = 65535;
    const DngTiffDirectory::Entry* length = tags.rawDirectory().find(323);
    const DngTiffDirectory::Entry* offsets = tags.rawDirectory().find(324);
    ASSERT_TRUE(length && offsets && offsets->count == 2);
    // The tag and the frames are changed together, so a disagreement between them cannot be what
    // gets the file refused.
    std::memcpy(hostile.data() + length->valueOffset, &tall, 2);
    // A Long has two more bytes above these; clearing them makes the value exactly 65535.
    if (length->type == DngTiffDirectory::Long)
        std::memset(hostile.data() + length->valueOffset + 2, 0, 2);
    // The positions are taken from the untouched bytes and the writes go to the copy, so tags
    // still describes a sound file for the first read measured below.
    for (uint32_t t = 0; t < offsets->count; ++t) {
        uint32_t start = 0;
        std::memcpy(&start, bytes.constData() + offsets->valueOffset + 4 * t, 4);
        const int dht = int(start) + 2;
        const int sof = dht + 2 + ((uchar(bytes[dht + 2]) << 8) | uchar(bytes[dht + 3]));
        ASSERT_EQ(uchar(bytes[sof + 1]), 0xC3);
        // The height follows the marker, the length and the precision, 2 + 2 + 1 bytes, with its
        // high byte first.
        hostile[sof + 5] = char(tall >> 8);
        hostile[sof + 6] = char(tall & 0xff);
    }
    DngTagReader damaged;
    ASSERT_TRUE(damaged.readHeldBytes(reinterpret_cast<const uint8_t*>(hostile.constData()), size_t(hostile.size())));
    // The first callable reads the sound file and the second the damaged one, returning true when
    // it is refused. Both use one thread.
    const double growth = peakGrowthMB(
        [&] { DngJpegTileMosaic::read(tags.rawDirectory(), spec.width, spec.height, 1); },
        [&] { return !DngJpegTileMosaic::read(damaged.rawDirectory(), spec.width, spec.height, 1); });
    EXPECT_GE(growth, 0) << "a damaged tile read";
    // The limit lies between the two outcomes: the sound mosaic takes 2000 x 1008 x 2 bytes, about
    // 4 MB, and one claimed tile 1008 x 65535 x 2, about 132 MB.
    EXPECT_LT(growth, 40);
}

// Linear values taken as each tile is decoded: the samples of the mosaic
// linearised afterwards, to the bit. A linearisation of another area than
// the whole mosaic is refused.
TEST(DngJpegTileMosaic, TilesLinearisedAsTheyAreDecodedGiveTheLinearisedMosaic)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RawTestFiles::RawFileSpec spec;
    spec.width = 70;
    spec.height = 45;
    spec.sample = sensorLike;
    spec.tileSize = 16;
    spec.losslessJpeg = true;
    spec.blackLevel = 256;
    spec.whiteLevel = 4095;
    const QString path = dir.filePath(QStringLiteral("linear.dng"));
    ASSERT_TRUE(RawTestFiles::writeRawFile(path, spec));
    DngTagReader tags;
    ASSERT_TRUE(tags.readFile(pathOf(path)));
    DngLinearizationInfo info = DngLinearizationInfo::fromDirectory(tags.rawDirectory());
    // DngRect takes top, left, bottom, right, so the height comes before the width, unlike IntRect
    // above. The area must be the whole mosaic for the reader to accept the plane.
    info.activeArea = DngRect(0, 0, spec.height, spec.width);
    DngHost host;
    RawLinearizePlane plane(&host, info, RawLinearizePlane::kShort, RawLinearizePlane::kShort, 0, false);
    // The plane is not initialised yet, which is reported by an exception and not by the null
    // given for unsuitable files.
    EXPECT_THROW(DngJpegTileMosaic::read(tags.rawDirectory(), spec.width, spec.height, 2, &plane),
                 std::invalid_argument);
    plane.Initialize(0);

    // Decoded without the plane, then linearised in one go: the reference for the reads that do
    // both together.
    const BFImageBufferPtr mosaic = DngJpegTileMosaic::read(tags.rawDirectory(), spec.width, spec.height, 3);
    ASSERT_TRUE(mosaic);
    BFImageBuffer afterwards(mosaic->organization, mosaic->area, 2);
    plane.Process(*mosaic, afterwards);
    // One plane serves both reads and, in the second, four threads at once.
    for (int threads : {1, 4}) {
        const BFImageBufferPtr linear =
            DngJpegTileMosaic::read(tags.rawDirectory(), spec.width, spec.height, threads, &plane);
        ASSERT_TRUE(linear) << threads << " threads";
        int wrong = 0;
        for (int y = 0; y < spec.height; ++y)
            for (int x = 0; x < spec.width; ++x)
                wrong += at(*linear, x, y) != at(afterwards, x, y);
        EXPECT_EQ(wrong, 0) << threads << " threads";
    }

    DngLinearizationInfo offset = info;
    offset.activeArea = DngRect(2, 0, spec.height, spec.width);
    RawLinearizePlane inner(&host, offset, RawLinearizePlane::kShort, RawLinearizePlane::kShort, 0, false);
    // Initialised like the accepted plane, so its area, which starts at row 2, is the one thing
    // left to refuse.
    inner.Initialize(0);
    EXPECT_THROW(DngJpegTileMosaic::read(tags.rawDirectory(), spec.width, spec.height, 2, &inner),
                 std::invalid_argument);
}

// The DNG reader develops one mosaic to the same image whether the file
// stores it plainly or in lossless JPEG tiles, with and without an active
// area smaller than the mosaic (where the develop linearises it).
TEST(DngJpegTileMosaic, TheDngReaderDevelopsEveryStorageOfAMosaicAlike)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (bool inner : {false, true}) {
        SCOPED_TRACE(inner ? "smaller active area" : "whole mosaic active");
        const auto developed = [&](const char* name, const std::function<void(RawTestFiles::RawFileSpec&)>& store) {
            RawTestFiles::RawFileSpec spec;
            spec.width = 96;
            spec.height = 64;
            spec.sample = sensorLike;
            spec.blackLevel = 128;
            if (inner)
                spec.activeArea = {2, 4, 62, 92};
            store(spec);
            const QString path = dir.filePath(QString::fromLatin1(name));
            EXPECT_TRUE(RawTestFiles::writeRawFile(path, spec));
            ImageIODNG reader(path);
            BFImageBufferPtr out;
            EXPECT_TRUE(reader.readImage(out, ReadImageOptions()).Succeeded()) << name;
            return out;
        };
        const BFImageBufferPtr plain = developed("plain.dng", [](RawTestFiles::RawFileSpec& s) { s.rowsPerStrip = 8; });
        const BFImageBufferPtr jpeg = developed("jpeg.dng", [](RawTestFiles::RawFileSpec& s) {
            s.tileSize = 32;
            s.losslessJpeg = true;
        });
        // The lambda's EXPECTs do not stop the test, so a failed develop could otherwise reach the
        // comparison as a null buffer.
        ASSERT_TRUE(plain && jpeg);
        ASSERT_EQ(jpeg->area, plain->area);
        int differing = 0;
        // Rows are compared one at a time over their 3 samples of 2 bytes a pixel, which leaves
        // out any padding between rows. The count is therefore of differing rows, and starting at
        // the area's own left and top allows for an origin other than zero.
        for (int y = plain->area.top; y < plain->area.bottom; ++y)
            differing += std::memcmp(TypedSample<uint16_t>(*plain, plain->area.left, y, 0),
                                     TypedSample<uint16_t>(*jpeg, jpeg->area.left, y, 0),
                                     size_t(plain->Width()) * 3 * 2)
                != 0;
        EXPECT_EQ(differing, 0);
    }
}
