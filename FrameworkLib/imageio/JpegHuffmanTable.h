#pragma once

#include <cstdint>

// One Huffman table of a JPEG stream (a DHT entry), set up for decoding:
// codes of up to kFastBits bits are looked up at once, longer ones by the
// limit per code length that the canonical code order gives.
class JpegHuffmanTable
{
public:
    static constexpr int kFastBits = 9;

    // counts: the number of codes of each length 1..16; symbols: the values
    // in code order. False when the counts cannot form a prefix code or
    // name more symbols than a table holds.
    bool build(const uint8_t counts[16], const uint8_t* symbols, int symbolCount);

    // The symbol whose code starts the 16 bits of peek (most significant
    // first), with its length in bits; length 0 when no code matches.
    int decode(uint32_t peek16, int& length) const
    {
        const uint16_t fast = fast_[peek16 >> (16 - kFastBits)];
        if (fast != 0)
        {
            length = fast >> 8;
            return fast & 0xFF;
        }
        for (int bits = kFastBits + 1; bits <= 16; ++bits)
        {
            const int32_t code = int32_t(peek16 >> (16 - bits));
            if (code <= maxCode_[bits])
            {
                length = bits;
                return symbols_[code + offset_[bits]];
            }
        }
        length = 0;
        return 0;
    }

    // For an AC table: when the first kFastBits bits of peek hold a code of
    // a nonzero coefficient and its value bits, value << 16 | run << 8 |
    // the bits both take; 0 otherwise.
    int32_t coefficient(uint32_t peek16) const { return coefficient_[peek16 >> (16 - kFastBits)]; }

private:
    // Per code: length << 8 | symbol; 0 for codes longer than kFastBits.
    uint16_t fast_[1 << kFastBits] = {};
    // The largest code of each length, -1 for none; the offset from a code
    // of that length to its symbol's index.
    int32_t maxCode_[17] = {};
    int32_t offset_[17] = {};
    uint8_t symbols_[256] = {};
    int32_t coefficient_[1 << kFastBits] = {};
};
