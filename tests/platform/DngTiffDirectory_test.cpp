/*
 * Builds small TIFF and DNG images in memory and checks how they are parsed, first as a chain of
 * directories and then as the negative and profile data DngTagReader takes from them. TiffBytes
 * writes the header, then each directory followed by its values, and links it to the one before;
 * tests then overwrite single bytes to damage the result. dngBytes() is the well-formed sample
 * shared by several tests. The reader gets such bytes as a copy, as memory the caller holds, or as
 * a file on disk, and must answer alike each time.
 */
#include "DngCameraProfile.h"
#include "DngNegative.h"
#include "DngTagReader.h"
#include "DngTiffDirectory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Builds TIFF bytes: directories with entries whose values follow them.
class TiffBytes
{
public:
    // Writes the 8-byte header: byte order mark, the number 42 and the offset of the first
    // directory. That offset stays 0 until addDirectory() fills it in.
    explicit TiffBytes(bool bigEndian) : m_big(bigEndian)
    {
        m_data = {uint8_t(bigEndian ? 'M' : 'I'), uint8_t(bigEndian ? 'M' : 'I')};
        put16(42);
        put32(0);
    }

    // One directory entry. The count is in elements, not bytes, and is written as given without
    // being compared with the value, so a test can make the two disagree.
    struct Field {
        uint16_t tag;
        uint16_t type;
        uint32_t count;
        std::vector<uint8_t> value;  // already in file order
    };

    // Encodes for this object's byte order, so the result belongs only in a Field of a TiffBytes
    // with the same order.
    std::vector<uint8_t> u16(std::initializer_list<uint16_t> values) const
    {
        std::vector<uint8_t> out;
        for (uint16_t v : values)
            append16(out, v);
        return out;
    }
    std::vector<uint8_t> u32(std::initializer_list<uint32_t> values) const
    {
        std::vector<uint8_t> out;
        for (uint32_t v : values)
            append32(out, v);
        return out;
    }
    std::vector<uint8_t> srational(std::initializer_list<double> values) const
    {
        std::vector<uint8_t> out;
        for (double v : values) {
            // Adding or subtracting a half before the cast rounds to the nearest: -0.15 becomes
            // -1500.5 and is cut to -1500, over 10000. For values of zero or more the same bytes
            // also serve as an unsigned Rational.
            append32(out, uint32_t(int32_t(v * 10000.0 + (v < 0 ? -0.5 : 0.5))));
            append32(out, 10000);
        }
        return out;
    }

    // Appends a directory and returns its offset; the first one is linked
    // from the header, each further one from the one before.
    uint32_t addDirectory(const std::vector<Field>& fields)
    {
        const uint32_t at = uint32_t(m_data.size());
        // Position 0 belongs to the header and can never hold a next offset, so 0 is free to mean
        // that no directory was added yet.
        if (m_lastNext == 0)
            set32(4, at);
        else
            set32(m_lastNext, at);
        put16(uint16_t(fields.size()));
        // Where the values go is known only once the whole directory is written, so each entry
        // leaves a 4-byte slot to fill in later. The slots are kept as positions, not pointers,
        // because m_data may move as it grows.
        std::vector<uint32_t> valueSlots;
        for (const Field& f : fields) {
            put16(f.tag);
            put16(f.type);
            put32(f.count);
            valueSlots.push_back(uint32_t(m_data.size()));
            put32(0);
        }
        // Remembers where this directory's next offset sits; the 0 written there ends the chain
        // until another directory is added.
        m_lastNext = uint32_t(m_data.size());
        put32(0);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const Field& f = fields[i];
            // A value of up to four bytes sits in the slot itself, starting at its first byte, as
            // with two Shorts. Nine SRationals take 72 bytes, so their slot holds an offset
            // instead.
            if (f.value.size() <= 4) {
                std::memcpy(&m_data[valueSlots[i]], f.value.data(), f.value.size());
            } else {
                // The offset has to be set before the value is appended, while the end of the data
                // is still where the value will begin.
                set32(valueSlots[i], uint32_t(m_data.size()));
                m_data.insert(m_data.end(), f.value.begin(), f.value.end());
                // TIFF wants values and directories at even offsets, so an odd length gets one
                // byte of padding.
                if (m_data.size() % 2)
                    m_data.push_back(0);
            }
        }
        return at;
    }

    // Overwrites four bytes in place in the object's byte order and does not grow the data; the
    // position must lie at least four bytes before the end.
    void set32(std::size_t at, uint32_t v)
    {
        std::vector<uint8_t> b;
        append32(b, v);
        std::memcpy(&m_data[at], b.data(), 4);
    }
    void set16(std::size_t at, uint16_t v)
    {
        std::vector<uint8_t> b;
        append16(b, v);
        std::memcpy(&m_data[at], b.data(), 2);
    }
    uint32_t lastNextSlot() const { return m_lastNext; }
    // A reference into the object, which lets tests damage the bytes directly. A caller that
    // outlives the object has to copy them.
    std::vector<uint8_t>& data() { return m_data; }

