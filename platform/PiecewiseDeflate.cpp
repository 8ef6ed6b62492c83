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

// Bits of a raw deflate stream, least significant first (RFC 1951 3.1.1),
// in a 64-bit buffer refilled eight bytes at a time; the stream has kSlack
// readable bytes past its end.
class Bits
{
public:
    Bits(const uint8_t* data, size_t bytes) : m_data(data), m_next(data), m_limit(data + bytes + 8) {}

    // At least 56 bits in the buffer; false once the reading has run past
    // the stream's end.
    bool refill()
    {
        uint64_t word;
        std::memcpy(&word, m_next, sizeof(word));
        m_buffer |= word << m_count;
        m_next += (63 - m_count) >> 3;
        m_count |= 56;
        return m_next <= m_limit;
    }
    uint64_t buffer() const { return m_buffer; }
    void drop(unsigned n)
    {
        m_buffer >>= n;
        m_count -= n;
    }
    // The next n bits (up to 32) taken; refill() first.
    uint32_t take(unsigned n)
    {
        const uint32_t value = uint32_t(m_buffer & ((uint64_t(1) << n) - 1));
        drop(n);
        return value;
    }
    // The position of the next bit.
    size_t at() const { return size_t(m_next - m_data) * 8 - m_count; }
    // Goes on at a byte: the next whole byte from here, then skip bytes on.
    void skipBytesFromByte(size_t skip)
    {
        m_next = m_data + (at() + 7) / 8 + skip;
        m_buffer = 0;
        m_count = 0;
    }
    bool past(size_t bits) const { return at() > bits; }

private:
    const uint8_t* m_data;
    const uint8_t* m_next;
    const uint8_t* m_limit;
    uint64_t m_buffer = 0;
    unsigned m_count = 0;
};

// Table entries of the block walk: the bits a symbol takes with its extra
// bits (low byte), and its kind.
constexpr uint32_t kLiteral = 0x000;
constexpr uint32_t kLength = 0x100;
constexpr uint32_t kEnd = 0x200;
constexpr uint32_t kKindMask = 0x300;

constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// A canonical Huffman code looked up by its next maxLength bits. kinds
// says what a symbol's entry holds: the symbol itself (for the code length
// code) or its kind and the bits it takes with its extra bits.
struct Code
{
    enum Use { Symbols, Literals, Distances };

    std::vector<uint32_t> table;
    uint64_t mask = 0;

    bool build(const uint8_t* lengths, int count, Use use)
    {
        std::array<int, 16> perLength{};
        int maxLength = 0;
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
        mask = (uint64_t(1) << maxLength) - 1;
        table.assign(size_t(1) << maxLength, 0);
        for (int s = 0; s < count; ++s) {
            const uint32_t length = lengths[s];
            if (length == 0)
                continue;
            const uint32_t c = next[length]++;
            if (c >= (1u << length))
                return false;
            uint32_t reversed = 0;
            for (uint32_t b = 0; b < length; ++b)
                reversed |= ((c >> b) & 1u) << (length - 1 - b);
            uint32_t entry = length << 16 | uint32_t(s);
            if (use == Literals)
                entry = s < 256 ? kLiteral | length
                        : s == 256 ? kEnd | length
                        : s <= 285 ? kLength | (length + kLengthExtra[s - 257])
                                   : 0;
            else if (use == Distances)
                entry = s < 30 ? kLength | (length + kDistanceExtra[s]) : 0;
            for (size_t i = reversed; i < table.size(); i += size_t(1) << length)
                table[i] = entry;
        }
        return true;
    }

    uint32_t entry(const Bits& bits) const { return table[size_t(bits.buffer() & mask)]; }
};

bool readDynamicCodes(Bits& bits, Code& literals, Code& distances)
{
    static constexpr uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    bits.refill();
    const int literalCount = int(bits.take(5)) + 257;
    const int distanceCount = int(bits.take(5)) + 1;
    const int lengthCodes = int(bits.take(4)) + 4;
    uint8_t codeLengths[19] = {};
    for (int i = 0; i < lengthCodes; ++i) {
        if (i % 8 == 0 && !bits.refill())
            return false;
        codeLengths[order[i]] = uint8_t(bits.take(3));
    }
    Code lengthCode;
    if (literalCount > 286 || distanceCount > 30 || !lengthCode.build(codeLengths, 19, Code::Symbols))
        return false;
    uint8_t lengths[286 + 30] = {};
    for (int i = 0; i < literalCount + distanceCount;) {
        if (!bits.refill())
            return false;
        const uint32_t entry = lengthCode.entry(bits);
        if (entry == 0)
            return false;
        bits.drop(entry >> 16);
        const int symbol = int(entry & 0xFFFF);
        int repeat = 1;
        uint8_t value = 0;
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
    return literals.build(lengths, literalCount, Code::Literals)
        && distances.build(lengths + literalCount, distanceCount, Code::Distances);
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
        made[0].build(lengths, 288, Code::Literals);
        std::fill_n(lengths, 30, uint8_t(5));
        made[1].build(lengths, 30, Code::Distances);
        return made;
    }();
    return codes[literal ? 0 : 1];
}

