#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// One lossless JPEG stream (ITU T.81 process 14: SOF3, Huffman coding) of
// the form DNG files store their mosaics in, decoded to the samples LibRaw's
// unpacking gives for it: one scan of every component, each sampled 1 x 1,
// predictors 1 to 7, no point transform, no restart intervals, and each
// component's Huffman table the one LibRaw takes for it (the last table
// defined with a number up to the component's index), which must be the
// table the scan names. Any other stream, and a damaged one, is refused, so
// that the caller leaves it to LibRaw. Samples are stored modulo 2^16, as
// LibRaw stores them, also where a difference leaves the precision's range.
class LosslessJpegDecoder
{
public:
    // Reads the stream's header up to its scan; false when the stream is not
    // of the form above. data must outlive decode().
    bool open(const uint8_t* data, size_t size);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int components() const { return m_components; }
    int precision() const { return m_precision; }

    // The rows of width() x components() interleaved samples, row r at
    // out + r * rowStride (in samples). False, out partly written, when the
    // coded data ends before the last sample or holds a code of no table.
    bool decode(uint16_t* out, ptrdiff_t rowStride) const;

    static constexpr int kMaxComponents = 4;

private:
    // A Huffman table: the codes of up to kLookupBits bits looked up at
    // once, longer ones by their canonical ranges (T.81 F.2.2.3).
    struct Table
    {
        static constexpr int kLookupBits = 11;
        // Per entry: code length << 8 | value; 0 where no short code starts.
        std::array<uint16_t, 1 << kLookupBits> lookup{};
        std::array<int32_t, 18> maxCode{};
        std::array<int32_t, 17> valueOffset{};
        std::vector<uint8_t> values;
        bool defined = false;
    };

    bool readTable(const uint8_t*& at, const uint8_t* end);
    bool readScan(const uint8_t* segment, const uint8_t* segmentEnd, const std::array<int, kMaxComponents>& ids);

    const uint8_t* m_scan = nullptr;
    const uint8_t* m_end = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_components = 0;
    int m_precision = 0;
    int m_predictor = 0;
    std::array<Table, 4> m_tables;
    std::array<int, kMaxComponents> m_tableOf{};
};
