#include "JpegHuffmanTable.h"

bool JpegHuffmanTable::build(const uint8_t counts[16], const uint8_t* symbols, int symbolCount)
{
    int total = 0;
    for (int i = 0; i < 16; ++i)
        total += counts[i];
    if (total > 256 || total != symbolCount)
        return false;
    for (int i = 0; i < total; ++i)
        symbols_[i] = symbols[i];
    for (auto& entry : fast_)
        entry = 0;

    // Canonical codes: each length's codes follow the last of the length
    // before, shifted by one bit.
    int32_t code = 0;
    int index = 0;
    for (int bits = 1; bits <= 16; ++bits)
    {
        const int count = counts[bits - 1];
        if (count == 0)
        {
            maxCode_[bits] = -1;
        }
        else
        {
            offset_[bits] = index - code;
            for (int i = 0; i < count; ++i, ++index, ++code)
            {
                // Counts that run out of codes of a length are no prefix code.
                if (code >= (int32_t(1) << bits))
                    return false;
                if (bits <= kFastBits)
                {
                    const int shift = kFastBits - bits;
                    for (int fill = 0; fill < (1 << shift); ++fill)
                        fast_[(code << shift) | fill] = uint16_t((bits << 8) | symbols_[index]);
                }
            }
            maxCode_[bits] = code - 1;
        }
        code <<= 1;
    }

    for (int peek = 0; peek < (1 << kFastBits); ++peek)
    {
        coefficient_[peek] = 0;
        const int length = fast_[peek] >> 8;
        const int size = fast_[peek] & 15;
        if (length == 0 || size == 0 || length + size > kFastBits)
            continue;
        const int bits = (peek >> (kFastBits - length - size)) & ((1 << size) - 1);
        // The JPEG sign convention: a leading 0 bit marks a negative value.
        const int value = bits < (1 << (size - 1)) ? bits - (1 << size) + 1 : bits;
        const int run = (fast_[peek] >> 4) & 15;
        coefficient_[peek] = value * 65536 + (run << 8) + length + size;
    }
    return true;
}
