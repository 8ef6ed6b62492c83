/*
 * Checks the byte order and magic of the header, then follows the IFD chain and its SubIFD
 * branches recursively. One Walker serves one check, and its state spans all branches: a non-empty
 * refusal_ stops every loop on the way back up, while visited_ bounds the whole walk. Because
 * sixBySixDeclared_ also carries over from one IFD to the next, the order of the visits decides
 * the outcome and must not change.
 */
#include "RawTiffStructureCheck.h"

#include <QIODevice>

#include <cstdint>
#include <set>

namespace
{

constexpr uint16_t kSubIfdsTag = 0x014a;
constexpr uint16_t kCfaRepeatPatternDimTag = 0x828d;
constexpr uint16_t kCfaPatternTag = 0x828e;
// The pattern length the library takes as a 6 x 6 X-Trans layout.
constexpr uint32_t kSixBySixCount = 36;
// Bounds on the walk, far above any camera's layout.
constexpr int kMaxIfds = 512;
constexpr int kMaxDepth = 8;
constexpr uint32_t kMaxSubIfdsPerEntry = 64;

class Walker
{
public:
    explicit Walker(QIODevice& file)
        : file_(file)
    {
    }

    std::string run()
    {
        uint8_t header[8];
        if (!readAt(0, header, sizeof header))
            return {};
        if (header[0] == 'I' && header[1] == 'I')
            bigEndian_ = false;
        else if (header[0] == 'M' && header[1] == 'M')
            bigEndian_ = true;
        else
            return {};
        const uint16_t magic = u16(header + 2);
        // TIFF, ORF ("RO", "RS") and RW2 headers.
        if (magic != 42 && magic != 0x4f52 && magic != 0x5352 && magic != 0x55)
            return {};
        walkChain(u32(header + 4), 0);
        return refusal_;
    }

private:
    void walkChain(uint32_t offset, int depth)
    {
        while (offset != 0 && refusal_.empty()) {
            // Depth 0 to 8 is walked, so nine levels at most. The insert comes last because it
            // records the offset; when it finds the offset already there, the chain loops or two
            // branches meet, and this branch ends.
            if (depth > kMaxDepth || int(visited_.size()) >= kMaxIfds || !visited_.insert(offset).second)
                return;
            uint8_t countBytes[2];
            if (!readAt(offset, countBytes, 2))
                return;
            const uint16_t count = u16(countBytes);
            for (uint16_t i = 0; i < count && refusal_.empty(); ++i) {
                uint8_t entry[12];
                if (!readAt(qint64(offset) + 2 + 12 * qint64(i), entry, 12))
                    return;
                walkEntry(entry, depth);
            }
            uint8_t next[4];
            // The next-IFD pointer follows the 2-byte count and the 12-byte entries: an IFD at 8
            // with 3 entries has it at 8 + 2 + 36 = 46.
            if (!readAt(qint64(offset) + 2 + 12 * qint64(count), next, 4))
                return;
            offset = u32(next);
        }
    }

    void walkEntry(const uint8_t* entry, int depth)
    {
        const uint16_t tag = u16(entry);
        const uint16_t type = u16(entry + 2);
        const uint32_t count = u32(entry + 4);
        if (tag == kCfaRepeatPatternDimTag) {
            uint8_t dims[4];
            // The flag is never cleared, so one 6 x 6 declaration covers every pattern met later,
            // in other IFDs too.
            if (valueBytes(entry, type, count, dims, 4) && u16(dims) == 6 && u16(dims + 2) == 6)
                sixBySixDeclared_ = true;
        } else if (tag == kCfaPatternTag && count == kSixBySixCount && !sixBySixDeclared_) {
            refusal_ = "a 36-entry colour filter pattern without a 6 x 6 repeat size";
        } else if (tag == kSubIfdsTag && count > 0) {
            const uint32_t shown = count < kMaxSubIfdsPerEntry ? count : kMaxSubIfdsPerEntry;
            for (uint32_t i = 0; i < shown && refusal_.empty(); ++i) {
                uint8_t pointer[4];
                // One pointer of a 4-byte type sits in the entry itself; two take 8 bytes, so the
                // second is read at the entry's offset plus 4.
                if (!valueBytes(entry, type, count, pointer, 4, 4 * i))
                    return;
                walkChain(u32(pointer), depth + 1);
            }
        }
    }

    // The bytes of an entry's value from `skip` on: inline when the value
    // fits the entry's four bytes, otherwise at its offset. Types outside
    // TIFF 6 are read inline, as the library does.
    bool valueBytes(const uint8_t* entry, uint16_t type, uint32_t count, uint8_t* out, int size, uint32_t skip = 0)
    {
        // The product is taken in 64 bits: a count near the 32-bit limit times 8 would otherwise
        // wrap to a small total and pass as inline. An unknown type has size 0 and so lands in the
        // inline branch whatever its count.
        const uint64_t total = uint64_t(typeSize(type)) * count;
        if (total <= 4) {
            // Inline bytes end at entry[11]; a second pointer of an unknown type (skip 4, size 4)
            // fails here.
            if (skip + uint64_t(size) > 4)
                return false;
            for (int i = 0; i < size; ++i)
                out[i] = entry[8 + skip + i];
            return true;
        }
        return readAt(qint64(u32(entry + 8)) + skip, out, size);
    }

    static int typeSize(uint16_t type)
    {
        switch (type) {
        case 3: case 8: return 2;
        case 4: case 9: case 11: case 13: return 4;
        case 5: case 10: case 12: return 8;
        case 1: case 2: case 6: case 7: return 1;
        default: return 0;
        }
    }

    bool readAt(qint64 offset, uint8_t* out, int size)
    {
        if (offset < 0 || offset + size > file_.size() || !file_.seek(offset))
            return false;
        return file_.read(reinterpret_cast<char*>(out), size) == size;
    }

    uint16_t u16(const uint8_t* p) const
    {
        return bigEndian_ ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
    }

    uint32_t u32(const uint8_t* p) const
    {
        // Each byte is widened before the shift, since a plain byte promotes to signed int and
        // 0x80 << 24 would not fit there.
        return bigEndian_ ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                          : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }

    QIODevice& file_;
    bool bigEndian_ = false;
    bool sixBySixDeclared_ = false;
    std::set<uint32_t> visited_;
    std::string refusal_;
};

} // namespace

std::string RawTiffStructureCheck::check(QIODevice& file)
{
    return Walker(file).run();
}