private:
    void append16(std::vector<uint8_t>& out, uint16_t v) const
    {
        // High byte first for big-endian: 0x0102 is stored as 01 02, otherwise as 02 01.
        if (m_big) {
            out.push_back(uint8_t(v >> 8));
            out.push_back(uint8_t(v));
        } else {
            out.push_back(uint8_t(v));
            out.push_back(uint8_t(v >> 8));
        }
    }
    void append32(std::vector<uint8_t>& out, uint32_t v) const
    {
        // The halves are ordered here and their bytes in append16, so both steps have to follow
        // the same byte order.
        if (m_big) {
            append16(out, uint16_t(v >> 16));
            append16(out, uint16_t(v));
        } else {
            append16(out, uint16_t(v));
            append16(out, uint16_t(v >> 16));
        }
    }
    void put16(uint16_t v) { append16(m_data, v); }
    void put32(uint32_t v) { append32(m_data, v); }

    bool m_big;
    std::vector<uint8_t> m_data;
    uint32_t m_lastNext = 0;
};

// The closing zero byte is always in the value, but the Field's count decides whether it belongs
// to the text. In the sample, "sig one" counts it (8) and "Test Camera" does not (11); both must
// read back without it.
std::vector<uint8_t> asciiValue(const std::string& text)
{
    std::vector<uint8_t> out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

// A DNG-like first directory with the colour tags, in either byte order.
TiffBytes dngBytes(bool bigEndian)
{
    TiffBytes t(bigEndian);
    // The sample has two colour matrices and both illuminants, but no forward matrices, camera
    // calibration or hue map data. Tests rely on those gaps to check what a missing tag leaves
    // behind.
    t.addDirectory({
        {DngTagReader::DngVersion, DngTiffDirectory::Byte, 4, {1, 4, 0, 0}},
        {DngTagReader::UniqueCameraModel, DngTiffDirectory::Ascii, 11, asciiValue("Test Camera")},
        {DngTagReader::ColorMatrix1, DngTiffDirectory::SRational, 9,
         t.srational({0.75, -0.15, -0.1, -0.5, 1.3, 0.25, -0.2, 0.35, 0.9})},
        {DngTagReader::ColorMatrix2, DngTiffDirectory::SRational, 9,
         t.srational({0.7, -0.2, -0.05, -0.45, 1.25, 0.2, -0.1, 0.2, 0.6})},
        {DngTagReader::AnalogBalance, DngTiffDirectory::Rational, 3, t.srational({1.0, 1.0, 1.0})},
        {DngTagReader::AsShotNeutral, DngTiffDirectory::Rational, 3, t.srational({0.5, 1.0, 0.625})},
        {DngTagReader::BaselineExposure, DngTiffDirectory::SRational, 1, t.srational({-0.5})},
        {DngTagReader::ShadowScale, DngTiffDirectory::Rational, 1, t.srational({2.0})},
        {DngTagReader::CalibrationIlluminant1, DngTiffDirectory::Short, 1, t.u16({17})},
        {DngTagReader::CalibrationIlluminant2, DngTiffDirectory::Short, 1, t.u16({21})},
        {DngTagReader::CameraCalibrationSignature, DngTiffDirectory::Ascii, 8, asciiValue("sig one")},
        {DngTagReader::ProfileCalibrationSignature, DngTiffDirectory::Ascii, 8, asciiValue("sig one")},
        {DngTagReader::ProfileHueSatMapDims, DngTiffDirectory::Long, 3, t.u32({2, 2, 1})},
        {DngTagReader::BaselineExposureOffset, DngTiffDirectory::SRational, 1, t.srational({0.25})},
    });
    return t;
}

} // namespace

