#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One image file directory of a TIFF file (as DNG and DCP files use it),
// parsed from the file's bytes in memory. Every offset, count and type is
// checked against the data before anything is read or allocated; values are
// converted on request. Both byte orders ("II", "MM") are read, and the magic
// numbers 42 (TIFF) and 0x4352 ("IIRC"/"MMCR", camera profiles).
class DngTiffDirectory
{
public:
    enum Error {
        NoError = 0,
        NotTiff,        // no TIFF header
        Truncated,      // a directory or value lies past the end of the data
        BadEntryCount,  // a directory with no entries or implausibly many
        LoopInChain,    // a directory chain that returns to an earlier directory
        TooManyDirectories
    };

    // TIFF field types.
    enum Type : uint16_t {
        Byte = 1, Ascii = 2, Short = 3, Long = 4, Rational = 5, SByte = 6, Undefined = 7,
        SShort = 8, SLong = 9, SRational = 10, Float = 11, Double = 12, Ifd = 13
    };

    struct Entry {
        uint16_t tag = 0;
        uint16_t type = 0;
        uint32_t count = 0;
        // Absolute offset of the first value byte in the data.
        uint64_t valueOffset = 0;
    };

    static constexpr int kMaxEntries = 4096;
    static constexpr int kMaxDirectories = 256;
    // Values longer than this are refused as damaged data.
    static constexpr uint64_t kMaxValueBytes = 64ull * 1024 * 1024;

    // The chain of directories starting at the header's first offset. data
    // must outlive the directories. On failure the directories read before
    // the fault are kept in chain.
    static Error readChain(const uint8_t* data, std::size_t size, std::vector<DngTiffDirectory>& chain);
    // The directory at offset (for sub-directories).
    static Error readAt(const uint8_t* data, std::size_t size, bool bigEndian, uint64_t offset,
                        DngTiffDirectory& directory);
    // Byte order and magic of the header; false when it is none.
    static bool readHeader(const uint8_t* data, std::size_t size, bool& bigEndian, uint16_t& magic,
                           uint32_t& firstOffset);

    // Size in bytes of one value of a type; 0 for unknown types.
    static int typeSize(uint16_t type);

    const std::vector<Entry>& entries() const { return m_entries; }
    // The data the directory was read from, and its byte order.
    const uint8_t* data() const { return m_data; }
    std::size_t dataSize() const { return m_size; }
    bool bigEndian() const { return m_bigEndian; }
    uint32_t nextOffset() const { return m_next; }
    uint64_t offset() const { return m_offset; }
    const Entry* find(uint16_t tag) const;
    bool has(uint16_t tag) const { return find(tag) != nullptr; }
    // Whether the directory names the tag at all, also in an entry of an
    // unknown type, which find skips.
    bool mentions(uint16_t tag) const;

    // The numeric values of a tag, converted to double (rationals divided;
    // a zero denominator gives 0). False, output cleared, when the tag is
    // missing or not of a numeric type.
    bool numbers(uint16_t tag, std::vector<double>& values) const;
    // The first numeric value, or fallback.
    double number(uint16_t tag, double fallback) const;
    // The first value as an int when it is a whole number within [low, high];
    // fallback otherwise (missing, fractional, NaN or out of range: the file
    // may hold any value, and converting those to int is undefined).
    int wholeNumber(uint16_t tag, int low, int high, int fallback) const;
    // ASCII (or BYTE/UNDEFINED) text up to the first zero.
    bool text(uint16_t tag, std::string& value) const;
    // The raw value bytes.
    bool bytes(uint16_t tag, std::vector<uint8_t>& value) const;

private:
    uint16_t read16(uint64_t at) const;
    uint32_t read32(uint64_t at) const;
    uint64_t read64(uint64_t at) const;
    double valueAt(const Entry& entry, uint32_t index) const;

    const uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    bool m_bigEndian = false;
    uint64_t m_offset = 0;
    uint32_t m_next = 0;
    std::vector<Entry> m_entries;
    std::vector<uint16_t> m_unknownTypeTags;
};
