#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The run-length coding of document channel rows: a header byte n of 0..127
// copies the next n + 1 bytes, 129..255 repeats the next byte 257 - n times,
// 128 is skipped. Every row is coded on its own.
class PsdPackBits
{
public:
    // Appends the coding of size bytes to output.
    static void encode(const uint8_t* data, size_t size, std::vector<uint8_t>& output);
    // Decodes exactly outputSize bytes from the size bytes at data into output.
    // False when the input runs out first, a run would write past the end of
    // the row, or input is left over after the row is full.
    static bool decode(const uint8_t* data, size_t size, uint8_t* output, size_t outputSize);
    // The longest coding a row of size bytes can have with this encoder.
    static size_t maxEncodedSize(size_t size) { return size + (size + 127) / 128; }
};