TEST(DngTiffDirectory, ReadsTagsInBothByteOrders)
{
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        TiffBytes t = dngBytes(big);
        std::vector<DngTiffDirectory> chain;
        ASSERT_EQ(DngTiffDirectory::readChain(t.data().data(), t.data().size(), chain), DngTiffDirectory::NoError);
        ASSERT_EQ(chain.size(), 1u);
        const DngTiffDirectory& d = chain[0];
        std::vector<double> values;
        ASSERT_TRUE(d.numbers(DngTagReader::ColorMatrix1, values));
        ASSERT_EQ(values.size(), 9u);
        EXPECT_DOUBLE_EQ(values[1], -0.15);
        EXPECT_DOUBLE_EQ(d.number(DngTagReader::CalibrationIlluminant2, 0), 21.0);
        EXPECT_DOUBLE_EQ(d.number(DngTagReader::BaselineExposure, 0), -0.5);
        std::string text;
        ASSERT_TRUE(d.text(DngTagReader::UniqueCameraModel, text));
        EXPECT_EQ(text, "Test Camera");
        // Text is not handed out as numbers, even though its bytes could be read as such.
        EXPECT_FALSE(d.numbers(DngTagReader::UniqueCameraModel, values));
        // An absent tag gives back the caller's default, here 7.
        EXPECT_DOUBLE_EQ(d.number(DngTagReader::ForwardMatrix1, 7.0), 7.0);
    }
}

TEST(DngTiffDirectory, FollowsChainAndStopsAtLoops)
{
    TiffBytes t(false);
    // The same tag with a different value in each directory, so the test can tell which one it is
    // looking at.
    const uint32_t first = t.addDirectory({{256, DngTiffDirectory::Short, 1, t.u16({10})}});
    t.addDirectory({{256, DngTiffDirectory::Short, 1, t.u16({20})}});
    std::vector<DngTiffDirectory> chain;
    ASSERT_EQ(DngTiffDirectory::readChain(t.data().data(), t.data().size(), chain), DngTiffDirectory::NoError);
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_DOUBLE_EQ(chain[1].number(256, 0), 20.0);

    // The second directory points back at the first.
    t.set32(t.lastNextSlot(), first);
    EXPECT_EQ(DngTiffDirectory::readChain(t.data().data(), t.data().size(), chain), DngTiffDirectory::LoopInChain);

    // A directory pointing at itself.
    TiffBytes self(true);
    self.addDirectory({{256, DngTiffDirectory::Short, 1, self.u16({1})}});
    // The first directory starts at 8, straight after the header, so this one names itself as its
    // successor.
    self.set32(self.lastNextSlot(), 8);
    EXPECT_EQ(DngTiffDirectory::readChain(self.data().data(), self.data().size(), chain),
              DngTiffDirectory::LoopInChain);
}

