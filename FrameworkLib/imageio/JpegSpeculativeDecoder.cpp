#include "JpegSpeculativeDecoder.h"

#include "ParallelTasks.h"
#include "RowClones.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Zig-zag position to natural (row-major) position in a block.
constexpr uint8_t kNatural[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                  12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                  35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                  58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Zero bytes after the coded data: a decode that runs past the end (a
// guessed one, or one in damaged data) reads them as libjpeg would, and a
// whole MCU of the longest codes stays inside.
constexpr size_t kPadding = 2048;
// Pixel rows between stop checks, in MCUs.
constexpr int64_t kMcusPerCheck = 2048;
// The dequantised coefficients of any 8-bit image lie well inside this; a
// stream past it was not made from pixels, and libjpeg's float transform
// rounds it apart from ours.
constexpr int32_t kLargestCoefficient = 16384;
// libjpeg limits samples with a table that holds only outputs near the
// sample range, and its builds treat what lies past it each their own way
// (some wrap around): blocks whose samples leave this window are its own.
constexpr float kLowestLevel = -256.0f;
constexpr float kHighestLevel = 512.0f;

// Output rows a band of the upsampling holds.
constexpr int kRowsPerBand = 64;
// MCU starts the chunks count together at a time.
constexpr int64_t kStartsPerCount = 4096;

int readWord(const unsigned char* p)
{
    return (int(p[0]) << 8) | int(p[1]);
}

// The 32 bits from bit (most significant first).
inline uint32_t peek32(const uint8_t* bits, uint64_t bit)
{
    uint64_t word;
    std::memcpy(&word, bits + (bit >> 3), sizeof word);
    word = __builtin_bswap64(word);
    return uint32_t((word << (bit & 7)) >> 32);
}

// A coefficient of `size` bits as the JPEG sign convention stores it.
inline int32_t extend(uint32_t value, int size)
{
    return size == 0 ? 0 : (value < (1u << (size - 1)) ? int32_t(value) - (int32_t(1) << size) + 1 : int32_t(value));
}

// Reads one block's codes from bit without keeping its coefficients: the
// DC difference is added to dcSum. A code that matches no table entry is
// taken as sixteen bits ending the block, so that a guessed decode stays a
// function of where it starts.
inline void skipBlock(const uint8_t* bits, uint64_t& bit, const JpegHuffmanTable& dc, const JpegHuffmanTable& ac,
                      uint32_t& dcSum)
{
    int length = 0;
    uint32_t peek = peek32(bits, bit);
    int size = dc.decode(peek >> 16, length);
    if (length == 0)
    {
        bit += 16;
        return;
    }
    bit += uint64_t(length);
    size &= 15;
    if (size != 0)
    {
        dcSum += uint32_t(extend(peek32(bits, bit) >> (32 - size), size));
        bit += uint64_t(size);
    }
    for (int k = 1; k < 64;)
    {
        peek = peek32(bits, bit);
        const int32_t coefficient = ac.coefficient(peek >> 16);
        if (coefficient != 0)
        {
            bit += uint64_t(coefficient & 0xFF);
            k += ((coefficient >> 8) & 0xFF) + 1;
            continue;
        }
        const int symbol = ac.decode(peek >> 16, length);
        if (length == 0)
        {
            bit += 16;
            return;
        }
        const int run = symbol >> 4;
        const int bitsOfValue = symbol & 15;
        if (bitsOfValue == 0)
        {
            bit += uint64_t(length);
            if (run != 15)
                return;
            k += 16;
            continue;
        }
        bit += uint64_t(length + bitsOfValue);
        k += run + 1;
    }
}

// The one-dimensional inverse transform of eight lanes at once:
// out[n] = sum over k of a(k) in[k] cos((2n+1) k pi / 16), a(0) = 1/(2 sqrt 2),
// a(k) = 1/2, split into the even and odd coefficients' halves.
__attribute__((always_inline)) inline void inverseTransform8(const float in[8][8], float out[8][8])
{
    // Half the cosines of k pi / 16; a0 is half of 1 / sqrt 2.
    constexpr float c1 = float(0.5 * 0.98078528040323044913);
    constexpr float c2 = float(0.5 * 0.92387953251128675613);
    constexpr float c3 = float(0.5 * 0.83146961230254523708);
    constexpr float c4 = float(0.5 * 0.70710678118654752440);
    constexpr float c5 = float(0.5 * 0.55557023301960222474);
    constexpr float c6 = float(0.5 * 0.38268343236508977173);
    constexpr float c7 = float(0.5 * 0.19509032201612826785);
    constexpr float a0 = c4;
    for (int lane = 0; lane < 8; ++lane)
    {
        const float p0 = in[0][lane] * a0 + in[4][lane] * c4;
        const float p1 = in[0][lane] * a0 - in[4][lane] * c4;
        const float q0 = in[2][lane] * c2 + in[6][lane] * c6;
        const float q1 = in[2][lane] * c6 - in[6][lane] * c2;
        const float e0 = p0 + q0;
        const float e3 = p0 - q0;
        const float e1 = p1 + q1;
        const float e2 = p1 - q1;
        const float x1 = in[1][lane];
        const float x3 = in[3][lane];
        const float x5 = in[5][lane];
        const float x7 = in[7][lane];
        const float o0 = c1 * x1 + c3 * x3 + c5 * x5 + c7 * x7;
        const float o1 = c3 * x1 - c7 * x3 - c1 * x5 - c5 * x7;
        const float o2 = c5 * x1 - c1 * x3 + c7 * x5 + c3 * x7;
        const float o3 = c7 * x1 - c5 * x3 + c3 * x5 - c1 * x7;
        out[0][lane] = e0 + o0;
        out[7][lane] = e0 - o0;
        out[1][lane] = e1 + o1;
        out[6][lane] = e1 - o1;
        out[2][lane] = e2 + o2;
        out[5][lane] = e2 - o2;
        out[3][lane] = e3 + o3;
        out[4][lane] = e3 - o3;
    }
}

// Dequantised coefficients, stored column by column (coefficients[u][v]
// for horizontal frequency u, vertical v), to the 64 samples of a block,
// level-shifted, rounded and limited, in rows stride bytes apart. dcOnly:
// no AC coefficient is set. False when a sample leaves the window that
// every libjpeg limits alike.
LV_ROW_CLONES bool inverseTransform(const float coefficients[8][8], bool dcOnly, uint8_t* out, int64_t stride)
{
    if (dcOnly)
    {
        const float level = coefficients[0][0] * 0.125f + 128.5f;
        if (!(level >= kLowestLevel && level < kHighestLevel))
            return false;
        const int value = int(std::min(255.0f, std::max(0.0f, level)));
        for (int y = 0; y < 8; ++y)
            std::memset(out + y * stride, value, 8);
        return true;
    }
    // Along each row (lanes: rows), then along each column (lanes: columns).
    float rows[8][8];
    inverseTransform8(coefficients, rows);
    float columns[8][8];
    for (int v = 0; v < 8; ++v)
        for (int x = 0; x < 8; ++x)
            columns[v][x] = rows[x][v];
    float samples[8][8];
    inverseTransform8(columns, samples);
    float lowest = kHighestLevel;
    float highest = kLowestLevel;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            float level = samples[y][x] + 128.5f;
            lowest = std::min(lowest, level);
            highest = std::max(highest, level);
            level = level < 0.0f ? 0.0f : level;
            level = level > 255.0f ? 255.0f : level;
            out[y * stride + x] = uint8_t(int(level));
        }
    return lowest >= kLowestLevel && highest < kHighestLevel;
}

// Whether value times quant stays within kLargestCoefficient.
inline bool coefficientFits(int32_t value, uint16_t quant)
{
    const int64_t dequantised = int64_t(value) * int64_t(quant);
    return dequantised >= -kLargestCoefficient && dequantised <= kLargestCoefficient;
}

// The JFIF YCbCr to RGB equations in 16-bit fixed point, rounded as
// libjpeg rounds them, for count pixels.
constexpr int kRed = 91881;      // 1.40200 * 65536, rounded
constexpr int kBlue = 116130;    // 1.77200 * 65536
constexpr int kGreenCb = 22554;  // 0.34414 * 65536
constexpr int kGreenCr = 46802;  // 0.71414 * 65536
constexpr int kHalf = 32768;
// Pixels a step of the row loops below takes.
constexpr int kSpan = 32;

inline void convertPixels(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, int count, uint8_t* rgb)
{
    for (int x = 0; x < count; ++x)
    {
        const int l = luma[x];
        const int b = cb[x] - 128;
        const int r = cr[x] - 128;
        const int red = l + ((kRed * r + kHalf) >> 16);
        const int green = l + ((-kGreenCb * b - kGreenCr * r + kHalf) >> 16);
        const int blue = l + ((kBlue * b + kHalf) >> 16);
        rgb[3 * x] = uint8_t(red < 0 ? 0 : red > 255 ? 255 : red);
        rgb[3 * x + 1] = uint8_t(green < 0 ? 0 : green > 255 ? 255 : green);
        rgb[3 * x + 2] = uint8_t(blue < 0 ? 0 : blue > 255 ? 255 : blue);
    }
}

// One row of an image: spans of a fixed length, whose arithmetic the
// compiler does on vectors, with the colours interleaved after it.
LV_ROW_CLONES void convertRow(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, int count, uint8_t* rgb)
{
    int x = 0;
    for (; x + kSpan <= count; x += kSpan)
    {
        uint8_t red[kSpan];
        uint8_t green[kSpan];
        uint8_t blue[kSpan];
        for (int i = 0; i < kSpan; ++i)
        {
            const int l = luma[x + i];
            const int b = cb[x + i] - 128;
            const int r = cr[x + i] - 128;
            red[i] = uint8_t(std::min(255, std::max(0, l + ((kRed * r + kHalf) >> 16))));
            green[i] = uint8_t(std::min(255, std::max(0, l + ((-kGreenCb * b - kGreenCr * r + kHalf) >> 16))));
            blue[i] = uint8_t(std::min(255, std::max(0, l + ((kBlue * b + kHalf) >> 16))));
        }
        uint8_t* out = rgb + 3 * x;
        for (int i = 0; i < kSpan; ++i)
        {
            out[3 * i] = red[i];
            out[3 * i + 1] = green[i];
            out[3 * i + 2] = blue[i];
        }
    }
    convertPixels(luma + x, cb + x, cr + x, count - x, rgb + 3 * x);
}

// The rows of one block.
LV_ROW_CLONES void convertToRgb(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, int columns, int lines,
                                unsigned char* out, int64_t rowStride)
{
    for (int y = 0; y < lines; ++y, out += rowStride, luma += 8, cb += 8, cr += 8)
    {
        uint8_t rgb[8 * 3];
        convertPixels(luma, cb, cr, 8, rgb);
        std::memcpy(out, rgb, size_t(columns) * 3);
    }
}

// Chroma upsampling as libjpeg does it by default: each output sample
// weighs its nearer chroma sample 3/4 and the farther 1/4 (in both
// directions for 2x2), the edges repeating the last sample. Its rounding
// alternates between neighbouring outputs so that it does not drift one way:
// +1 and +2 of 4 across, +8 and +7 of 16 for 2x2. libjpeg replicates
// samples for a chroma row of one or two samples.

// Each pair of outputs from a row of sums edged by one repeated sum on each
// side: three times the nearer sum with the farther one, rounded by the
// pair's two biases, in spans the compiler vectorises.
template <typename Sum, int kEvenBias, int kOddBias, int kShift>
inline __attribute__((always_inline)) void interleaveTriangular(const Sum* edged, int pairs, uint8_t* out)
{
    int i = 0;
    for (; i + kSpan <= pairs; i += kSpan)
    {
        uint8_t even[kSpan];
        uint8_t odd[kSpan];
        for (int j = 0; j < kSpan; ++j)
        {
            const int near = 3 * edged[i + j + 1];
            even[j] = uint8_t((near + edged[i + j] + kEvenBias) >> kShift);
            odd[j] = uint8_t((near + edged[i + j + 2] + kOddBias) >> kShift);
        }
        for (int j = 0; j < kSpan; ++j)
        {
            out[2 * (i + j)] = even[j];
            out[2 * (i + j) + 1] = odd[j];
        }
    }
    for (; i < pairs; ++i)
    {
        const int near = 3 * edged[i + 1];
        out[2 * i] = uint8_t((near + edged[i] + kEvenBias) >> kShift);
        out[2 * i + 1] = uint8_t((near + edged[i + 2] + kOddBias) >> kShift);
    }
}

// One chroma row of count samples to 2 * count, of which width (rounded up
// to even) are written; padded holds count + 2 samples.
LV_ROW_CLONES void upsampleAcross(const uint8_t* in, int count, int width, uint8_t* padded, uint8_t* out)
{
    if (count <= 2)
    {
        for (int x = 0; x < width; ++x)
            out[x] = in[x >> 1];
        return;
    }
    // Edge samples repeated.
    padded[0] = in[0];
    std::memcpy(padded + 1, in, size_t(count));
    padded[count + 1] = in[count - 1];
    interleaveTriangular<uint8_t, 1, 2, 2>(padded, (width + 1) >> 1, out);
}

// The same for 2x2 from the nearer chroma row and the farther one.
LV_ROW_CLONES void upsampleAcrossAndDown(const uint8_t* nearRow, const uint8_t* farRow, int count, int width,
                                         int16_t* sums, uint8_t* out)
{
    if (count <= 2)
    {
        for (int x = 0; x < width; ++x)
            out[x] = nearRow[x >> 1];
        return;
    }
    for (int i = 0; i < count; ++i)
        sums[i + 1] = int16_t(3 * nearRow[i] + farRow[i]);
    sums[0] = sums[1];
    sums[count + 1] = sums[count];
    interleaveTriangular<int16_t, 8, 7, 4>(sums, (width + 1) >> 1, out);
}

}  // namespace

