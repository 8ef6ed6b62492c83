#include "LosslessJpegDecoder.h"

#include <algorithm>

namespace {

constexpr uint8_t kMarker = 0xFF;
constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kLosslessFrame = 0xC3;
constexpr uint8_t kHuffmanTables = 0xC4;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kRestartInterval = 0xDD;

int word(const uint8_t* at)
{
    return at[0] << 8 | at[1];
}

// Markers whose segments say nothing about the samples (application data,
// comments, quantisation tables); LibRaw passes over them too.
bool ignorable(uint8_t marker)
{
    return (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE || marker == 0xDB;
}

// Bits of the entropy-coded data, most significant first, with the stuffed
// zero after each 0xFF taken out. The data ends at its end or at a marker;
// zero bits stand in beyond, and taking one of them is an error.
class BitReader
{
public:
    BitReader(const uint8_t* at, const uint8_t* end) : m_at(at), m_end(end) {}

    // At least 57 bits in the buffer.
    void fill()
    {
        while (m_count <= 56) {
            uint64_t byte = 0;
            if (!m_ended && m_at < m_end && (*m_at != kMarker || (m_at + 1 < m_end && m_at[1] == 0))) {
                byte = *m_at;
                m_at += byte == kMarker ? 2 : 1;
            } else {
                m_ended = true;
                m_padding += 8;
            }
            m_buffer |= byte << (56 - m_count);
            m_count += 8;
        }
    }

    // The next 16 bits without taking them; fill() first.
    uint32_t peek16() const { return uint32_t(m_buffer >> 48); }

    // Takes n bits (0 to 16); false when they run past the data. fill() first.
    bool take(int n, uint32_t& value)
    {
        value = n == 0 ? 0 : uint32_t(m_buffer >> (64 - n));
        m_buffer <<= n;
        m_count -= n;
        return m_count >= m_padding;
    }

private:
    const uint8_t* m_at;
    const uint8_t* m_end;
    uint64_t m_buffer = 0;
    int m_count = 0;
    int m_padding = 0;
    bool m_ended = false;
};

} // namespace

bool LosslessJpegDecoder::readTable(const uint8_t*& at, const uint8_t* end)
{
    // Class 0 (the only one lossless coding uses), number 0 to 3.
    if (end - at < 17 || *at > 3)
        return false;
    Table& table = m_tables[*at];
    table = Table();
    const uint8_t* counts = at + 1;
    int total = 0;
    for (int length = 1; length <= 16; ++length)
        total += counts[length - 1];
    if (total == 0 || end - at < 17 + total)
        return false;
    table.values.assign(at + 17, at + 17 + total);
    // Canonical codes (T.81 Annex C); a table with more codes than its
    // lengths allow is refused.
    int32_t code = 0;
    int index = 0;
    for (int length = 1; length <= 16; ++length) {
        const int count = counts[length - 1];
        table.valueOffset[size_t(length)] = index - code;
        table.maxCode[size_t(length)] = count ? code + count - 1 : -1;
        for (int n = 0; n < count; ++n, ++code, ++index) {
            if (code >= (1 << length))
                return false;
            if (length <= Table::kLookupBits) {
                const int shift = Table::kLookupBits - length;
                const uint16_t entry = uint16_t(length << 8 | table.values[size_t(index)]);
                std::fill_n(table.lookup.begin() + (code << shift), size_t(1) << shift, entry);
            }
        }
        code <<= 1;
    }
    table.maxCode[17] = -1;
    table.defined = true;
    at += 17 + total;
    return true;
}

bool LosslessJpegDecoder::open(const uint8_t* data, size_t size)
{
    *this = LosslessJpegDecoder();
    const uint8_t* const end = data + size;
    if (size < 4 || data[0] != kMarker || data[1] != kStartOfImage)
        return false;
    const uint8_t* at = data + 2;
    bool framed = false;
    std::array<int, kMaxComponents> ids{};
    for (;;) {
        if (end - at < 4 || at[0] != kMarker)
            return false;
        const uint8_t marker = at[1];
        const int length = word(at + 2);
        if (length < 2 || end - at < 2 + length)
            return false;
        const uint8_t* segment = at + 4;
        const uint8_t* const segmentEnd = at + 2 + length;
        at = segmentEnd;
        if (marker == kLosslessFrame) {
            if (framed || length < 8)
                return false;
            framed = true;
            m_precision = segment[0];
            m_height = word(segment + 1);
            m_width = word(segment + 3);
            m_components = segment[5];
            if (m_precision < 2 || m_precision > 16 || m_height < 1 || m_width < 1 || m_components < 1
                || m_components > kMaxComponents || length < 8 + 3 * m_components)
                return false;
            for (int c = 0; c < m_components; ++c) {
                ids[size_t(c)] = segment[6 + 3 * c];
                if (segment[7 + 3 * c] != 0x11)
                    return false;
            }
        } else if (marker == kHuffmanTables) {
            while (segment < segmentEnd)
                if (!readTable(segment, segmentEnd))
                    return false;
        } else if (marker == kRestartInterval) {
            if (length != 4 || word(segment) != 0)
                return false;
        } else if (marker == kStartOfScan) {
            if (!framed || !readScan(segment, segmentEnd, ids))
                return false;
            m_scan = segmentEnd;
            m_end = end;
            return true;
        } else if (!ignorable(marker)) {
            return false;
        }
    }
}

bool LosslessJpegDecoder::readScan(const uint8_t* segment, const uint8_t* segmentEnd,
                                   const std::array<int, kMaxComponents>& ids)
{
    // Every component in frame order, then the predictor, Se and the
    // successive-approximation byte (no point transform).
    if (segmentEnd - segment != 4 + 2 * m_components || segment[0] != m_components)
        return false;
    for (int c = 0; c < m_components; ++c) {
        if (segment[1 + 2 * c] != ids[size_t(c)])
            return false;
        // LibRaw codes component c with the last table numbered c or less.
        int table = std::min(c, 3);
        while (table >= 0 && !m_tables[size_t(table)].defined)
            --table;
        if (table < 0 || segment[2 + 2 * c] >> 4 != table)
            return false;
        m_tableOf[size_t(c)] = table;
    }
    const uint8_t* tail = segment + 1 + 2 * m_components;
    m_predictor = tail[0];
    return m_predictor >= 1 && m_predictor <= 7 && tail[1] == 0 && tail[2] == 0;
}

namespace {

// The next difference (T.81 F.2.2.1 and F.2.2.3); false when the data ends
// first, a code is in no table, or its category is past 16.
template <typename Table>
bool nextDifference(BitReader& bits, const Table& table, int& difference)
{
    bits.fill();
    const uint32_t ahead = bits.peek16();
    const uint16_t entry = table.lookup[ahead >> (16 - Table::kLookupBits)];
    int length = entry >> 8;
    int category = entry & 0xFF;
    if (length == 0) {
        for (length = Table::kLookupBits + 1; length <= 16; ++length) {
            const int32_t code = int32_t(ahead >> (16 - length));
            if (code <= table.maxCode[size_t(length)]) {
                category = table.values[size_t(table.valueOffset[size_t(length)] + code)];
                break;
            }
        }
        if (length > 16)
            return false;
    }
    uint32_t extra = 0;
    if (!bits.take(length, extra) || category > 16)
        return false;
    // Category 16 has no extra bits; LibRaw takes it as -32768, which is
    // +32768 modulo 2^16.
    if (category == 16) {
        difference = -32768;
        return true;
    }
    if (!bits.take(category, extra))
        return false;
    difference = int(extra);
    if (category > 0 && !(extra & (1u << (category - 1))))
        difference -= (1 << category) - 1;
    return true;
}

} // namespace

bool LosslessJpegDecoder::decode(uint16_t* out, ptrdiff_t rowStride) const
{
    if (!m_scan)
        return false;
    BitReader bits(m_scan, m_end);
    const int n = m_components;
    const int first = 1 << (m_precision - 1);
    for (int y = 0; y < m_height; ++y) {
        uint16_t* const row = out + y * rowStride;
        const uint16_t* const above = y > 0 ? row - rowStride : nullptr;
        for (int x = 0; x < m_width; ++x) {
            for (int c = 0; c < n; ++c) {
                const int i = x * n + c;
                int difference = 0;
                if (!nextDifference(bits, m_tables[size_t(m_tableOf[size_t(c)])], difference))
                    return false;
                // LibRaw's predictions, from the samples as stored: a row's
                // first sample from the one above, the first row's from the
                // left, the others by the predictor.
                int prediction;
                if (x == 0) {
                    prediction = above ? above[i] : first;
                } else if (!above) {
                    prediction = row[i - n];
                } else {
                    const int a = row[i - n], b = above[i], d = above[i - n];
                    switch (m_predictor) {
                    case 1: prediction = a; break;
                    case 2: prediction = b; break;
                    case 3: prediction = d; break;
                    case 4: prediction = a + b - d; break;
                    case 5: prediction = a + ((b - d) >> 1); break;
                    case 6: prediction = b + ((a - d) >> 1); break;
                    default: prediction = (a + b) >> 1; break;
                    }
                }
                row[i] = uint16_t(prediction + difference);
            }
        }
    }
    return true;
}