TEST(DngTiffDirectory, RefusesDamagedData)
{
    // The damage is a plain function pointer, so the lambdas in the table cannot capture; they
    // reach the bytes only through their argument.
    struct Case {
        const char* name;
        void (*damage)(TiffBytes&);
        DngTiffDirectory::Error expected;
    };
    // In these bytes the entry count is at 8 and the first entry at 10, with its type at 12, its
    // count at 14 and its value offset at 18. An entry count of 60000 is refused for its size
    // alone, while 2000 passes that check and fails because 2000 x 12 bytes do not fit in the
    // data.
    const Case cases[] = {
        {"first offset past the end", [](TiffBytes& t) { t.set32(4, 0x7ffffff0); }, DngTiffDirectory::Truncated},
        {"first offset inside the header", [](TiffBytes& t) { t.set32(4, 2); }, DngTiffDirectory::Truncated},
        {"no entries", [](TiffBytes& t) { t.set16(8, 0); }, DngTiffDirectory::BadEntryCount},
        {"huge entry count", [](TiffBytes& t) { t.set16(8, 60000); }, DngTiffDirectory::BadEntryCount},
        {"entries past the end", [](TiffBytes& t) { t.set16(8, 2000); }, DngTiffDirectory::Truncated},
        // The first entry is ColorMatrix1 with its value outside the entry.
        {"value offset past the end", [](TiffBytes& t) { t.set32(8 + 2 + 8, 0xfffffff0); },
         DngTiffDirectory::Truncated},
        {"huge value count", [](TiffBytes& t) { t.set32(8 + 2 + 4, 0xffffffff); }, DngTiffDirectory::Truncated},
        {"next offset past the end", [](TiffBytes& t) { t.set32(t.lastNextSlot(), 0x10000000); },
         DngTiffDirectory::Truncated},
        {"bad magic", [](TiffBytes& t) { t.set16(2, 43); }, DngTiffDirectory::NotTiff},
        {"bad byte order", [](TiffBytes& t) { t.data()[0] = 'X'; }, DngTiffDirectory::NotTiff},
        {"header only", [](TiffBytes& t) { t.data().resize(6); }, DngTiffDirectory::NotTiff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from fresh bytes, so no damage carries over to the next.
        TiffBytes t(false);
        t.addDirectory({{DngTagReader::ColorMatrix1, DngTiffDirectory::SRational, 9,
                         t.srational({1, 0, 0, 0, 1, 0, 0, 0, 1})}});
        c.damage(t);
        std::vector<DngTiffDirectory> chain;
        EXPECT_EQ(DngTiffDirectory::readChain(t.data().data(), t.data().size(), chain), c.expected);
        DngTagReader reader;
        // The reader has to refuse whatever the directory parser refuses, not go on with part of a
        // chain.
        EXPECT_FALSE(reader.readBytes(t.data()));
    }
}

TEST(DngTiffDirectory, SkipsUnknownTypes)
{
    TiffBytes t(false);
    // The size of type 99 is unknown, so its huge count cannot be checked against the data. The
    // entry is dropped, and the one after it must still be read.
    t.addDirectory({{300, 99, 0x7fffffff, t.u32({0})}, {256, DngTiffDirectory::Long, 1, t.u32({5})}});
    std::vector<DngTiffDirectory> chain;
    ASSERT_EQ(DngTiffDirectory::readChain(t.data().data(), t.data().size(), chain), DngTiffDirectory::NoError);
    EXPECT_FALSE(chain[0].has(300));
    EXPECT_DOUBLE_EQ(chain[0].number(256, 0), 5.0);
}

TEST(DngTagReader, FillsNegativeAndProfile)
{
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        DngTagReader reader;
        // The bytes belong to a temporary that is gone after this statement, so the reader must
        // have its own copy for the calls below.
        ASSERT_TRUE(reader.readBytes(dngBytes(big).data()));
        EXPECT_TRUE(reader.isDng());
        EXPECT_EQ(reader.cameraModel(), "Test Camera");
        EXPECT_EQ(reader.colorChannels(), 3);

        DngNegative negative;
        reader.fillNegative(negative);
        EXPECT_EQ(negative.colorChannels, 3);
        EXPECT_EQ(negative.cameraCalibrationSignature, "sig one");
        ASSERT_EQ(negative.cameraNeutral().size(), 3u);
        EXPECT_DOUBLE_EQ(negative.cameraNeutral()[2], 0.625);
        EXPECT_DOUBLE_EQ(negative.baselineExposure(), -0.5);
        EXPECT_DOUBLE_EQ(negative.shadowScale, 2.0);
        // The sample has no such tag, and a missing matrix stays empty instead of becoming an
        // identity or zeros.
        EXPECT_TRUE(negative.cameraCalibration1.isEmpty());

        DngCameraProfile profile;
        ASSERT_TRUE(reader.fillCameraProfile(profile));
        EXPECT_EQ(profile.calibrationSignature, "sig one");
        EXPECT_EQ(profile.calibrationIlluminant1, 17);
        EXPECT_EQ(profile.calibrationIlluminant2, 21);
        ASSERT_EQ(profile.colorMatrix2.rows(), 3);
        EXPECT_DOUBLE_EQ(profile.colorMatrix2(1, 1), 1.25);
        EXPECT_TRUE(profile.forwardMatrix1.isEmpty());
        EXPECT_DOUBLE_EQ(reader.baselineExposureOffset(), 0.25);

        int h = 0, s = 0, v = 0;
        ASSERT_TRUE(reader.hueSatMapDims(h, s, v));
        // Packs the three sizes into one number: 2, 2 and 1 give 221, so a swapped or wrong size
        // shows up in a single comparison.
        EXPECT_EQ(h * 100 + s * 10 + v, 221);
    }
}