struct JpegSpeculativeDecoder::Chunk
{
    uint64_t begin = 0;
    uint64_t end = 0;
    // The MCU starts met in [begin, end), the first at begin.
    std::vector<McuStart> trail;
    // The first MCU start at or past end.
    McuStart after;
    bool overflowed = false;
    // Where the decode carried into the next chunk met one of its starts:
    // that start's index, the DC sums there, and the MCUs from begin.
    size_t meetIndex = 0;
    McuStart meetState;
    int64_t meetCount = 0;
};

JpegSpeculativeDecoder::JpegSpeculativeDecoder(const unsigned char* data, size_t size) : data_(data), size_(size)
{
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return;
    size_t at = 2;
    bool sofSeen = false;
    int ids[3] = {};
    while (true)
    {
        while (at + 1 < size && data[at] == 0xFF && data[at + 1] == 0xFF)
            ++at;
        if (at + 4 > size || data[at] != 0xFF)
            return;
        const int marker = data[at + 1];
        const int length = readWord(data + at + 2);
        if (length < 2 || at + 2 + size_t(length) > size)
            return;
        const unsigned char* segment = data + at + 4;
        const unsigned char* const segmentEnd = data + at + 2 + length;
        if (marker == 0xC0 || marker == 0xC1)
        {
            if (sofSeen || length < 8 || segment[0] != 8)
                return;
            sofSeen = true;
            height_ = readWord(segment + 1);
            width_ = readWord(segment + 3);
            components_ = segment[5];
            if ((components_ != 1 && components_ != 3) || length != 8 + 3 * components_)
                return;
            for (int c = 0; c < components_; ++c)
            {
                ids[c] = segment[6 + 3 * c];
                // One component is one block an MCU whatever its factors;
                // of three, the luma may hold 2x1 or 2x2 blocks and each
                // chroma component one.
                const int factors = segment[6 + 3 * c + 1];
                if (components_ == 3 && c == 0)
                {
                    if (factors != 0x11 && factors != 0x21 && factors != 0x22)
                        return;
                    lumaAcross_ = factors >> 4;
                    lumaDown_ = factors & 15;
                }
                else if (components_ == 3 && factors != 0x11)
                {
                    return;
                }
                component_[c].quantTable = segment[6 + 3 * c + 2];
                if (component_[c].quantTable > 3)
                    return;
            }
        }
        else if (marker >= 0xC2 && marker <= 0xCF && marker != 0xC4)
        {
            // Progressive, lossless, hierarchical or arithmetic coding.
            return;
        }
        else if (marker == 0xDB)
        {
            for (const unsigned char* p = segment; p < segmentEnd;)
            {
                const int precision = *p >> 4;
                const int table = *p & 15;
                const size_t bytes = precision == 0 ? 64 : 128;
                if (precision > 1 || table > 3 || size_t(segmentEnd - p - 1) < bytes)
                    return;
                for (int k = 0; k < 64; ++k)
                    quant_[table][k] = uint16_t(precision == 0 ? p[1 + k] : readWord(p + 1 + 2 * k));
                quantSet_[table] = true;
                p += 1 + bytes;
            }
        }
        else if (marker == 0xC4)
        {
            for (const unsigned char* p = segment; p < segmentEnd;)
            {
                if (segmentEnd - p < 17)
                    return;
                const int kind = *p >> 4;
                const int table = *p & 15;
                if (kind > 1 || table > 3)
                    return;
                int count = 0;
                for (int i = 0; i < 16; ++i)
                    count += p[1 + i];
                if (segmentEnd - p - 17 < count)
                    return;
                JpegHuffmanTable& target = kind == 0 ? dc_[table] : ac_[table];
                if (!target.build(p + 1, p + 17, count))
                    return;
                (kind == 0 ? dcSet_ : acSet_)[table] = true;
                p += 17 + count;
            }
        }
        else if (marker == 0xDD)
        {
            if (length != 4 || readWord(segment) != 0)
                return;
        }
        else if (marker == 0xDA)
        {
            // One scan of every component, in frame order, all coefficients.
            if (!sofSeen || length != 6 + 2 * components_ || segment[0] != components_)
                return;
            for (int c = 0; c < components_; ++c)
            {
                if (segment[1 + 2 * c] != ids[c])
                    return;
                component_[c].dcTable = segment[2 + 2 * c] >> 4;
                component_[c].acTable = segment[2 + 2 * c] & 15;
                if (component_[c].dcTable > 3 || component_[c].acTable > 3 || !dcSet_[component_[c].dcTable] ||
                    !acSet_[component_[c].acTable] || !quantSet_[component_[c].quantTable])
                    return;
            }
            // With one table pair for every component an MCU's start reads
            // as any block's: a guessed decode never tells them apart.
            if (components_ == 3 && component_[0].dcTable == component_[1].dcTable &&
                component_[1].dcTable == component_[2].dcTable && component_[0].acTable == component_[1].acTable &&
                component_[1].acTable == component_[2].acTable)
                return;
            const unsigned char* selection = segment + 1 + 2 * components_;
            if (selection[0] != 0 || selection[1] != 63 || selection[2] != 0)
                return;
            dataAt_ = at + 2 + size_t(length);
            break;
        }
        else if (marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0xD8 || marker == 0x01)
        {
            return;
        }
        at += 2 + size_t(length);
    }
    if (width_ <= 0 || height_ <= 0)
        return;
    const int mcuWidth = 8 * lumaAcross_;
    const int mcuHeight = 8 * lumaDown_;
    mcusPerRow_ = (width_ + mcuWidth - 1) / mcuWidth;
    mcuCount_ = int64_t(mcusPerRow_) * int64_t((height_ + mcuHeight - 1) / mcuHeight);
    blockCount_ = lumaAcross_ * lumaDown_;
    if (components_ == 3)
    {
        blockComponent_[blockCount_++] = 1;
        blockComponent_[blockCount_++] = 2;
    }
    chromaWidth_ = (width_ + lumaAcross_ - 1) / lumaAcross_;
    chromaHeight_ = (height_ + lumaDown_ - 1) / lumaDown_;
    usable_ = true;
}

