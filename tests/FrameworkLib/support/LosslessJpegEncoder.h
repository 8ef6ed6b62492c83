#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

// Lossless JPEG (ITU T.81, process 14: Huffman coding, one scan, any of the
// predictors 1 to 7 (raw converters take 1, the sample to the left), no
// point transform), as DNG files store their compressed mosaics. The Huffman table is the optimal one for the picture,
// limited to 16-bit codes by the procedure of T.81 Annex K.2.
namespace LosslessJpegEncoder {

namespace detail {

// Difference categories 0 to 16, and the reserved code point of Annex K.2.
constexpr int kCategories = 17;
constexpr int kReserved = kCategories;

// The difference of a sample from its prediction, modulo 2^16, in -32767..32768.
inline int differenceOf(int sample, int prediction)
{
    int d = (sample - prediction) & 0xFFFF;
    return d > 32768 ? d - 65536 : d;
}

inline int categoryOf(int d)
{
    int magnitude = d < 0 ? -d : d;
    int bits = 0;
    while (magnitude) {
        ++bits;
        magnitude >>= 1;
    }
    return bits;
}

// Calls visit(difference) for every sample in coding order (T.81 H.1.2).
template <typename Visit>
void forEachDifference(const std::vector<uint16_t>& samples, int width, int height, int components, int precision,
                       int predictor, Visit visit)
{
    const int rowLength = width * components;
    for (int y = 0; y < height; ++y) {
        const uint16_t* row = samples.data() + size_t(y) * size_t(rowLength);
        const uint16_t* above = y > 0 ? row - rowLength : nullptr;
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c) {
                const int i = x * components + c;
                int prediction;
                if (x == 0 && y == 0)
                    prediction = 1 << (precision - 1);
                else if (x == 0)
                    prediction = above[i];  // a row's first sample: the one above
                else if (y == 0)
                    prediction = row[i - components];  // the first row: the one to the left
                else {
                    const int a = row[i - components], b = above[i], d = above[i - components];
                    switch (predictor) {
                    case 1: prediction = a; break;
                    case 2: prediction = b; break;
                    case 3: prediction = d; break;
                    case 4: prediction = a + b - d; break;
                    case 5: prediction = a + ((b - d) >> 1); break;
                    case 6: prediction = b + ((a - d) >> 1); break;
                    default: prediction = (a + b) / 2; break;
                    }
                }
                visit(differenceOf(row[i], prediction));
            }
    }
}

// Code lengths (BITS) and values in code order (HUFFVAL) for the category
// frequencies, by Annex K.2: Huffman code sizes with one reserved point so
// that no code is all ones, then limited to 16 bits (Figure K.3).
inline void buildTable(std::array<long, kCategories> frequencies, std::array<int, 17>& bits,
                       std::vector<uint8_t>& values)
{
    std::array<long, kCategories + 1> freq{};
    std::copy(frequencies.begin(), frequencies.end(), freq.begin());
    freq[kReserved] = 1;
    std::array<int, kCategories + 1> codeSize{};
    std::array<int, kCategories + 1> others;
    others.fill(-1);
    for (;;) {
        // The two least frequent; among equals the larger value, as Annex K does.
        int v1 = -1;
        for (int v = 0; v <= kReserved; ++v)
            if (freq[v] > 0 && (v1 < 0 || freq[v] <= freq[v1]))
                v1 = v;
        int v2 = -1;
        for (int v = 0; v <= kReserved; ++v)
            if (v != v1 && freq[v] > 0 && (v2 < 0 || freq[v] <= freq[v2]))
                v2 = v;
        if (v2 < 0)
            break;
        freq[v1] += freq[v2];
        freq[v2] = 0;
        ++codeSize[v1];
        while (others[v1] >= 0) {
            v1 = others[v1];
            ++codeSize[v1];
        }
        others[v1] = v2;
        ++codeSize[v2];
        while (others[v2] >= 0) {
            v2 = others[v2];
            ++codeSize[v2];
        }
    }
    std::array<int, 40> count{};
    for (int v = 0; v <= kReserved; ++v)
        if (codeSize[v] > 0)
            ++count[size_t(codeSize[v])];
    for (int i = 39; i > 16; --i)
        while (count[size_t(i)] > 0) {
            int j = i - 2;
            while (count[size_t(j)] == 0)
                --j;
            count[size_t(i)] -= 2;
            count[size_t(i - 1)] += 1;
            count[size_t(j + 1)] += 2;
            count[size_t(j)] -= 1;
        }
    int longest = 16;
    while (count[size_t(longest)] == 0)
        --longest;
    count[size_t(longest)] -= 1;  // the reserved point's code
    bits.fill(0);
    for (int i = 1; i <= 16; ++i)
        bits[size_t(i)] = count[size_t(i)];
    values.clear();
    for (int size = 1; size < 40; ++size)
        for (int v = 0; v < kCategories; ++v)
            if (codeSize[v] == size)
                values.push_back(uint8_t(v));
}

class BitWriter
{
public:
    explicit BitWriter(std::vector<uint8_t>& out) : m_out(out) {}