// Bytes the caller holds parse as a copy of them does.
TEST(DngTagReader, HeldBytesReadAsTheirCopy)
{
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        const std::vector<uint8_t> bytes = dngBytes(big).data();
        DngTagReader copied;
        DngTagReader held;
        ASSERT_TRUE(copied.readBytes(bytes));
        // This reader works on the caller's memory, so the bytes must outlive it; here they are
        // declared first and therefore destroyed last.
        ASSERT_TRUE(held.readHeldBytes(bytes.data(), bytes.size()));
        EXPECT_EQ(held.cameraModel(), copied.cameraModel());
        DngNegative fromCopy;
        DngNegative fromHeld;
        copied.fillNegative(fromCopy);
        held.fillNegative(fromHeld);
        EXPECT_EQ(fromHeld.cameraNeutral(), fromCopy.cameraNeutral());
        EXPECT_EQ(fromHeld.cameraCalibrationSignature, fromCopy.cameraCalibrationSignature);
        int h = 0, s = 0, v = 0;
        ASSERT_TRUE(held.hueSatMapDims(h, s, v));
        EXPECT_EQ(h * 100 + s * 10 + v, 221);
    }
    DngTagReader none;
    // A null pointer is refused even though the length claims 12 bytes.
    EXPECT_FALSE(none.readHeldBytes(nullptr, 12));
}

// A small file is read and a large one mapped; both parse as their bytes do.
// A mapped file cut shorter while it is held reads as zeros instead of
// ending the process, and is refused when read again.
TEST(DngTagReader, FilesReadAsTheirBytesWhetherReadOrMapped)
{
    const std::vector<uint8_t> bytes = dngBytes(false).data();
    DngTagReader fromBytes;
    ASSERT_TRUE(fromBytes.readBytes(bytes));
    DngNegative expected;
    fromBytes.fillNegative(expected);
    // No padding gives the small file; 3 << 20 adds 3 MiB and gives the one large enough to be
    // mapped. The zeros come after the last value and belong to no directory.
    for (const size_t padding : {size_t(0), size_t(3) << 20}) {
        SCOPED_TRACE(padding);
        // Declared inside the loop because mkstemp writes the chosen name over the X's, so each
        // round needs a fresh template.
        char path[] = "/tmp/dngtagreader_test.XXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        std::vector<uint8_t> file = bytes;
        file.resize(bytes.size() + padding, 0);
        ASSERT_EQ(::write(fd, file.data(), file.size()), ssize_t(file.size()));
        DngTagReader reader;
        ASSERT_TRUE(reader.readFile(path));
        EXPECT_EQ(reader.cameraModel(), "Test Camera");
        DngNegative negative;
        reader.fillNegative(negative);
        EXPECT_EQ(negative.cameraNeutral(), expected.cameraNeutral());
        EXPECT_EQ(negative.cameraCalibrationSignature, expected.cameraCalibrationSignature);

        // Empties the file through the descriptor while the reader still holds it. Touching a
        // mapped page beyond the end of its file normally raises SIGBUS.
        ASSERT_EQ(::ftruncate(fd, 0), 0);
        ::close(fd);
        DngNegative afterCut;
        // What is filled in is not checked; the point is that the process survives the call.
        reader.fillNegative(afterCut);
        // A new reader finds the file empty, with not even a header to read.
        EXPECT_FALSE(DngTagReader().readFile(path));
        ::unlink(path);
    }
    EXPECT_FALSE(DngTagReader().readFile("/tmp/dngtagreader_test.missing"));
    // A path that can be opened but is a directory, not a file.
    EXPECT_FALSE(DngTagReader().readFile("/tmp"));
}

