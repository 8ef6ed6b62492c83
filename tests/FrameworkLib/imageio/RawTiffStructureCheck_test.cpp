// TIFF layouts the raw library crashes on while opening are refused before it
// sees them; the raw files libtiff writes, and layouts the library survives,
// still open. Every file is also opened through the reader, so a screen that
// lets a crashing layout through takes this test down.
#include <gtest/gtest.h>

#include "CreateLibRawProcessor.h"
#include "RawImageIO.h"
#include "RawImageIO2.h"
#include "RawTestFiles.h"
#include "RawTiffStructureCheck.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <libraw/libraw.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;

// Type and count go into the file exactly as given and are never checked against the length of the
// value, so a test can describe an entry whose count disagrees with its bytes. The value must
// already be in the file's byte order.
struct Entry
{
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    Bytes value; // inline when it fits four bytes, else stored after the IFD
};

// Byte writer in either TIFF byte order.
class Writer
{
public:
    explicit Writer(bool bigEndian)
        : big_(bigEndian)
    {
    }
    void u16(Bytes& out, uint32_t v) const { put(out, v, 2); }
    void u32(Bytes& out, uint32_t v) const { put(out, v, 4); }
    Bytes shorts(std::initializer_list<uint32_t> values) const
    {
        Bytes out;
        for (uint32_t v : values)
            u16(out, v);
        return out;
    }
    Bytes longs(std::initializer_list<uint32_t> values) const
    {
        Bytes out;
        for (uint32_t v : values)
            u32(out, v);
        return out;
    }

private:
    // Takes the low bytes of v, so anything above the asked width is dropped. For 0x828d in two
    // bytes, big-endian shifts by 8 then 0 and gives 82 8d; little-endian shifts by 0 then 8 and
    // gives 8d 82.
    void put(Bytes& out, uint32_t v, int bytes) const
    {
        for (int i = 0; i < bytes; ++i)
            out.push_back(uint8_t(v >> (8 * (big_ ? bytes - 1 - i : i))));
    }
    bool big_;
};

// An IFD written at `at` (values it cannot hold inline follow it), its next
// pointer `next`.
void writeIfd(Bytes& file, const Writer& w, uint32_t at, const std::vector<Entry>& entries, uint32_t next)
{
    // Only ever grows the file: the gap up to the IFD is zero-filled, and bytes already there stay
    // until the copy at the end overwrites them.
    if (file.size() < at)
        file.resize(at, 0);
    Bytes ifd;
    Bytes values;
    // An IFD is a 2-byte entry count, 12 bytes per entry and a 4-byte next pointer. With three
    // entries at offset 8 the stored values start at 8 + 2 + 36 + 4 = 50.
    const uint32_t valuesAt = at + 2 + 12 * uint32_t(entries.size()) + 4;
    w.u16(ifd, uint32_t(entries.size()));
    // Entries keep the caller's order and are not sorted by tag; the case with the repeat after
    // the pattern depends on that.
    for (const Entry& e : entries) {
        w.u16(ifd, e.tag);
        w.u16(ifd, e.type);
        w.u32(ifd, e.count);
        // The choice goes by the real byte length, not by type times count: two SHORTs under a
        // count of 1 are still both written inline.
        if (e.value.size() <= 4) {
            Bytes inlineValue = e.value;
            // Short values sit at the start of the four-byte field with zeros after them, in both
            // byte orders.
            inlineValue.resize(4, 0);
            ifd.insert(ifd.end(), inlineValue.begin(), inlineValue.end());
        } else {
            // Offsets count from the start of the file, hence the base of valuesAt rather than the
            // position within the IFD.
            w.u32(ifd, valuesAt + uint32_t(values.size()));
            values.insert(values.end(), e.value.begin(), e.value.end());
        }
    }
    w.u32(ifd, next);
    ifd.insert(ifd.end(), values.begin(), values.end());
    // The larger of the two sizes keeps whatever lies beyond this IFD, so IFDs may be written in
    // any order as long as their ranges do not overlap.
    file.resize(std::max(file.size(), size_t(at) + ifd.size()), 0);
    std::copy(ifd.begin(), ifd.end(), file.begin() + at);
}

// The first IFD offset is written unchecked, so a header may point far outside its file.
Bytes header(const Writer& w, bool bigEndian, uint32_t firstIfd)
{
    Bytes out = bigEndian ? Bytes{'M', 'M'} : Bytes{'I', 'I'};
    w.u16(out, 42);
    w.u32(out, firstIfd);
    return out;
}

