/*
 * Parses TIFF directories in place: entries hold offsets into the caller's buffer, and values are
 * decoded only when asked for. readChain takes the byte order and first offset from readHeader,
 * then follows the next offsets through readAt, which bounds-checks an entry's value before
 * storing it. The lookups go through find and rely on those checks, because read16, read32, read64
 * and valueAt make none of their own.
 */
#include "DngTiffDirectory.h"

#include <algorithm>
#include <cmath>

#include <cstring>
#include <set>

namespace {

constexpr uint16_t kTiffMagic = 42;
constexpr uint16_t kProfileMagic = 0x4352;  // "RC" of "IIRC", "CR" of "MMCR"

} // namespace

int DngTiffDirectory::typeSize(uint16_t type)
{
    switch (type) {
    case Byte:
    case Ascii:
    case SByte:
    case Undefined:
        return 1;
    case Short:
    case SShort:
        return 2;
    case Long:
    case SLong:
    case Float:
    case Ifd:
        return 4;
    case Rational:
    case SRational:
    case Double:
        return 8;
    default:
        // Zero marks an unknown type; readAt relies on it to leave such entries out of m_entries.
        return 0;
    }
}

bool DngTiffDirectory::readHeader(const uint8_t* data, std::size_t size, bool& bigEndian, uint16_t& magic,
                                  uint32_t& firstOffset)
{
    // Eight bytes hold the order mark, the magic and the first offset, so the two reads below stay
    // inside the data.
    if (!data || size < 8)
        return false;
    if (data[0] == 'I' && data[1] == 'I')
        bigEndian = false;
    else if (data[0] == 'M' && data[1] == 'M')
        bigEndian = true;
    else
        return false;
    // A temporary directory lends its byte-order-aware reads to the header.
    DngTiffDirectory probe;
    probe.m_data = data;
    probe.m_size = size;
    probe.m_bigEndian = bigEndian;
    magic = probe.read16(2);
    if (magic != kTiffMagic && magic != kProfileMagic)
        return false;
    firstOffset = probe.read32(4);
    return true;
}

DngTiffDirectory::Error DngTiffDirectory::readChain(const uint8_t* data, std::size_t size,
                                                    std::vector<DngTiffDirectory>& chain)
{
    chain.clear();
    bool bigEndian = false;
    uint16_t magic = 0;
    uint32_t offset = 0;
    if (!readHeader(data, size, bigEndian, magic, offset))
        return NotTiff;
    std::set<uint32_t> seen;
    while (offset != 0) {
        // An offset met twice means the chain would never end.
        if (!seen.insert(offset).second)
            return LoopInChain;
        if (int(chain.size()) >= kMaxDirectories)
            return TooManyDirectories;
        DngTiffDirectory directory;
        const Error error = readAt(data, size, bigEndian, offset, directory);
        if (error != NoError)
            return error;
        offset = directory.m_next;
        chain.push_back(std::move(directory));
    }
    // A valid header whose first offset is 0 names no directory and counts as Truncated.
    return chain.empty() ? Truncated : NoError;
}

DngTiffDirectory::Error DngTiffDirectory::readAt(const uint8_t* data, std::size_t size, bool bigEndian,
                                                 uint64_t offset, DngTiffDirectory& directory)
{
    // Clears what an earlier use left behind. The data pointer and byte order must be set before
    // the first read16 below.
    directory = DngTiffDirectory();
    directory.m_data = data;
    directory.m_size = size;
    directory.m_bigEndian = bigEndian;
    directory.m_offset = offset;
    // Offsets below 8 would fall inside the header. Testing offset > size first keeps the unsigned
    // subtraction from wrapping.
    if (!data || offset < 8 || offset > size || size - offset < 2)
        return Truncated;
    const uint32_t count = directory.read16(offset);
    if (count == 0 || count > uint32_t(kMaxEntries))
        return BadEntryCount;
    // A 2-byte count, 12 bytes an entry and the 4-byte next offset: three entries at offset 8 end
    // at 8 + 2 + 36 + 4 = 50. Checking this once covers the entry reads in the loop and the next
    // offset after it.
    const uint64_t end = offset + 2 + uint64_t(count) * 12 + 4;
    if (end > size)
        return Truncated;
    directory.m_entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = offset + 2 + uint64_t(i) * 12;
        Entry entry;
        entry.tag = directory.read16(at);
        entry.type = directory.read16(at + 2);
        entry.count = directory.read32(at + 4);
        const int unit = typeSize(entry.type);
        if (unit == 0) {
            // Kept so that mentions can still report the tag.
            directory.m_unknownTypeTags.push_back(entry.tag);
            continue;  // unknown types are skipped, as TIFF readers must
        }
        // Multiplied in 64 bits, since a 32-bit count times 8 could wrap to a small length and
        // pass the checks.
        const uint64_t length = uint64_t(entry.count) * uint64_t(unit);
        if (length > kMaxValueBytes)
            return Truncated;
        // Values of up to four bytes sit in the entry itself: two Shorts fit, while three need 6
        // bytes and the field then holds their offset. A count of 0 also lands here, so an entry
        // may be stored without values.
        if (length <= 4) {
            entry.valueOffset = at + 8;
        } else {
            entry.valueOffset = directory.read32(at + 8);
            if (entry.valueOffset > size || size - entry.valueOffset < length)
                return Truncated;
        }
        directory.m_entries.push_back(entry);
    }
    directory.m_next = directory.read32(offset + 2 + uint64_t(count) * 12);
    return NoError;
}