// Closed, a reader holds nothing of its file: a mapped file leaves the
// process's mappings, and the reader answers as one that read nothing.
TEST(DngTagReader, AClosedReaderLetsTheFileGo)
{
    const std::vector<uint8_t> bytes = dngBytes(false).data();
    // Looks for the path in Linux's list of the process's own mappings, where a mapped file
    // appears under its name. A file that was merely read into memory does not appear.
    const auto mapsName = [](const char* path) {
        std::ifstream maps("/proc/self/maps");
        std::string line;
        while (std::getline(maps, line))
            if (line.find(path) != std::string::npos)
                return true;
        return false;
    };
    for (const size_t padding : {size_t(0), size_t(3) << 20}) {
        SCOPED_TRACE(padding);
        char path[] = "/tmp/dngtagreader_close.XXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        std::vector<uint8_t> file = bytes;
        file.resize(bytes.size() + padding, 0);
        ASSERT_EQ(::write(fd, file.data(), file.size()), ssize_t(file.size()));
        ::close(fd);
        DngTagReader reader;
        ASSERT_TRUE(reader.readFile(path));
        EXPECT_TRUE(reader.isDng());
        // Confirms that the padded file really is mapped and the small one is not. Without this,
        // the check after close() would pass even if nothing had ever been mapped.
        EXPECT_EQ(mapsName(path), padding > 0);
        reader.close();
        EXPECT_FALSE(mapsName(path));
        // The answers are those of a reader that has read nothing, not values kept from the file.
        EXPECT_FALSE(reader.isDng());
        EXPECT_EQ(reader.cameraModel(), "");
        ::unlink(path);
    }
}

TEST(DngTagReader, PlainTiffIsNotDng)
{
    // A sound TIFF without the DngVersion tag.
    TiffBytes t(false);
    t.addDirectory({{256, DngTiffDirectory::Long, 1, t.u32({5})}});
    DngTagReader reader;
    EXPECT_FALSE(reader.readBytes(t.data()));
    // Readable but not a DNG: readBytes() fails while error() stays at NoError, so a caller can
    // tell this from damaged data.
    EXPECT_EQ(reader.error(), DngTiffDirectory::NoError);
    EXPECT_FALSE(reader.isDng());
    EXPECT_FALSE(reader.readFile("/nonexistent/file.dng"));
}

TEST(DngTagReader, HueSatMapDataMustMatchDims)
{
    TiffBytes t(false);
    // Five floats, where a 2 x 2 x 1 map needs 4 grid points of three numbers each, so 12.
    std::vector<uint8_t> floats(5 * 4, 0);
    t.addDirectory({
        {DngTagReader::DngVersion, DngTiffDirectory::Byte, 4, {1, 4, 0, 0}},
        {DngTagReader::ProfileHueSatMapDims, DngTiffDirectory::Long, 3, t.u32({2, 2, 1})},
        {DngTagReader::ProfileHueSatMapData1, DngTiffDirectory::Float, 5, floats},
    });
    DngTagReader reader;
    // The bad map does not make the file unreadable; it shows only when the map's sizes are asked
    // for.
    ASSERT_TRUE(reader.readBytes(t.data()));
    int h = 0, s = 0, v = 0;
    EXPECT_FALSE(reader.hueSatMapDims(h, s, v));
    DngCameraProfile profile;
    EXPECT_FALSE(reader.fillCameraProfile(profile));
}

TEST(DngTagReader, ValuesOutsideTheirRangeAreNotConverted)
{
    // Whatever number type a file gives a tag, only whole numbers in the
    // tag's range are taken; a negative SubIFDs offset is no directory.
    TiffBytes t(false);
    std::vector<uint8_t> huge(8);
    // A whole number, but far too large for an int, so it must be rejected before any cast. Its
    // bytes are copied in the host's order into a little-endian image, so the test expects a
    // little-endian machine.
    const double big = 1e300;
    std::memcpy(huge.data(), &big, 8);
    std::vector<uint8_t> notANumber(4);
    // The bits of a quiet NaN. It fails every ordered comparison, so a range check has to be
    // written so that NaN falls on the refusing side.
    const uint32_t nanBits = 0x7fc00000u;
    std::memcpy(notANumber.data(), &nanBits, 4);
    // The subfile type marks this directory as a reduced image, which sends the reader to the
    // sub-directories for the raw data. The only offset there is -8.
    t.addDirectory({
        {DngTagReader::NewSubfileType, DngTiffDirectory::Long, 1, t.u32({1})},
        {DngTagReader::SubIfds, DngTiffDirectory::SLong, 1, t.u32({uint32_t(-8)})},
        {DngTagReader::DngVersion, DngTiffDirectory::Byte, 4, {1, 4, 0, 0}},
        {DngTagReader::ColorMatrix1, DngTiffDirectory::SRational, 9,
         t.srational({0.75, -0.15, -0.1, -0.5, 1.3, 0.25, -0.2, 0.35, 0.9})},
        {DngTagReader::CalibrationIlluminant1, DngTiffDirectory::SRational, 1, t.srational({-3e5})},
        {DngTagReader::CalibrationIlluminant2, DngTiffDirectory::Float, 1, notANumber},
        {DngTagReader::ColorimetricReference, DngTiffDirectory::Double, 1, huge},
    });
    DngTagReader reader;
    ASSERT_TRUE(reader.readBytes(t.data()));
    // With no usable sub-directory, the main one serves as the raw directory too.
    EXPECT_EQ(reader.rawDirectory().offset(), reader.mainDirectory().offset());
    DngNegative negative;
    reader.fillNegative(negative);
    EXPECT_EQ(negative.colorimetricReference, 0);
    DngCameraProfile profile;
    ASSERT_TRUE(reader.fillCameraProfile(profile));
    // An illuminant that is not taken stays 0, the code for unknown. The profile is still filled,
    // because its colour matrix is good.
    EXPECT_EQ(profile.calibrationIlluminant1, 0);
    EXPECT_EQ(profile.calibrationIlluminant2, 0);
}