bool JpegSpeculativeDecoder::unstuff(std::vector<uint8_t>& bits) const
{
    bits.clear();
    bits.reserve(size_ - dataAt_ + kPadding);
    const unsigned char* p = data_ + dataAt_;
    const unsigned char* const end = data_ + size_;
    while (p < end)
    {
        const void* found = std::memchr(p, 0xFF, size_t(end - p));
        const unsigned char* ff = found ? static_cast<const unsigned char*>(found) : end;
        bits.insert(bits.end(), p, ff);
        if (ff + 1 >= end)
            return false;
        if (ff[1] == 0x00)
        {
            bits.push_back(0xFF);
            p = ff + 2;
            continue;
        }
        // The scan ends at the image's end marker, which fill bytes may
        // come before; restart or other markers inside the scan, and fill
        // bytes anywhere else, are left to libjpeg.
        const unsigned char* marker = ff + 1;
        while (marker < end && *marker == 0xFF)
            ++marker;
        if (marker == end || *marker != 0xD9)
            return false;
        bits.resize(bits.size() + kPadding, 0);
        return true;
    }
    return false;
}

void JpegSpeculativeDecoder::follow(const uint8_t* bits, Chunk& chunk, uint64_t limit, std::atomic<int64_t>& starts,
                                    int64_t mostStarts) const
{
    McuStart current;
    current.bit = chunk.begin;
    // A true decode holds no more MCUs than the image; a guessed one that
    // does has lost its way for good. The starts are counted in steps, so
    // that the chunks seldom meet on the count.
    const size_t most = size_t(mcuCount_) + 1;
    while (current.bit < limit)
    {
        if (chunk.trail.size() >= most ||
            (chunk.trail.size() % kStartsPerCount == 0 && starts.fetch_add(kStartsPerCount) >= mostStarts))
        {
            chunk.overflowed = true;
            return;
        }
        chunk.trail.push_back(current);
        skipMcu(bits, current);
    }
    chunk.after = current;
}