// An X-Trans cell layout, row by row.
const Bytes kXTrans = {1, 1, 0, 1, 1, 2, 0, 0, 2, 0, 0, 1, 1, 1, 0, 1, 1, 2,
                       1, 1, 2, 1, 1, 0, 2, 2, 1, 2, 2, 0, 1, 1, 2, 1, 1, 0};

enum class Place
{
    FirstIfd,
    SecondIfd,
    SubIfd,
    ExifIfd
};

// A small image IFD (width, height) plus `cfa` entries placed as asked, and
// padding: the library reads past the IFD before it fails.
Bytes tiffWith(std::vector<Entry> cfa, Place place, bool bigEndian = false)
{
    const Writer w(bigEndian);
    Bytes file = header(w, bigEndian, 8);
    std::vector<Entry> first = {{0x100, 4, 1, w.longs({100})}, {0x101, 4, 1, w.longs({100})}};
    // Well clear of the first IFD: in the layouts that use a child it has at most three entries,
    // all inline, and ends at byte 50.
    const uint32_t childAt = 400;
    uint32_t next = 0;
    if (place == Place::FirstIfd)
        first.insert(first.end(), cfa.begin(), cfa.end());
    else if (place == Place::SecondIfd)
        next = childAt;
    else
        first.push_back({uint16_t(place == Place::SubIfd ? 0x14a : 0x8769), 4, 1, w.longs({childAt})});
    writeIfd(file, w, 8, first, next);
    if (place != Place::FirstIfd)
        writeIfd(file, w, childAt, cfa, 0);
    file.resize(file.size() + 2000, 0);
    return file;
}

// Up to 36 cells come from the X-Trans layout and any further ones are 1, so a count of 37 is the
// whole layout plus one cell. Four cells fit inline; 35 or more are stored after the IFD.
Entry pattern(uint32_t count)
{
    Bytes cells(kXTrans.begin(), kXTrans.begin() + std::min<size_t>(count, kXTrans.size()));
    cells.resize(count, 1);
    return {0x828e, 1, count, cells};
}

// The writer must have the byte order of the file the entry goes into. Both numbers are written
// whatever the count says, and as LONGs they take eight bytes and move out of the entry.
Entry repeat(const Writer& w, uint32_t rows, uint32_t cols, uint16_t type = 3, uint32_t count = 2)
{
    return {0x828d, type, count, type == 4 ? w.longs({rows, cols}) : w.shorts({rows, cols})};
}

// A non-empty result is the reason for a refusal. The buffer reads from data without copying it,
// so data has to outlive it.
std::string checkBytes(Bytes bytes)
{
    QByteArray data(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return RawTiffStructureCheck::check(buffer);
}

// Opening for writing truncates, so a path can be reused without leaving the tail of a longer
// file. The file is closed on return, before anything reads it.
bool writeFile(const QString& path, const Bytes& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly)
        && file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) == qint64(bytes.size());
}

} // namespace

TEST(RawTiffStructureCheck, RefusesTheLayoutsTheRawLibraryCrashesOn)
{
    const Writer le(false);
    const Writer be(true);
    struct Case
    {
        const char* name;
        Bytes file;
        bool refused;
    };
    // The cases close in on the condition from both sides: 35 and 37 entries pass where 36 is
    // refused, a 3 x 12 repeat is refused although it also makes 36 cells, and a 6 x 6 repeat
    // helps only when it precedes the pattern.
    const std::vector<Case> cases = {
        {"36-entry pattern alone", tiffWith({pattern(36)}, Place::FirstIfd), true},
        {"36-entry pattern, big-endian", tiffWith({pattern(36)}, Place::FirstIfd, true), true},
        {"36-entry pattern after a 2 x 2 repeat", tiffWith({repeat(le, 2, 2), pattern(36)}, Place::FirstIfd), true},
        {"36-entry pattern after a 3 x 12 repeat", tiffWith({repeat(le, 3, 12), pattern(36)}, Place::FirstIfd), true},
        {"6 x 6 repeat after the pattern", tiffWith({pattern(36), repeat(le, 6, 6)}, Place::FirstIfd), true},
        // Two LONGs do not fit the entry: the shorts read at the offset are 6, 0.
        {"6 x 6 repeat as LONGs", tiffWith({repeat(le, 6, 6, 4), pattern(36)}, Place::FirstIfd), true},
        {"36-entry pattern in the second IFD", tiffWith({pattern(36)}, Place::SecondIfd), true},
        {"36-entry pattern in a SubIFD", tiffWith({pattern(36)}, Place::SubIfd), true},
        {"6 x 6 repeat then pattern", tiffWith({repeat(le, 6, 6), pattern(36)}, Place::FirstIfd), false},
        {"6 x 6 repeat then pattern, big-endian", tiffWith({repeat(be, 6, 6), pattern(36)}, Place::FirstIfd, true),
         false},
        {"6 x 6 repeat as one SHORT entry", tiffWith({repeat(le, 6, 6, 3, 1), pattern(36)}, Place::FirstIfd), false},
        {"6 x 6 repeat in a SubIFD", tiffWith({repeat(le, 6, 6), pattern(36)}, Place::SubIfd), false},
        {"36-entry pattern in the EXIF IFD", tiffWith({pattern(36)}, Place::ExifIfd), false},
        {"2 x 2 pattern", tiffWith({repeat(le, 2, 2), pattern(4)}, Place::FirstIfd), false},
        {"35-entry pattern", tiffWith({pattern(35)}, Place::FirstIfd), false},
        {"37-entry pattern", tiffWith({pattern(37)}, Place::FirstIfd), false},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(!checkBytes(c.file).empty(), c.refused);
        const QString path = dir.filePath(QStringLiteral("screened.nef"));
        ASSERT_TRUE(writeFile(path, c.file));
        std::shared_ptr<LibRaw> processor = createLibRawProcessor();
        // Accepted layouts are opened too, but their code is not compared: they carry no picture,
        // and what counts is that the process survives the call.
        const int code = RawImageIO::OpenFile(path, *processor);
        if (c.refused) {
            EXPECT_EQ(code, LIBRAW_DATA_ERROR);
            BFImageBufferPtr image;
            const ReadImageResult read = RawImageIO2(path).readImage(image, ReadImageOptions());
            EXPECT_FALSE(read.Succeeded());
            EXPECT_FALSE(image);
            EXPECT_EQ(read.failureText(), QStringLiteral("its header is unreadable"));
        }
    }
}

