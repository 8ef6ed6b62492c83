#include "PiecewiseDeflate.h"

#include "OneShotDeflate.h"
#include "ParallelTasks.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace {

// Room past a coded piece: the block walk reads eight bytes at a time and
// may run a few bytes past the end before it sees so, and the join adds at
// most five.
constexpr size_t kSlack = 32;

// Bits of a raw deflate stream, least significant first (RFC 1951 3.1.1).
class Bits
{
public:
    Bits(const uint8_t* data, size_t bytes) : m_data(data), m_bits(bytes * 8) {}

    // The next n bits (up to 32) without taking them; the data has kSlack
    // readable bytes past its end.
    uint32_t peek(int n) const
    {
        uint64_t word;
        std::memcpy(&word, m_data + m_at / 8, sizeof(word));
        return uint32_t((word >> (m_at % 8)) & ((uint64_t(1) << n) - 1));
    }
    uint32_t take(int n)
    {
        const uint32_t value = peek(n);
        m_at += size_t(n);
        return value;
    }
    void skip(size_t n) { m_at += n; }
    void toByte() { m_at = (m_at + 7) / 8 * 8; }
    size_t at() const { return m_at; }
    bool past() const { return m_at > m_bits; }

private:
    const uint8_t* m_data;
    size_t m_bits;
    size_t m_at = 0;
};

// A canonical Huffman code looked up by its next maxLength bits: each entry
// holds length << 16 | symbol, 0 where no code starts.
struct Code
{
    std::vector<uint32_t> table;
    int maxLength = 0;

    bool build(const uint8_t* lengths, int count)
    {
        std::array<int, 16> perLength{};
        maxLength = 0;
        for (int s = 0; s < count; ++s) {
            if (lengths[s] > 15)
                return false;
            ++perLength[lengths[s]];
            maxLength = std::max(maxLength, int(lengths[s]));
        }
        perLength[0] = 0;
        std::array<uint32_t, 16> next{};
        uint32_t code = 0;
        for (int length = 1; length <= 15; ++length) {
            code = (code + uint32_t(perLength[size_t(length - 1)])) << 1;
            next[size_t(length)] = code;
        }
        table.assign(size_t(1) << maxLength, 0);
        for (int s = 0; s < count; ++s) {
            const int length = lengths[s];
            if (length == 0)
                continue;
            const uint32_t c = next[size_t(length)]++;
            if (c >= (1u << length))
                return false;
            uint32_t reversed = 0;
            for (int b = 0; b < length; ++b)
                reversed |= ((c >> b) & 1u) << (length - 1 - b);
            for (size_t i = reversed; i < table.size(); i += size_t(1) << length)
                table[i] = uint32_t(length) << 16 | uint32_t(s);
        }
        return true;
    }

    // The next symbol; -1 where the bits start no code.
    int decode(Bits& bits) const
    {
        if (maxLength == 0)
            return -1;
        const uint32_t entry = table[bits.peek(maxLength)];
        if (entry == 0)
            return -1;
        bits.skip(entry >> 16);
        return int(entry & 0xFFFF);
    }
};

constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

bool readDynamicCodes(Bits& bits, Code& literals, Code& distances)
{
    static constexpr uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    const int literalCount = int(bits.take(5)) + 257;
    const int distanceCount = int(bits.take(5)) + 1;
    const int lengthCodes = int(bits.take(4)) + 4;
    uint8_t codeLengths[19] = {};
    for (int i = 0; i < lengthCodes; ++i)
        codeLengths[order[i]] = uint8_t(bits.take(3));
    Code lengthCode;
    if (bits.past() || literalCount > 286 || distanceCount > 30 || !lengthCode.build(codeLengths, 19))
        return false;
    uint8_t lengths[286 + 30] = {};
    for (int i = 0; i < literalCount + distanceCount;) {
        const int symbol = lengthCode.decode(bits);
        int repeat = 1;
        uint8_t value = 0;
        if (symbol < 0 || bits.past())
            return false;
        if (symbol < 16) {
            value = uint8_t(symbol);
        } else if (symbol == 16) {
            if (i == 0)
                return false;
            value = lengths[i - 1];
            repeat = 3 + int(bits.take(2));
        } else if (symbol == 17) {
            repeat = 3 + int(bits.take(3));
        } else {
            repeat = 11 + int(bits.take(7));
        }
        if (i + repeat > literalCount + distanceCount)
            return false;
        std::fill_n(lengths + i, repeat, value);
        i += repeat;
    }
    return literals.build(lengths, literalCount) && distances.build(lengths + literalCount, distanceCount);
}

const Code& fixedCode(bool literal)
{
    static const std::array<Code, 2> codes = [] {
        std::array<Code, 2> made;
        uint8_t lengths[288];
        std::fill_n(lengths, 144, uint8_t(8));
        std::fill_n(lengths + 144, 112, uint8_t(9));
        std::fill_n(lengths + 256, 24, uint8_t(7));
        std::fill_n(lengths + 280, 8, uint8_t(8));
        made[0].build(lengths, 288);
        std::fill_n(lengths, 30, uint8_t(5));
        made[1].build(lengths, 30);
        return made;
    }();
    return codes[literal ? 0 : 1];
}