void JpegSpeculativeDecoder::skipMcu(const uint8_t* bits, McuStart& current) const
{
    for (int b = 0; b < blockCount_; ++b)
    {
        const Component& component = component_[blockComponent_[b]];
        uint32_t sum = uint32_t(current.dc[blockComponent_[b]]);
        skipBlock(bits, current.bit, dc_[component.dcTable], ac_[component.acTable], sum);
        current.dc[blockComponent_[b]] = int32_t(sum);
    }
}

bool JpegSpeculativeDecoder::meet(const uint8_t* bits, Chunk& chunk, const Chunk& next) const
{
    McuStart current = chunk.after;
    int64_t count = int64_t(chunk.trail.size());
    size_t j = 0;
    while (true)
    {
        while (j < next.trail.size() && next.trail[j].bit < current.bit)
            ++j;
        if (j == next.trail.size())
            return false;
        if (next.trail[j].bit == current.bit)
        {
            chunk.meetIndex = j;
            chunk.meetState = current;
            chunk.meetCount = count;
            return true;
        }
        skipMcu(bits, current);
        ++count;
    }
}

bool JpegSpeculativeDecoder::decodePixels(const uint8_t* bits, uint64_t bitCount, McuStart& state, int64_t firstMcu,
                                          int64_t mcuCount, unsigned char* first, int64_t rowStride,
                                          const Planes& planes) const
{
    uint64_t bit = state.bit;
    int32_t* const predictor = state.dc;
    float coefficients[8][8];
    uint8_t samples[3][64];
    const bool subsampled = blockCount_ > components_;
    for (int64_t m = firstMcu; m < firstMcu + mcuCount; ++m)
    {
        const int64_t across = m % mcusPerRow_;
        const int64_t down = m / mcusPerRow_;
        for (int b = 0; b < blockCount_; ++b)
        {
            const int c = blockComponent_[b];
            const JpegHuffmanTable& dc = dc_[component_[c].dcTable];
            const JpegHuffmanTable& ac = ac_[component_[c].acTable];
            const uint16_t* quant = quant_[component_[c].quantTable];
            std::memset(coefficients, 0, sizeof coefficients);
            int length = 0;
            const int size = dc.decode(peek32(bits, bit) >> 16, length);
            if (length == 0 || size > 15)
                return false;
            bit += uint64_t(length);
            if (size != 0)
            {
                predictor[c] = int32_t(uint32_t(predictor[c]) +
                                       uint32_t(extend(peek32(bits, bit) >> (32 - size), size)));
                bit += uint64_t(size);
            }
            if (!coefficientFits(predictor[c], quant[0]))
                return false;
            coefficients[0][0] = float(predictor[c]) * float(quant[0]);
            bool dcOnly = true;
            for (int k = 1; k < 64;)
            {
                const uint32_t peek = peek32(bits, bit);
                const int32_t coefficient = ac.coefficient(peek >> 16);
                if (coefficient != 0)
                {
                    k += (coefficient >> 8) & 0xFF;
                    if (k > 63)
                        return false;
                    bit += uint64_t(coefficient & 0xFF);
                    if (!coefficientFits(coefficient >> 16, quant[k]))
                        return false;
                    const int at = kNatural[k];
                    coefficients[at & 7][at >> 3] = float(coefficient >> 16) * float(quant[k]);
                    dcOnly = false;
                    ++k;
                    continue;
                }
                const int symbol = ac.decode(peek >> 16, length);
                if (length == 0)
                    return false;
                const int run = symbol >> 4;
                const int valueBits = symbol & 15;
                if (valueBits == 0)
                {
                    bit += uint64_t(length);
                    if (run != 15)
                        break;
                    k += 16;
                    if (k > 64)
                        return false;
                    continue;
                }
                k += run;
                if (k > 63)
                    return false;
                const int32_t value = extend((peek << length) >> (32 - valueBits), valueBits);
                bit += uint64_t(length + valueBits);
                if (!coefficientFits(value, quant[k]))
                    return false;
                const int at = kNatural[k];
                coefficients[at & 7][at >> 3] = float(value) * float(quant[k]);
                dcOnly = false;
                ++k;
            }
            uint8_t* out = samples[c];
            int64_t stride = 8;
            if (subsampled && c == 0)
            {
                stride = planes.lumaStride;
                out = planes.luma + (down * 8 * lumaDown_ + 8 * (b / lumaAcross_)) * stride +
                      (across * lumaAcross_ + b % lumaAcross_) * 8;
            }
            else if (subsampled)
            {
                stride = planes.chromaStride;
                out = (c == 1 ? planes.cb : planes.cr) + down * 8 * stride + across * 8;
            }
            if (!inverseTransform(coefficients, dcOnly, out, stride))
                return false;
        }
        if (bit > bitCount)
            return false;
        if (subsampled)
            continue;

        const int x0 = int(across) * 8;
        const int y0 = int(down) * 8;
        const int columns = std::min(8, width_ - x0);
        const int lines = std::min(8, height_ - y0);
        unsigned char* out = first + int64_t(y0) * rowStride + int64_t(x0) * components_;
        if (components_ == 3)
        {
            convertToRgb(samples[0], samples[1], samples[2], columns, lines, out, rowStride);
            continue;
        }
        for (int y = 0; y < lines; ++y)
            std::memcpy(out + int64_t(y) * rowStride, samples[0] + y * 8, size_t(columns));
    }
    state.bit = bit;
    return true;
}

