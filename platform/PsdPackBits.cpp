/*
 * Run-length coding of single rows, with no state kept between calls. Encoding goes forward once
 * and emits either a repeat or a literal packet at each step. Decoding follows the packets with
 * one position in the input and one in the row, and succeeds when the row is full and the input
 * used up.
 */
#include "PsdPackBits.h"

#include <cstring>

void PsdPackBits::encode(const uint8_t* data, size_t size, std::vector<uint8_t>& output)
{
    size_t i = 0;
    while (i < size) {
        // A run of at least 3 equal bytes is worth a repeat header.
        size_t run = 1;
        while (i + run < size && run < 128 && data[i + run] == data[i])
            ++run;
        // A pair is worth a repeat just at the end of the data, where it takes 2 bytes and a
        // literal packet 3.
        if (run >= 3 || (run == 2 && i + run == size)) {
            output.push_back(static_cast<uint8_t>(257 - run));
            output.push_back(data[i]);
            i += run;
            continue;
        }
        // Literal bytes up to the next run of 3 or 128 bytes.
        size_t start = i;
        size_t count = 0;
        while (i < size && count < 128) {
            // The run measured above was too short, so this cannot stop the first pass; count ends
            // at 1 or more and count - 1 does not wrap.
            if (i + 2 < size && data[i] == data[i + 1] && data[i] == data[i + 2])
                break;
            ++i;
            ++count;
        }
        output.push_back(static_cast<uint8_t>(count - 1));
        output.insert(output.end(), data + start, data + start + count);
    }
}

bool PsdPackBits::decode(const uint8_t* data, size_t size, uint8_t* output, size_t outputSize)
{
    size_t in = 0;
    size_t out = 0;
    while (out < outputSize) {
        if (in >= size)
            return false;
        const uint8_t header = data[in++];
        if (header < 128) {
            const size_t count = size_t(header) + 1;
            if (count > size - in || count > outputSize - out)
                return false;
            std::memcpy(output + out, data + in, count);
            in += count;
            out += count;
        } else if (header > 128) {
            const size_t count = 257 - size_t(header);
            if (in >= size || count > outputSize - out)
                return false;
            std::memset(output + out, data[in++], count);
            out += count;
        }
    }
    // Some writers pad a row with a no-op header; anything else is damage.
    while (in < size && data[in] == 128)
        ++in;
    return in == size;
}
