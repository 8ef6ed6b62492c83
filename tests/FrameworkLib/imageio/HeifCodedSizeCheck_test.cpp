// Sizes checked from HEIF bytes built here: a single HEVC image whose SPS
// declares its coded picture, and a grid over it; files ImageMagick writes
// still read.
#include <gtest/gtest.h>

#include "ExternalTools.h"
#include "HEIFImageIO2.h"
#include "HeifCodedSizeCheck.h"

#include <QFile>
#include <QSize>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;
// The pixel limit these tests hand to the check. 30000 x 30000 is 900 million and exceeds it,
// while 4096 x 4096 is about 16.8 million and does not, so a case can hit the limit or the size
// comparison separately.
constexpr int64_t kMax = 600000000;

// Appends the low bytes of the value, most significant first, as HEIF boxes store numbers; higher
// bytes are dropped. put(out, 0x0102, 2) adds 01 02.
void put(Bytes& out, uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(uint8_t(value >> (8 * i)));
}

Bytes box(const char* type, const Bytes& payload)
{
    Bytes out;
    // The size counts its own four bytes and the four of the type, so the 12-byte payload of an
    // ispe is written as 20.
    put(out, payload.size() + 8, 4);
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

class BitWriter
{
public:
    // Fields wider than 64 bits (the sub-layer padding) are written as zeros.
    void bits(uint64_t value, int count)
    {
        // Most significant bit first. The test i < 64 has to come before the shift, because
        // shifting a 64-bit value by 64 or more is undefined.
        for (int i = count - 1; i >= 0; --i)
            bits_.push_back(i < 64 && ((value >> i) & 1) != 0);
    }
    // Exp-Golomb code: value + 1 in binary, preceded by one zero fewer than it has digits. 64
    // becomes 65 = 1000001, seven bits, so six zeros go first; 0 becomes a single 1.
    void ue(uint64_t value)
    {
        int length = 0;
        while ((value + 1) >> (length + 1))
            ++length;
        bits(0, length);
        bits(value + 1, length + 1);
    }
    // The RBSP with a stop bit, emulation-prevention bytes inserted.
    Bytes nal() const
    {
        std::vector<bool> all = bits_;
        all.push_back(true);
        while (all.size() % 8)
            all.push_back(false);
        Bytes out{0x42, 0x01}; // SPS NAL header
        int zeros = 0;
        for (size_t i = 0; i < all.size(); i += 8) {
            uint8_t byte = 0;
            for (size_t b = 0; b < 8; ++b)
                byte = uint8_t((byte << 1) | all[i + b]);
            // After two zero bytes, a byte of 0 to 3 gets a 3 in front of it. The inserted 3
            // breaks the run, so the count restarts before the byte itself is counted. The ten
            // zero bytes of flags in sps() take four inserted 3s this way.
            if (zeros >= 2 && byte <= 3) {
                out.push_back(3);
                zeros = 0;
            }
            zeros = byte == 0 ? zeros + 1 : 0;
            out.push_back(byte);
        }
        return out;
    }

private:
    std::vector<bool> bits_;
};

// An SPS of the given coded size; sub-layers carry profile and level fields
// that have to be stepped over. The zero compatibility flags need
// emulation-prevention bytes.
Bytes sps(uint32_t width, uint32_t height, int subLayers = 0)
{
    // Nothing in the bit stream marks where a field begins, so order and widths must stay as they
    // are. Writing stops after the conformance window flag: enough to find the coded size, not
    // enough to decode a picture.
    BitWriter w;
    w.bits(0, 4);
    w.bits(uint64_t(subLayers), 3);
    w.bits(1, 1);
    w.bits(0x01, 8);       // profile space, tier, Main profile
    w.bits(0, 32);         // compatibility flags
    w.bits(0, 48);         // constraint flags
    w.bits(90, 8);         // level
    for (int i = 0; i < subLayers; ++i)
        w.bits(3, 2);      // profile and level present
    // Once there are sub-layers, the flag pairs are filled up to eight: two sub-layers give 4 flag
    // bits and 12 zero bits. Each sub-layer then adds 96 bits below.
    if (subLayers > 0)
        for (int i = subLayers; i < 8; ++i)
            w.bits(0, 2);
    for (int i = 0; i < subLayers; ++i) {
        w.bits(0, 88);
        w.bits(90, 8);
    }
    w.ue(0);               // SPS id
    w.ue(1);               // 4:2:0
    w.ue(width);
    w.ue(height);
    w.bits(0, 1);          // no conformance window
    return w.nal();
}

Bytes hvcC(const Bytes& spsNal)
{
    Bytes p(22, 0);
    p[0] = 1;
    p[21] = 3;
    put(p, 1, 1); // one array
    // The low bits name the NAL type held in the array, 33 for an SPS, and must agree with the NAL
    // header from nal(): 0x42 >> 1 is 33.
    put(p, 0x80 | 33, 1);
    put(p, 1, 2);
    put(p, spsNal.size(), 2);
    p.insert(p.end(), spsNal.begin(), spsNal.end());
    return box("hvcC", p);
}

Bytes ispe(uint32_t width, uint32_t height)
{
    Bytes p;
    put(p, 0, 4);
    put(p, width, 4);
    put(p, height, 4);
    return box("ispe", p);
}

Bytes infe(uint16_t id, const char* type)
{
    Bytes p;
    // Version 2 of the entry, which has a 16-bit item id and a four-character type. The zero byte
    // at the end is an empty name.
    put(p, 0x02000000, 4);
    put(p, id, 2);
    put(p, 0, 2);
    p.insert(p.end(), type, type + 4);
    p.push_back(0);
    return box("infe", p);
}

// What heif() writes. By default a 60 x 50 image has a 64 x 56 coded picture, each side rounded up
// to a multiple of 8. overlay and derivedSized matter only when grid is set, but the ispe of
// gridWidth x gridHeight is written either way.
struct Layout {
    uint32_t ispeWidth = 60, ispeHeight = 50;
    uint32_t codedWidth = 64, codedHeight = 56;
    int subLayers = 0;
    bool grid = false;
    bool overlay = false; // the derived image is an overlay canvas, not a grid
    bool derivedSized = true; // the derived image has its ispe
    uint32_t gridWidth = 60, gridHeight = 50;
};

// ftyp and meta: item 1 an HEVC image (properties 1, 2); with grid, item 2
// a one-tile grid or overlay (property 2) whose descriptor lies in idat.
Bytes heif(const Layout& l)
{
    Bytes ftyp;
    const char brands[] = "heic\0\0\0\0mif1heic";
    ftyp.insert(ftyp.end(), brands, brands + 16);
    Bytes ipma;
    put(ipma, 0, 4);
    put(ipma, l.grid ? 2 : 1, 4);
    put(ipma, 1, 2);
    put(ipma, 2, 1);
    // Property numbers count from 1 in the order of the boxes in ipco: the hvcC, the ispe of item
    // 1, then the ispe of the derived image. Reordering ipco would relink the items. The top bit
    // in 0x81 marks the hvcC as essential.
    put(ipma, 0x81, 1);
    put(ipma, 0x02, 1);
    if (l.grid) {
        put(ipma, 2, 2);
        put(ipma, l.derivedSized ? 1 : 0, 1);
        if (l.derivedSized)
            put(ipma, 0x03, 1);
    }
    const Bytes iprp = box("iprp", cat({box("ipco", cat({hvcC(sps(l.codedWidth, l.codedHeight, l.subLayers)),
                                                          ispe(l.ispeWidth, l.ispeHeight),
                                                          ispe(l.gridWidth, l.gridHeight)})),
                                        box("ipma", ipma)}));
    Bytes iinf;
    put(iinf, 0, 4);
    put(iinf, l.grid ? 2 : 1, 2);
    iinf = cat({iinf, infe(1, "hvc1")});
    if (l.grid)
        iinf = cat({iinf, infe(2, l.overlay ? "iovl" : "grid")});
    Bytes meta(4, 0);
    meta = cat({meta, box("iinf", iinf), iprp});
    if (l.grid) {
        Bytes grid;
        // A grid starts with version, flags, rows minus one and columns minus one, so four zeros
        // mean one tile. An overlay has only version and flags before its fill values. Flags of 0
        // select the 16-bit output sizes written below.
        put(grid, 0, l.overlay ? 2 : 4);
        if (l.overlay)
            put(grid, 0, 8); // canvas fill values
        put(grid, l.gridWidth, 2);
        put(grid, l.gridHeight, 2);
        Bytes iloc;
        put(iloc, 0x01000000, 4);
        // Offsets and lengths take four bytes each; the zero byte after this leaves out base
        // offsets and extent indexes. Only item 2 gets a location, so the HEVC image has no
        // picture data in these files.
        put(iloc, 0x44, 1);
        put(iloc, 0x00, 1);
        put(iloc, 1, 2);
        put(iloc, 2, 2);
        put(iloc, 1, 2); // in idat
        put(iloc, 0, 2);
        put(iloc, 1, 2);
        put(iloc, 0, 4);
        put(iloc, grid.size(), 4);
        meta = cat({meta, box("idat", grid), box("iloc", iloc)});
    }
    return cat({box("ftyp", ftyp), box("meta", meta)});
}

// Returns the reason for a refusal, or an empty string when the bytes pass.
std::string check(const Bytes& bytes)
{
    return HeifCodedSizeCheck::check(bytes.data(), bytes.size(), kMax);
}

TEST(HeifCodedSizeCheck, SpsNeedsEmulationPrevention)
{
    const Bytes nal = sps(64, 56);
    bool escaped = false;
    // The search starts behind the two header bytes. Without an escape in the SPS, the size cases
    // below would not show that escapes are removed before the fields are read.
    for (size_t i = 2; i + 2 < nal.size(); ++i)
        escaped = escaped || (nal[i] == 0 && nal[i + 1] == 0 && nal[i + 2] == 3);
    EXPECT_TRUE(escaped);
}

TEST(HeifCodedSizeCheck, SizesAreCheckedAgainstImageAndLimit)
{
    auto with = [](auto change) {
        Layout l;
        change(l);
        return l;
    };
    // Each failing case isolates one reason. A coded 64 x 30000 is under 2 million pixels, so only
    // the comparison with the 60 x 50 image can refuse it; "coded over limit" has matching sizes,
    // so only the limit can. "ispe over limit" leaves grid unset, so its oversized ispe belongs to
    // no item and must still be refused.
    const struct {
        const char* name;
        Layout layout;
        bool passes;
    } cases[] = {
        {"coded within alignment", Layout(), true},
        {"coded equal", with([](Layout& l) { l.codedWidth = 60, l.codedHeight = 50; }), true},
        {"sub-layers", with([](Layout& l) { l.subLayers = 2; }), true},
        {"grid", with([](Layout& l) { l.grid = true; }), true},
        {"overlay", with([](Layout& l) { l.grid = l.overlay = true; }), true},
        {"grid without size", with([](Layout& l) { l.grid = true, l.derivedSized = false; }), false},
        {"overlay without size", with([](Layout& l) { l.grid = l.overlay = true, l.derivedSized = false; }), false},
        {"coded wider", with([](Layout& l) { l.codedWidth = 128; }), false},
        {"coded much taller", with([](Layout& l) { l.codedHeight = 30000; }), false},
        {"enlarged with sub-layers", with([](Layout& l) { l.subLayers = 3, l.codedWidth = 4096; }), false},
        {"coded over limit",
         with([](Layout& l) { l.ispeWidth = l.codedWidth = 30000, l.ispeHeight = l.codedHeight = 30000; }), false},
        {"ispe over limit", with([](Layout& l) { l.gridWidth = 30000, l.gridHeight = 30000; }), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(check(heif(c.layout)).empty(), c.passes) << c.name << ": " << check(heif(c.layout));
}

TEST(HeifCodedSizeCheck, DerivedOutputIsCheckedAgainstItsImageAndLimit)
{
    for (const bool overlay : {false, true}) {
        Layout l;
        l.grid = true;
        l.overlay = overlay;
        Bytes bytes = heif(l);
        ASSERT_TRUE(check(bytes).empty()) << "overlay " << overlay;
        // The output size follows the descriptor's leading bytes (4 for a
        // grid, 10 for an overlay); enlarge it past the item's ispe, then past
        // the limit.
        Bytes descriptor(overlay ? 10 : 4, 0);
        descriptor.insert(descriptor.end(), {0, 60, 0, 50});
        // The ispe boxes cannot match this pattern, as they store each side in four bytes and the
        // descriptor in two.
        auto at = std::search(bytes.begin(), bytes.end(), descriptor.begin(), descriptor.end());
        ASSERT_NE(at, bytes.end());
        at += std::ptrdiff_t(descriptor.size() - 4);
        // The width goes from 60 to 0x013C = 316, which is past the ispe but far below the limit.
        at[0] = 0x01;
        EXPECT_NE(check(bytes).find("larger than its image"), std::string::npos) << "overlay " << overlay;
        // 32767 x 32767 is about 1.07 billion pixels. The output is still larger than its image as
        // well, so this also fixes which message wins.
        at[0] = 0x7f, at[1] = 0xff, at[2] = 0x7f, at[3] = 0xff;
        EXPECT_NE(check(bytes).find("too many pixels"), std::string::npos) << "overlay " << overlay;
    }
}

TEST(HeifCodedSizeCheck, TruncatedFilesAreRefusedWithinTheirBytes)
{
    for (const bool grid : {false, true}) {
        Layout l;
        l.grid = grid;
        const Bytes whole = heif(l);
        // Tries every proper prefix, starting with zero bytes, where data() may be null.
        for (size_t length = 0; length < whole.size(); ++length) {
            // An exact-size copy, so reading past the end is caught by the sanitizers.
            const Bytes part(whole.begin(), whole.begin() + long(length));
            EXPECT_FALSE(check(part).empty()) << "grid " << grid << " length " << length;
        }
    }
}

// Returns false when the file cannot be opened or is written short. The QFile closes on return, so
// the bytes are on file before a reader opens it.
bool writeFile(const QString& path, const Bytes& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) == qint64(bytes.size());
}

TEST(HeifCodedSizeCheck, ReaderRefusesAnEnlargedCodedPictureAsCorrupt)
{
    QTemporaryDir dir;
    Layout l;
    l.codedWidth = 4096, l.codedHeight = 4096;
    const QString path = dir.filePath(QStringLiteral("enlarged.heic"));
    ASSERT_TRUE(writeFile(path, heif(l)));
    HEIFImageIO2 reader(path);
    EXPECT_NE(reader.openErrorCode(), 0);
    // Opening already fails, and both read calls must then report this same result instead of a
    // size or a partly filled buffer.
    ReadImageResult refused;
    refused.fail(ReadImageFailReason::CorruptData, ReadImageFailInfo::DecoderError);
    BFImageBufferPtr output;
    EXPECT_EQ(reader.readImage(output, ReadImageOptions()), refused);
    EXPECT_FALSE(output);
    QSize size;
    EXPECT_EQ(reader.readImageSize(size, false), refused);
}

// Sizes that are no multiple of the coding block leave the coded picture
// larger than the image; such files pass and read at their own size.
TEST(HeifCodedSizeCheck, FilesWrittenByImageMagickStillRead)
{
    if (!ExternalTools::present(QStringLiteral("convert")))
        GTEST_SKIP() << "convert is needed";
    QTemporaryDir dir;
    for (const QSize size : {QSize(80, 60), QSize(75, 43), QSize(130, 9)}) {
        const QString path = dir.filePath(QStringLiteral("m%1x%2.heic").arg(size.width()).arg(size.height()));
        const QString geometry = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        // An installed convert may lack HEIC support, so a failed run skips the rest of the test
        // instead of failing it.
        if (!ExternalTools::run(QStringLiteral("convert"), {"-size", geometry, "gradient:red-blue", path}))
            GTEST_SKIP() << "convert cannot write HEIC here";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_EQ(HeifCodedSizeCheck::check(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()),
                                            kMax),
                  "");
        HEIFImageIO2 reader(path);
        BFImageBufferPtr output;
        ASSERT_TRUE(reader.readImage(output, ReadImageOptions()).Succeeded()) << geometry.toStdString();
        EXPECT_EQ(output->Width(), size.width());
        EXPECT_EQ(output->Height(), size.height());
    }
}

} // namespace
