/*
 * Unpacks a buffer laid out as a four-byte big-endian length, a two-byte zlib header, deflate data
 * and a big-endian Adler-32 checksum. The announced length is held against the caller's limit
 * before anything is allocated, and it then fixes the output size for the whole run. The inflater
 * works through the blocks, checking room before each write, and its first failure ends the run
 * with a reason. The caller's output changes only on success, for a stream after the length, once
 * the byte count and the checksum both match.
 */
#include "BoundedDecompressor.h"

#include <algorithm>

// A plain inflater (RFC 1950 zlib wrapper around RFC 1951 deflate data). It
// decodes canonical Huffman codes one bit at a time, which is fast enough for
// edit histories and keeps every step easy to bound.
namespace {
constexpr int kMaxCodeBits = 15;
// Sized for the fixed literal code, the largest one built here; a dynamic block is held to 286.
constexpr int kMaxSymbols = 288;
constexpr int kLengthCodes = 29;
constexpr int kDistanceCodes = 30;

// Indexed by length symbol minus 257; the extra bits read from the stream are added to the base.
// Symbol 266 gives index 9, base 13 and one extra bit, so a length of 13 or 14.
const unsigned short kLengthBase[kLengthCodes] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,
                                                  15, 17, 19, 23, 27, 31, 35, 43, 51,  59,
                                                  67, 83, 99, 115, 131, 163, 195, 227, 258};