TEST(RawTiffStructureCheck, StructureItCannotFollowEndsTheWalkWithoutRefusing)
{
    const Writer le(false);
    // The next pointer leads back to the IFD itself, so a walk without a memory of visited offsets
    // or a limit would never end.
    Bytes loop = header(le, false, 8);
    writeIfd(loop, le, 8, {{0x100, 4, 1, le.longs({16})}}, 8);
    Bytes subIfdLoop = header(le, false, 8);
    writeIfd(subIfdLoop, le, 8, {{0x14a, 4, 1, le.longs({8})}}, 0);
    Bytes past = header(le, false, 8);
    // Both SubIFD offsets and the next pointer lie far past the end. The last is 16 bytes short of
    // the 32-bit limit, so adding 16 to it in 32 bits wraps to zero.
    writeIfd(past, le, 8, {{0x14a, 4, 2, le.longs({1u << 30, 1u << 31})}}, 0xfffffff0u);
    Bytes truncated = header(le, false, 8);
    writeIfd(truncated, le, 8, {{0x100, 4, 1, le.longs({16})}, {0x101, 4, 1, le.longs({16})}}, 0);
    // The first entry spans bytes 10 to 21, so the cut falls in the middle of its value while the
    // count still promises two entries.
    truncated.resize(20);
    const std::vector<Bytes> files = {loop, subIfdLoop, past, truncated, header(le, false, 1u << 31), Bytes{'I', 'I'},
                                      Bytes{}, Bytes{'F', 'U', 'J', 'I', 'F', 'I', 'L', 'M'}};
    for (const Bytes& file : files)
        EXPECT_EQ(checkBytes(file), "");
}

TEST(RawTiffStructureCheck, RawFilesWrittenByLibtiffPassAndOpen)
{
    using RawTestFiles::RawFileSpec;
    RawFileSpec bayer;
    RawFileSpec xtrans;
    // A multiple of the six-cell X-Trans period, so each row holds twelve whole repeats. The
    // big-endian and tiled specs are copies made after this and inherit it.
    xtrans.width = 72;
    xtrans.cfa = kXTrans;
    RawFileSpec bigEndianXTrans = xtrans;
    bigEndianXTrans.bigEndian = true;
    RawFileSpec tiledXTrans = xtrans;
    tiledXTrans.tileSize = 16;
    RawFileSpec linear;
    linear.cfa.clear();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int n = 0;
    for (const RawFileSpec& spec : {bayer, xtrans, bigEndianXTrans, tiledXTrans, linear}) {
        const QString path = dir.filePath(QStringLiteral("raw%1.dng").arg(n++));
        ASSERT_TRUE(RawTestFiles::writeRawFile(path, spec));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(RawTiffStructureCheck::check(file), "") << path.toStdString();
        std::shared_ptr<LibRaw> processor = createLibRawProcessor();
        EXPECT_EQ(RawImageIO::OpenFile(path, *processor), LIBRAW_SUCCESS) << path.toStdString();
    }
}