    void put(uint32_t code, int length)
    {
        for (int i = length - 1; i >= 0; --i) {
            m_byte = uint8_t(m_byte << 1 | ((code >> i) & 1));
            if (++m_filled == 8)
                flushByte();
        }
    }

    // Pads the last byte with one bits.
    void finish()
    {
        while (m_filled != 0)
            put(1, 1);
    }

private:
    void flushByte()
    {
        m_out.push_back(m_byte);
        if (m_byte == 0xFF)
            m_out.push_back(0);  // byte stuffing
        m_byte = 0;
        m_filled = 0;
    }

    std::vector<uint8_t>& m_out;
    uint8_t m_byte = 0;
    int m_filled = 0;
};

inline void putWord(std::vector<uint8_t>& out, int value)
{
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

} // namespace detail

// A JPEG stream of width x height positions of components interleaved
// samples each (samples holds width x height x components values, row by
// row), at precision bits (2 to 16) a sample; every sample must be below
// 1 << precision.
inline std::vector<uint8_t> encode(const std::vector<uint16_t>& samples, int width, int height, int components,
                                   int precision, int predictor = 1)
{
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535 || components < 1 || components > 4
        || precision < 2 || precision > 16 || predictor < 1 || predictor > 7
        || samples.size() != size_t(width) * size_t(height) * size_t(components))
        throw std::invalid_argument("LosslessJpegEncoder: bad picture layout");
    if (std::any_of(samples.begin(), samples.end(), [precision](uint16_t s) { return s >> precision; }))
        throw std::invalid_argument("LosslessJpegEncoder: a sample exceeds the precision");

    std::array<long, detail::kCategories> frequencies{};
    detail::forEachDifference(samples, width, height, components, precision, predictor,
                              [&](int d) { ++frequencies[size_t(detail::categoryOf(d))]; });
    std::array<int, 17> bits{};
    std::vector<uint8_t> values;
    detail::buildTable(frequencies, bits, values);
    // Canonical codes, shortest first (Annex C).
    std::array<uint32_t, detail::kCategories> code{};
    std::array<int, detail::kCategories> length{};
    uint32_t next = 0;
    size_t k = 0;
    for (int size = 1; size <= 16; ++size) {
        for (int n = 0; n < bits[size_t(size)]; ++n, ++k) {
            code[values[k]] = next++;
            length[values[k]] = size;
        }
        next <<= 1;
    }

    std::vector<uint8_t> out = {0xFF, 0xD8};  // SOI
    out.insert(out.end(), {0xFF, 0xC4});       // DHT: table 0, class 0
    detail::putWord(out, 2 + 1 + 16 + int(values.size()));
    out.push_back(0x00);
    for (int size = 1; size <= 16; ++size)
        out.push_back(uint8_t(bits[size_t(size)]));
    out.insert(out.end(), values.begin(), values.end());
    out.insert(out.end(), {0xFF, 0xC3});  // SOF3: lossless, Huffman
    detail::putWord(out, 8 + 3 * components);
    out.push_back(uint8_t(precision));
    detail::putWord(out, height);
    detail::putWord(out, width);
    out.push_back(uint8_t(components));
    for (int c = 0; c < components; ++c)
        out.insert(out.end(), {uint8_t(c), 0x11, 0x00});
    out.insert(out.end(), {0xFF, 0xDA});  // SOS
    detail::putWord(out, 6 + 2 * components);
    out.push_back(uint8_t(components));
    for (int c = 0; c < components; ++c)
        out.insert(out.end(), {uint8_t(c), 0x00});
    out.insert(out.end(), {uint8_t(predictor), 0x00, 0x00});  // predictor, Se 0, point transform 0
    detail::BitWriter writer(out);
    detail::forEachDifference(samples, width, height, components, precision, predictor, [&](int d) {
        const int category = detail::categoryOf(d);
        writer.put(code[size_t(category)], length[size_t(category)]);
        if (category > 0 && category < 16)
            writer.put(uint32_t(d > 0 ? d : d - 1) & ((1u << category) - 1), category);
    });
    writer.finish();
    out.insert(out.end(), {0xFF, 0xD9});  // EOI
    return out;
}

} // namespace LosslessJpegEncoder