// Where the final block of a raw deflate stream starts and where its
// end-of-block code ends, in bits; false for a stream that is not whole.
bool findFinalBlock(const uint8_t* data, size_t bytes, size_t& start, size_t& end)
{
    Bits bits(data, bytes);
    Code literals;
    Code distances;
    for (;;) {
        start = bits.at();
        const bool final = bits.take(1) != 0;
        const uint32_t type = bits.take(2);
        if (type == 0) {
            bits.toByte();
            const uint32_t length = bits.take(16);
            if ((length ^ bits.take(16)) != 0xFFFF)
                return false;
            bits.skip(size_t(length) * 8);
        } else if (type == 1 || type == 2) {
            if (type == 2 && !readDynamicCodes(bits, literals, distances))
                return false;
            const Code& literal = type == 1 ? fixedCode(true) : literals;
            const Code& distance = type == 1 ? fixedCode(false) : distances;
            for (;;) {
                const int symbol = literal.decode(bits);
                if (symbol < 0 || symbol > 285 || bits.past())
                    return false;
                if (symbol < 256)
                    continue;
                if (symbol == 256)
                    break;
                bits.skip(kLengthExtra[symbol - 257]);
                const int d = distance.decode(bits);
                if (d < 0 || d > 29)
                    return false;
                bits.skip(kDistanceExtra[d]);
            }
        } else {
            return false;
        }
        if (bits.past())
            return false;
        if (final) {
            end = bits.at();
            return true;
        }
    }
}

struct CompressorFree
{
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

libdeflate_compressor* threadCompressor()
{
    thread_local std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(
        libdeflate_alloc_compressor(OneShotDeflate::kLevel));
    return compressor.get();
}

} // namespace

PiecewiseDeflate::PiecewiseDeflate(std::vector<size_t> pieceSizes, Source source)
    : sizes_(std::move(pieceSizes)),
      source_(std::move(source)),
      pieces_(sizes_.size()),
      checks_(sizes_.size(), 1),
      good_(sizes_.size(), 0)
{
}

std::vector<size_t> PiecewiseDeflate::cut(size_t size, size_t pieceBytes, size_t unit)
{
    unit = std::max<size_t>(unit, 1);
    const size_t step = std::max<size_t>(1, pieceBytes / unit) * unit;
    std::vector<size_t> sizes;
    for (size_t begin = 0; begin < size || sizes.empty(); begin += step)
        sizes.push_back(std::min(step, size - std::min(size, begin)));
    return sizes;
}

void PiecewiseDeflate::addTo(ParallelTasks& tasks)
{
    for (size_t i = 0; i < sizes_.size(); ++i)
        tasks.add([this, i] { codePiece(i); });
}

void PiecewiseDeflate::codePiece(size_t index)
{
    thread_local std::vector<uint8_t> scratch;
    const size_t size = sizes_[index];
    const uint8_t* const data = source_(index, scratch);
    libdeflate_compressor* const compressor = threadCompressor();
    if (!compressor || (size > 0 && !data))
        return;
    // Room left uncleared: only the pages the coder writes are touched. A
    // stream of one piece is a plain zlib stream of its own, as
    // OneShotDeflate codes it.
    const bool whole = sizes_.size() == 1;
    const size_t bound = whole ? libdeflate_zlib_compress_bound(compressor, size)
                               : libdeflate_deflate_compress_bound(compressor, size);
    std::unique_ptr<uint8_t[]> coded(new uint8_t[bound + kSlack]);
    size_t length = whole ? libdeflate_zlib_compress(compressor, data, size, coded.get(), bound)
                          : libdeflate_deflate_compress(compressor, data, size, coded.get(), bound);
    if (length == 0)
        return;
    checks_[index] = whole ? 1 : uint32_t(libdeflate_adler32(1, data, size));
    std::memset(coded.get() + length, 0, kSlack);
    if (index + 1 < sizes_.size()) {
        size_t start = 0;
        size_t end = 0;
        if (!findFinalBlock(coded.get(), length, start, end))
            return;
        // The final block goes on to the next piece's, after an empty
        // stored block that ends on a byte boundary.
        coded[start / 8] &= uint8_t(~(1u << (start % 8)));
        coded[end / 8] &= uint8_t((1u << (end % 8)) - 1);
        coded[end / 8 + 1] = 0;
        length = (end + 3 + 7) / 8;
        const uint8_t emptyStored[4] = {0x00, 0x00, 0xFF, 0xFF};
        std::memcpy(coded.get() + length, emptyStored, sizeof(emptyStored));
        length += sizeof(emptyStored);
    }
    pieces_[index].bytes = std::move(coded);
    pieces_[index].size = length;
    good_[index] = 1;
}

bool PiecewiseDeflate::finish(const Sink& sink)
{
    if (std::find(good_.begin(), good_.end(), 0) != good_.end())
        return false;
    const bool whole = pieces_.size() == 1;
    // The header libdeflate and zlib write for the default level and a 32 KB window.
    const uint8_t header[2] = {0x78, 0x9C};
    if (!whole && !sink(header, sizeof(header)))
        return false;
    uLong check = checks_[0];
    for (size_t i = 0; i < pieces_.size(); ++i) {
        if (i > 0)
            check = adler32_combine(check, checks_[i], z_off_t(sizes_[i]));
        if (!sink(pieces_[i].bytes.get(), pieces_[i].size))
            return false;
        pieces_[i] = Piece();
    }
    if (whole)
        return true;
    const uint8_t trailer[4] = {uint8_t(check >> 24), uint8_t(check >> 16), uint8_t(check >> 8), uint8_t(check)};
    return sink(trailer, sizeof(trailer));
}