bool JpegSpeculativeDecoder::decode(unsigned char* first, int64_t rowStride, int threads, Stop stop,
                                    void* stopContext) const
{
    if (!usable_ || !first)
        return false;
    // One chunk is libjpeg's work; the stuffed bytes tell before they are copied.
    const size_t most = size_t(std::max(1, std::min(threads, 64)));
    if (std::min(most, (size_ - dataAt_) / std::max<size_t>(1, minimumChunkBytes_)) < 2)
        return false;
    std::vector<uint8_t> bits;
    if (!unstuff(bits))
        return false;
    const size_t codedBytes = bits.size() - kPadding;
    const uint64_t bitCount = uint64_t(codedBytes) * 8;
    const int chunkCount = int(std::min(most, codedBytes / std::max<size_t>(1, minimumChunkBytes_)));
    if (chunkCount < 2)
        return false;
    const uint8_t* const coded = bits.data();

    std::vector<Chunk> chunks(static_cast<size_t>(chunkCount));
    for (int i = 0; i < chunkCount; ++i)
    {
        chunks[size_t(i)].begin = uint64_t(codedBytes * size_t(i) / size_t(chunkCount)) * 8;
        chunks[size_t(i)].end = uint64_t(codedBytes * size_t(i + 1) / size_t(chunkCount)) * 8;
    }
    std::atomic<bool> failed{false};
    const auto stopped = [&] {
        if (stop && stop(stopContext))
            failed = true;
        return failed.load();
    };

    {
        // Once in step the chunks' starts are the image's MCUs, besides the
        // few guessed before: a stream of MCUs of a few bits each, which
        // every chunk would follow to the image's count of them, is cut off
        // at not much more than a true one holds.
        std::atomic<int64_t> starts{0};
        const int64_t mostStarts = 2 * mcuCount_ + kStartsPerCount * (chunkCount + 1);
        ParallelTasks tasks;
        for (Chunk& chunk : chunks)
            tasks.add([&, c = &chunk] {
                if (stopped())
                    return;
                follow(coded, *c, c->end, starts, mostStarts);
                if (c->overflowed)
                    failed = true;
            });
        tasks.run();
    }
    if (failed)
        return false;
    {
        ParallelTasks tasks;
        for (int i = 0; i + 1 < chunkCount; ++i)
            tasks.add([&, i] {
                if (!stopped() && !meet(coded, chunks[size_t(i)], chunks[size_t(i + 1)]))
                    failed = true;
            });
        tasks.run();
    }
    if (failed)
        return false;

    // Each chunk's true first MCU, from the one before: its index in the
    // chunk's starts, its index in the image and its DC predictors.
    struct Entry
    {
        size_t index = 0;
        int64_t mcu = 0;
        int32_t dc[3] = {};
    };
    std::vector<Entry> entries(static_cast<size_t>(chunkCount));
    for (int i = 0; i + 1 < chunkCount; ++i)
    {
        const Chunk& chunk = chunks[size_t(i)];
        const Entry& entry = entries[size_t(i)];
        Entry& next = entries[size_t(i + 1)];
        next.index = chunk.meetIndex;
        next.mcu = entry.mcu + (chunk.meetCount - int64_t(entry.index));
        if (next.mcu > mcuCount_)
            return false;
        for (int c = 0; c < components_; ++c)
            next.dc[c] = int32_t(uint32_t(entry.dc[c]) + uint32_t(chunk.meetState.dc[c]) -
                                 uint32_t(chunk.trail[entry.index].dc[c]));
    }

    // Whole MCUs' samples, the chroma's at its own size.
    Planes planes;
    std::unique_ptr<uint8_t[]> planeSamples;
    const bool subsampled = blockCount_ > components_;
    if (subsampled)
    {
        const int64_t rows = mcuCount_ / mcusPerRow_;
        planes.chromaStride = int64_t(mcusPerRow_) * 8;
        planes.lumaStride = planes.chromaStride * lumaAcross_;
        const int64_t lumaSize = planes.lumaStride * rows * 8 * lumaDown_;
        const int64_t chromaSize = planes.chromaStride * rows * 8;
        // Short of memory, libjpeg's rows at a time still fit.
        planeSamples.reset(new (std::nothrow) uint8_t[size_t(lumaSize + 2 * chromaSize)]);
        if (!planeSamples)
            return false;
        planes.luma = planeSamples.get();
        planes.cb = planes.luma + lumaSize;
        planes.cr = planes.cb + chromaSize;
    }

    {
        ParallelTasks tasks;
        for (int i = 0; i < chunkCount; ++i)
            tasks.add([&, i] {
                const Entry& entry = entries[size_t(i)];
                McuStart start = chunks[size_t(i)].trail[entry.index];
                std::copy(entry.dc, entry.dc + 3, start.dc);
                const bool last = i + 1 == chunkCount;
                const int64_t end = last ? mcuCount_ : entries[size_t(i + 1)].mcu;
                const uint64_t endBit = last ? 0 : chunks[size_t(i + 1)].trail[entries[size_t(i + 1)].index].bit;
                // A few thousand MCUs at a time, to look at stop() between them.
                for (int64_t from = entry.mcu; from < end; from += kMcusPerCheck)
                {
                    if (stopped())
                        return;
                    if (!decodePixels(coded, bitCount, start, from, std::min(kMcusPerCheck, end - from), first,
                                      rowStride, planes))
                    {
                        failed = true;
                        return;
                    }
                }
                // The true decode must end where the next chunk's begins.
                if (!last && start.bit != endBit)
                    failed = true;
            });
        tasks.run();
    }
    if (failed || !subsampled)
        return !failed;

    {
        // No more workers than threads asked for, each taking the next band left.
        const int bandCount = (height_ + kRowsPerBand - 1) / kRowsPerBand;
        std::atomic<int> nextBand{0};
        ParallelTasks tasks;
        for (int i = 0; i < std::min(int(most), bandCount); ++i)
            tasks.add([&] {
                for (int band = nextBand++; band < bandCount && !stopped(); band = nextBand++)
                {
                    const int row = band * kRowsPerBand;
                    convertRows(planes, row, std::min(height_, row + kRowsPerBand), first, rowStride);
                }
            });
        tasks.run();
    }
    return !failed;
}