const DngTiffDirectory::Entry* DngTiffDirectory::find(uint16_t tag) const
{
    // The first entry wins when a tag is repeated. The pointer refers into m_entries and is valid
    // only while that vector is unchanged.
    for (const Entry& entry : m_entries)
        if (entry.tag == tag)
            return &entry;
    return nullptr;
}

uint16_t DngTiffDirectory::read16(uint64_t at) const
{
    // The caller must ensure that the bytes at this offset lie within the data.
    const uint8_t* p = m_data + at;
    return m_bigEndian ? uint16_t((p[0] << 8) | p[1]) : uint16_t((p[1] << 8) | p[0]);
}

uint32_t DngTiffDirectory::read32(uint64_t at) const
{
    const uint8_t* p = m_data + at;
    if (m_bigEndian)
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[0]);
}

uint64_t DngTiffDirectory::read64(uint64_t at) const
{
    const uint64_t a = read32(at);
    const uint64_t b = read32(at + 4);
    // read32 has already ordered the bytes within each half, so only the order of the halves
    // remains.
    return m_bigEndian ? (a << 32) | b : (b << 32) | a;
}

double DngTiffDirectory::valueAt(const Entry& entry, uint32_t index) const
{
    // The index must be below entry.count; the bounds check in readAt covers no more than that.
    const uint64_t at = entry.valueOffset + uint64_t(index) * uint64_t(typeSize(entry.type));
    switch (entry.type) {
    case Byte:
    case Undefined:
        return m_data[at];
    case SByte:
        return int8_t(m_data[at]);
    case Short:
        return read16(at);
    case SShort:
        // The cast restores the sign: 0xFFFF becomes -1.
        return int16_t(read16(at));
    case Long:
    case Ifd:
        return read32(at);
    case SLong:
        return int32_t(read32(at));
    case Rational: {
        const uint32_t d = read32(at + 4);
        return d == 0 ? 0.0 : double(read32(at)) / double(d);
    }
    case SRational: {
        const int32_t d = int32_t(read32(at + 4));
        return d == 0 ? 0.0 : double(int32_t(read32(at))) / double(d);
    }
    case Float: {
        const uint32_t bits = read32(at);
        float f = 0.0f;
        // Copying the bits reinterprets them without breaking aliasing rules; 0x3F800000 becomes
        // 1.0.
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    case Double: {
        const uint64_t bits = read64(at);
        double d = 0.0;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    default:
        return 0.0;
    }
}

bool DngTiffDirectory::numbers(uint16_t tag, std::vector<double>& values) const
{
    values.clear();
    const Entry* entry = find(tag);
    if (!entry || entry->type == Ascii)
        return false;
    // An entry with count 0 still returns true, with an empty list, so callers must check the size
    // before indexing.
    values.reserve(entry->count);
    for (uint32_t i = 0; i < entry->count; ++i)
        values.push_back(valueAt(*entry, i));
    return true;
}

double DngTiffDirectory::number(uint16_t tag, double fallback) const
{
    const Entry* entry = find(tag);
    if (!entry || entry->type == Ascii || entry->count == 0)
        return fallback;
    return valueAt(*entry, 0);
}

bool DngTiffDirectory::mentions(uint16_t tag) const
{
    return has(tag) || std::find(m_unknownTypeTags.begin(), m_unknownTypeTags.end(), tag) != m_unknownTypeTags.end();
}

int DngTiffDirectory::wholeNumber(uint16_t tag, int low, int high, int fallback) const
{
    const double value = number(tag, double(fallback));
    // Written as a negated test so that NaN, which fails both comparisons, also takes the
    // fallback. The fallback itself may lie outside the range: with 0 to 10 and -1, a missing tag
    // still yields -1.
    if (!(value >= double(low) && value <= double(high)) || value != std::floor(value))
        return fallback;
    return int(value);
}

bool DngTiffDirectory::text(uint16_t tag, std::string& value) const
{
    value.clear();
    const Entry* entry = find(tag);
    if (!entry || typeSize(entry->type) != 1)
        return false;
    const char* begin = reinterpret_cast<const char*>(m_data + entry->valueOffset);
    std::size_t length = 0;
    // The count bounds the scan because the file may omit the closing zero.
    while (length < entry->count && begin[length] != '\0')
        ++length;
    value.assign(begin, length);
    return true;
}

bool DngTiffDirectory::bytes(uint16_t tag, std::vector<uint8_t>& value) const
{
    value.clear();
    const Entry* entry = find(tag);
    if (!entry)
        return false;
    // The bytes are copied in file order, so a caller decoding wider values must apply bigEndian()
    // itself.
    const uint64_t length = uint64_t(entry->count) * uint64_t(typeSize(entry->type));
    value.assign(m_data + entry->valueOffset, m_data + entry->valueOffset + length);
    return true;
}