// Walks the symbols of one Huffman-coded block up to its end-of-block code;
// false for a code of no symbol or a walk past the data. Literals come
// three to a refill: 56 bits hold three codes of up to 15.
bool walkBlock(Bits& bits, const Code& literal, const Code& distance)
{
    for (;;) {
        if (!bits.refill())
            return false;
        uint32_t entry = literal.entry(bits);
        if ((entry & kKindMask) == kLiteral) {
            if (entry == 0)
                return false;
            bits.drop(entry & 0xFF);
            for (int more = 0; more < 2; ++more) {
                entry = literal.entry(bits);
                if ((entry & kKindMask) != kLiteral || entry == 0)
                    break;
                bits.drop(entry & 0xFF);
            }
            continue;
        }
        bits.drop(entry & 0xFF);
        if ((entry & kKindMask) == kEnd)
            return true;
        // A length and its extra bits (up to 20) leave room for a distance
        // and its extra bits (up to 28).
        entry = distance.entry(bits);
        if (entry == 0)
            return false;
        bits.drop(entry & 0xFF);
    }
}

// Where the final block of a raw deflate stream starts and where its
// end-of-block code ends, in bits; false for a stream that is not whole.
bool findFinalBlock(const uint8_t* data, size_t bytes, size_t& start, size_t& end)
{
    Bits bits(data, bytes);
    Code literals;
    Code distances;
    for (;;) {
        if (!bits.refill())
            return false;
        start = bits.at();
        const bool final = bits.take(1) != 0;
        const uint32_t type = bits.take(2);
        if (type == 0) {
            const size_t header = (bits.at() + 7) / 8;
            if (header + 4 > bytes)
                return false;
            const uint32_t length = uint32_t(data[header]) | uint32_t(data[header + 1]) << 8;
            const uint32_t check = uint32_t(data[header + 2]) | uint32_t(data[header + 3]) << 8;
            if ((length ^ check) != 0xFFFF)
                return false;
            bits.skipBytesFromByte(4 + length);
        } else if (type == 1) {
            if (!walkBlock(bits, fixedCode(true), fixedCode(false)))
                return false;
        } else if (type == 2) {
            if (!readDynamicCodes(bits, literals, distances) || !walkBlock(bits, literals, distances))
                return false;
        } else {
            return false;
        }
        if (bits.past(bytes * 8))
            return false;
        if (final) {
            end = bits.at();
            return true;
        }
    }
}

// The zlib header (RFC 1950) that libdeflate and zlib write for a 32 KiB
// window at level: the level's class in the top bits of the flags, whose
// low bits make the pair a multiple of 31.
constexpr std::array<uint8_t, 2> zlibHeader(int level)
{
    const unsigned levelClass = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    const unsigned flags = levelClass << 6;
    return {0x78, uint8_t(flags + (31 - (0x7800 + flags) % 31) % 31)};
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
      codedSizes_(sizes_.size(), 0),
      checks_(sizes_.size(), 1),
      good_(sizes_.size(), 0),
      done_(new std::atomic<bool>[sizes_.size()])
{
    for (size_t i = 0; i < sizes_.size(); ++i)
        done_[i] = false;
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

void PiecewiseDeflate::addTo(ParallelTasks& tasks, std::function<void()> done)
{
    for (size_t i = 0; i < sizes_.size(); ++i)
        tasks.add([this, i, done] {
            // Marked done also when it fails (memory running out).
            struct Done
            {
                PiecewiseDeflate& coder;
                size_t index;
                const std::function<void()>& told;
                ~Done()
                {
                    coder.done_[index].store(true, std::memory_order_release);
                    if (told)
                        told();
                }
            } mark{*this, i, done};
            codePiece(i);
        });
}

bool PiecewiseDeflate::isDone(size_t index) const
{
    return done_[index].load(std::memory_order_acquire);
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
    codedSizes_[index] = length;
    good_[index] = 1;
}

bool PiecewiseDeflate::good() const
{
    return std::find(good_.begin(), good_.end(), 0) == good_.end();
}

size_t PiecewiseDeflate::size() const
{
    // A stream of several pieces has the zlib header and check value around them.
    size_t total = pieces_.size() == 1 ? 0 : 6;
    for (size_t size : codedSizes_)
        total += size;
    return total;
}

bool PiecewiseDeflate::handOut(size_t index, const Sink& sink)
{
    if (!isDone(index) || !good_[index])
        return false;
    const bool whole = pieces_.size() == 1;
    static constexpr std::array<uint8_t, 2> header = zlibHeader(OneShotDeflate::kLevel);
    if (!whole && index == 0 && !sink(header.data(), header.size()))
        return false;
    if (!sink(pieces_[index].bytes.get(), pieces_[index].size))
        return false;
    pieces_[index] = Piece();
    if (whole || index + 1 < pieces_.size())
        return true;
    uLong check = checks_[0];
    for (size_t i = 1; i < pieces_.size(); ++i) {
        if (!isDone(i) || !good_[i])
            return false;
        check = adler32_combine(check, checks_[i], z_off_t(sizes_[i]));
    }
    const uint8_t trailer[4] = {uint8_t(check >> 24), uint8_t(check >> 16), uint8_t(check >> 8), uint8_t(check)};
    return sink(trailer, sizeof(trailer));
}

bool PiecewiseDeflate::finish(const Sink& sink)
{
    if (!good())
        return false;
    for (size_t i = 0; i < pieces_.size(); ++i)
        if (!handOut(i, sink))
            return false;
    return true;
}