TEST(DngTagReader, MosaicPatternMustAgreeWithItsRepeatSize)
{
    // A raw decoder handed a pattern without its size reads past its tables.
    const auto dng = [](std::vector<TiffBytes::Field> extra) {
        TiffBytes t(false);
        std::vector<TiffBytes::Field> fields = {{DngTagReader::DngVersion, DngTiffDirectory::Byte, 4, {1, 4, 0, 0}}};
        fields.insert(fields.end(), extra.begin(), extra.end());
        t.addDirectory(fields);
        return t.data();
    };
    // One byte for each cell of a 6 x 6 pattern, so only a repeat size of 6 by 6 agrees with it.
    const std::vector<uint8_t> xtrans(36, 1);
    // Used only to encode values. It must have the same byte order as the TiffBytes inside the
    // lambda above.
    TiffBytes u(false);
    // A photometric value of 32803 marks a mosaic image and 34892 a linear one. A repeat size of 2
    // x 2 calls for 4 cells, not 36. A pattern entry the directory skipped still makes even a
    // linear image fail, so the reader must learn that the tag was there although its value cannot
    // be read.
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool isDng;
    } cases[] = {
        {"no pattern", dng({}), true},
        {"pattern of its size", dng({{DngTagReader::CfaRepeatPatternDim, DngTiffDirectory::Short, 2, u.u16({6, 6})},
                                     {DngTagReader::CfaPattern, DngTiffDirectory::Byte, 36, xtrans}}), true},
        {"pattern without a size", dng({{DngTagReader::CfaPattern, DngTiffDirectory::Byte, 36, xtrans}}), false},
        {"pattern of another size", dng({{DngTagReader::CfaRepeatPatternDim, DngTiffDirectory::Short, 2, u.u16({2, 2})},
                                         {DngTagReader::CfaPattern, DngTiffDirectory::Byte, 36, xtrans}}), false},
        {"size out of range", dng({{DngTagReader::CfaRepeatPatternDim, DngTiffDirectory::Short, 2, u.u16({0, 36})},
                                   {DngTagReader::CfaPattern, DngTiffDirectory::Byte, 36, xtrans}}), false},
        {"mosaic image without a pattern", dng({{DngTagReader::PhotometricInterpretation, DngTiffDirectory::Short, 1,
                                                 u.u16({32803})}}), false},
        // Type 42 is no TIFF type: the directory skips the entry.
        {"mosaic image with a pattern of no type",
         dng({{DngTagReader::PhotometricInterpretation, DngTiffDirectory::Short, 1, u.u16({32803})},
              {DngTagReader::CfaPattern, 42, 36, xtrans}}), false},
        {"pattern of no type in a linear image",
         dng({{DngTagReader::PhotometricInterpretation, DngTiffDirectory::Short, 1, u.u16({34892})},
              {DngTagReader::CfaPattern, 42, 36, xtrans}}), false},
        {"linear image without a pattern", dng({{DngTagReader::PhotometricInterpretation, DngTiffDirectory::Short, 1,
                                                 u.u16({34892})}}), true},
    };
    for (const auto& c : cases) {
        DngTagReader reader;
        // Nothing here is damaged TIFF; the reader alone has to turn these files down, before a
        // decoder sees them.
        EXPECT_EQ(reader.readBytes(c.bytes), c.isDng) << c.name;
    }
}