void JpegSpeculativeDecoder::convertRows(const Planes& planes, int firstRow, int endRow, unsigned char* first,
                                         int64_t rowStride) const
{
    // Two more samples than an upsampled row needs, for the rounding up to
    // pairs and the edges.
    std::vector<uint8_t> cb(size_t(width_) + 2);
    std::vector<uint8_t> cr(size_t(width_) + 2);
    std::vector<uint8_t> padded(size_t(chromaWidth_) + 2);
    std::vector<int16_t> sums(size_t(chromaWidth_) + 2);
    for (int y = firstRow; y < endRow; ++y)
    {
        const uint8_t* luma = planes.luma + int64_t(y) * planes.lumaStride;
        if (lumaDown_ == 1)
        {
            const int64_t at = int64_t(y) * planes.chromaStride;
            upsampleAcross(planes.cb + at, chromaWidth_, width_, padded.data(), cb.data());
            upsampleAcross(planes.cr + at, chromaWidth_, width_, padded.data(), cr.data());
        }
        else
        {
            // Even rows lean on the chroma row above, odd ones on the one
            // below; the first and last rows stand in for those past the edges.
            const int nearRow = y >> 1;
            const int farRow = (y & 1) != 0 ? std::min(nearRow + 1, chromaHeight_ - 1) : std::max(nearRow - 1, 0);
            const int64_t nearAt = int64_t(nearRow) * planes.chromaStride;
            const int64_t farAt = int64_t(farRow) * planes.chromaStride;
            upsampleAcrossAndDown(planes.cb + nearAt, planes.cb + farAt, chromaWidth_, width_, sums.data(),
                                  cb.data());
            upsampleAcrossAndDown(planes.cr + nearAt, planes.cr + farAt, chromaWidth_, width_, sums.data(),
                                  cr.data());
        }
        convertRow(luma, cb.data(), cr.data(), width_, first + int64_t(y) * rowStride);
    }
}