const unsigned char kLengthExtra[kLengthCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const unsigned short kDistanceBase[kDistanceCodes]
    = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
       193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const unsigned char kDistanceExtra[kDistanceCodes] = {0, 0, 0, 0, 1, 1, 2,  2,  3,  3,
                                                      4, 4, 5, 5, 6, 6, 7,  7,  8,  8,
                                                      9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block lists the lengths of the code-length code.
const unsigned char kCodeLengthOrder[19]
    = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// A canonical code kept as two tables: how many codes each bit length has, and the symbols sorted
// by length, then by value. With lengths 2, 1, 3, 3 for symbols 0 to 3, the counts for lengths 1
// to 3 are 1, 1, 2 and the symbol order is 1, 0, 2, 3. No code patterns are stored, since decode()
// derives them from the counts.
struct HuffmanCode
{
    // Entry 0 counts the symbols that have no code; both build() and decode() start at length 1
    // and pass over it.
    short count[kMaxCodeBits + 1] = {};
    short symbol[kMaxSymbols] = {};

    // False for an over-subscribed set of lengths. An incomplete code is
    // accepted; its unused bit patterns fail when met.
    bool build(const short *lengths, int n)
    {
        std::fill(std::begin(count), std::end(count), short(0));
        for (int i = 0; i < n; ++i)
            ++count[lengths[i]];
        // The number of patterns still free at the current length. It doubles with each added bit
        // and loses the codes assigned there: three codes of length 1 leave 2 - 3 = -1, which is
        // refused.
        int left = 1;
        for (int len = 1; len <= kMaxCodeBits; ++len) {
            left = (left << 1) - count[len];
            if (left < 0)
                return false;
        }
        // Where each length's run of symbols begins in the sorted table. Filling in rising symbol
        // order keeps equal lengths sorted by value, as the canonical numbering requires.
        short offset[kMaxCodeBits + 1] = {};
        for (int len = 1; len < kMaxCodeBits; ++len)
            offset[len + 1] = short(offset[len] + count[len]);
        for (int i = 0; i < n; ++i) {
            if (lengths[i] != 0)
                symbol[offset[lengths[i]]++] = short(i);
        }
        return true;
    }
};

// Decodes from one bounded buffer into another, neither of which it owns, so both must outlive it.
// An instance serves one run of inflate(), as its positions and failure flag are never reset.
class Inflater
{
public:
    Inflater(const unsigned char *data, int size, char *out, int outSize)
        : m_data(data), m_size(size), m_out(out), m_outSize(outSize)
    {
    }

    bool inflate()
    {
        bool last = false;
        while (!last) {
            last = bits(1) != 0;
            const int type = bits(2);
            // A truncated read yields 0, which would pass for a stored block, so the flag is
            // tested before the type is used.
            if (m_failed)
                return false;
            bool ok = false;
            if (type == 0)
                ok = storedBlock();
            else if (type == 1)
                ok = fixedBlock();
            else if (type == 2)
                ok = dynamicBlock();
            else
                fail("invalid block type");
            if (!ok || m_failed)
                return false;
        }
        return true;
    }

    // Position of the first byte after the deflate data.
    int bytePosition() const { return m_pos; }
    int written() const { return m_written; }
    const char *reason() const { return m_reason; }

private:
    // Keeps the first reason, so later failures on the way out cannot hide the cause. It returns
    // false so that callers can fail and return in one statement.
    bool fail(const char *reason)
    {
        if (!m_failed) {
            m_failed = true;
            m_reason = reason;
        }
        return false;
    }

    // Takes n bits, lowest first, loading a byte only when needed, so fewer than 8 bits are ever
    // left over. From the byte 0xB5, bits(1) gives 1 and bits(2) then gives 2. Zero is also the
    // result at the end of the input, so callers must look at m_failed. With n at most 13 the
    // buffer cannot overflow.
    int bits(int n)
    {
        while (m_bitCount < n) {
            if (m_pos >= m_size) {
                fail("the stream is truncated");
                return 0;
            }
            m_bitBuffer |= unsigned(m_data[m_pos++]) << m_bitCount;
            m_bitCount += 8;
        }
        const int value = int(m_bitBuffer & ((1u << n) - 1));
        m_bitBuffer >>= n;
        m_bitCount -= n;
        return value;
    }

    // Walks the lengths upwards, with first as the lowest code of the current length and index as
    // the place of its symbol. With the lengths 2, 1, 3, 3, the bits 1, 1, 0 reach length 3 with
    // first 6 and index 2, giving symbol 2. Returns -1 on failure.
    int decode(const HuffmanCode &code)
    {
        int bitsSoFar = 0;
        int first = 0;
        int index = 0;
        for (int len = 1; len <= kMaxCodeBits; ++len) {
            bitsSoFar |= bits(1);
            if (m_failed)
                return -1;
            const int count = code.count[len];
            if (bitsSoFar - count < first)
                return code.symbol[index + (bitsSoFar - first)];
            index += count;
            first = (first + count) << 1;
            bitsSoFar <<= 1;
        }
        fail("invalid Huffman code");
        return -1;
    }

    bool emit(char byte)
    {
        if (m_written >= m_outSize)
            return fail("the stream expands beyond its announced length");
        m_out[m_written++] = byte;
        return true;
    }

    bool storedBlock()
    {
        // The rest of the current byte is padding.
        m_bitBuffer = 0;
        // Leftover bits all belong to the byte already taken, so m_pos stands at the length field
        // once they are dropped.
        m_bitCount = 0;
        if (m_size - m_pos < 4)
            return fail("the stream is truncated");
        const int len = m_data[m_pos] | (m_data[m_pos + 1] << 8);
        const int complement = m_data[m_pos + 2] | (m_data[m_pos + 3] << 8);
        m_pos += 4;
        // The mask removes the high bits that the int complement sets. The bytes 05 00 FA FF give
        // 5 and 0xFFFA, which agree.
        if (len != (~complement & 0xffff))
            return fail("stored block length does not match its complement");
        if (m_size - m_pos < len)
            return fail("the stream is truncated");
        if (m_outSize - m_written < len)
            return fail("the stream expands beyond its announced length");
        std::copy(m_data + m_pos, m_data + m_pos + len, m_out + m_written);
        m_pos += len;
        m_written += len;
        return true;
    }

    bool fixedBlock()
    {
        // Built once, on first use, and only read afterwards.
        static const struct FixedCodes
        {
            HuffmanCode lengths;
            HuffmanCode distances;
            FixedCodes()
            {
                short l[kMaxSymbols];
                int i = 0;
                for (; i < 144; ++i)
                    l[i] = 8;
                for (; i < 256; ++i)
                    l[i] = 9;
                for (; i < 280; ++i)
                    l[i] = 7;
                for (; i < kMaxSymbols; ++i)
                    l[i] = 8;
                lengths.build(l, kMaxSymbols);
                short d[kDistanceCodes];
                // Thirty codes of 5 bits leave two of the 32 patterns unused; decode() rejects
                // those.
                std::fill(std::begin(d), std::end(d), short(5));
                distances.build(d, kDistanceCodes);
            }
        } fixed;
        return codes(fixed.lengths, fixed.distances);
    }

    bool dynamicBlock()
    {
        const int literalCount = bits(5) + 257;
        const int distanceCount = bits(5) + 1;
        const int codeLengthCount = bits(4) + 4;
        if (m_failed)
            return false;
        // These fields can reach 288 and 32; the limits keep both sets of lengths inside the array
        // below.
        if (literalCount > 286 || distanceCount > kDistanceCodes)
            return fail("too many codes in a dynamic block");

        // Holds the 19 lengths of the code-length code first. Once that code is built they are no
        // longer needed, and the loop overwrites them with the literal and distance lengths.
        short lengths[286 + kDistanceCodes] = {};
        for (int i = 0; i < codeLengthCount; ++i)
            lengths[kCodeLengthOrder[i]] = short(bits(3));
        if (m_failed)
            return false;
        HuffmanCode lengthCode;
        if (!lengthCode.build(lengths, 19))
            return fail("invalid code-length code");

        // Both sets are read as one sequence, so a repeat may run from the literal lengths into
        // the distance lengths.
        const int total = literalCount + distanceCount;
        int index = 0;
        while (index < total) {
            const int symbol = decode(lengthCode);
            if (symbol < 0)
                return false;
            if (symbol < 16) {
                lengths[index++] = short(symbol);
                continue;
            }
            short repeated = 0;
            int repeat = 0;
            if (symbol == 16) {
                if (index == 0)
                    return fail("a repeat without a previous length");
                repeated = lengths[index - 1];
                repeat = 3 + bits(2);
            } else if (symbol == 17) {
                repeat = 3 + bits(3);
            } else {
                repeat = 11 + bits(7);
            }
            if (m_failed)
                return false;
            // Checked before writing, as a single repeat can cover up to 138 entries.
            if (index + repeat > total)
                return fail("code lengths run past their count");
            while (repeat-- > 0)
                lengths[index++] = repeated;
        }
        // Without a code for symbol 256, codes() could never finish the block successfully.
        if (lengths[256] == 0)
            return fail("a dynamic block without an end code");

        HuffmanCode literalCode;
        HuffmanCode distanceCode;
        if (!literalCode.build(lengths, literalCount)
            || !distanceCode.build(lengths + literalCount, distanceCount))
            return fail("invalid literal or distance code");
        return codes(literalCode, distanceCode);
    }

    bool codes(const HuffmanCode &literals, const HuffmanCode &distances)
    {
        for (;;) {
            int symbol = decode(literals);
            if (symbol < 0)
                return false;
            if (symbol < 256) {
                if (!emit(char(symbol)))
                    return false;
                continue;
            }
            if (symbol == 256)
                return true;
            symbol -= 257;
            // The fixed code can yield 286 and 287, which lie past the end of the length tables.
            if (symbol >= kLengthCodes)
                return fail("invalid length symbol");
            const int length = kLengthBase[symbol] + bits(kLengthExtra[symbol]);
            const int distanceSymbol = decode(distances);
            if (distanceSymbol < 0)
                return false;
            if (distanceSymbol >= kDistanceCodes)
                return fail("invalid distance symbol");
            const int distance = kDistanceBase[distanceSymbol] + bits(kDistanceExtra[distanceSymbol]);
            // Covers the extra bits of the distance; a failure in those of the length already
            // makes decode() return -1.
            if (m_failed)
                return false;
            // Distances count back from the write position, across earlier blocks too. Distance 1
            // with length 5 repeats the last byte five times.
            if (distance > m_written)
                return fail("a distance reaches before the start of the output");
            if (m_outSize - m_written < length)
                return fail("the stream expands beyond its announced length");
            // Byte by byte: source and target may overlap.
            for (int i = 0; i < length; ++i, ++m_written)
                m_out[m_written] = m_out[m_written - distance];
        }
    }

    const unsigned char *m_data;
    int m_size;
    int m_pos = 0;
    unsigned m_bitBuffer = 0;
    int m_bitCount = 0;
    char *m_out;
    int m_outSize;
    int m_written = 0;
    // Once set it stays set, so a test after several reads catches a failure in any of them.
    bool m_failed = false;
    const char *m_reason = "";
};

// The sums start at 1 and 0, so empty data gives 1; the single byte 97 gives 0x00620062. Bytes are
// added as unsigned, whatever the sign of char.
quint32 adler32(const char *data, int size)
{
    const quint32 base = 65521;
    // 5552 bytes is the longest run whose sums cannot overflow 32 bits.
    const int block = 5552;
    quint32 a = 1;
    quint32 b = 0;
    while (size > 0) {
        const int n = std::min(size, block);
        for (int i = 0; i < n; ++i) {
            a += static_cast<unsigned char>(data[i]);
            b += a;
        }
        a %= base;
        b %= base;
        data += n;
        size -= n;
    }
    return (b << 16) | a;
}

bool failWith(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}
} // namespace

// The error pointer may be null, but out must not be. On failure out keeps its old content.
bool BoundedDecompressor::uncompress(const QByteArray &compressed, int maxSize, QByteArray *out,
                                     QString *error)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(compressed.constData());
    const int size = compressed.size();
    if (size < 4)
        return failWith(error, QStringLiteral("compressed data shorter than its length header"));
    const quint32 announced = (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16)
        | (quint32(bytes[2]) << 8) | quint32(bytes[3]);
    if (size == 4) {
        // qCompress writes an empty input as a zero length alone.
        if (announced != 0)
            return failWith(error, QStringLiteral("compressed data without a stream"));
        out->clear();
        return true;
    }
    // The sign is tested first, because a negative limit would turn into a huge unsigned one.
    // Passing this check also means the announced length fits an int.
    if (maxSize < 0 || announced > quint32(maxSize))
        return failWith(error,
                        QStringLiteral("compressed data announces %1 bytes, more than the limit of %2")
                            .arg(announced)
                            .arg(maxSize));
    if (size < 6)
        return failWith(error, QStringLiteral("the stream is truncated"));
    const int cmf = bytes[4];
    const int flg = bytes[5];
    // Requires the deflate method, a window of at most 32 KB, a header divisible by 31 and no
    // preset dictionary. The bytes 78 9C pass: 0x789C is 30876, or 31 times 996.
    if ((cmf & 0x0f) != 8 || (cmf >> 4) > 7 || ((cmf << 8) | flg) % 31 != 0 || (flg & 0x20))
        return failWith(error, QStringLiteral("not a zlib stream"));

    QByteArray result(int(announced), Qt::Uninitialized);
    Inflater inflater(bytes + 6, size - 6, result.data(), result.size());
    if (!inflater.inflate())
        return failWith(error, QString::fromLatin1(inflater.reason()));
    // The buffer starts uninitialized, so a stream that ends early would leave arbitrary bytes at
    // its end.
    if (inflater.written() != result.size())
        return failWith(error, QStringLiteral("the stream holds %1 bytes, not the announced %2")
                                   .arg(inflater.written())
                                   .arg(announced));
    // The inflater counts from after the six header bytes, and unused bits of its last byte are
    // padding, so the checksum starts at the next whole byte.
    const int trailer = 6 + inflater.bytePosition();
    if (size - trailer < 4)
        return failWith(error, QStringLiteral("the stream is truncated"));
    const quint32 expected = (quint32(bytes[trailer]) << 24) | (quint32(bytes[trailer + 1]) << 16)
        | (quint32(bytes[trailer + 2]) << 8) | quint32(bytes[trailer + 3]);
    if (adler32(result.constData(), result.size()) != expected)
        return failWith(error, QStringLiteral("checksum mismatch"));
    *out = result;
    return true;
}
