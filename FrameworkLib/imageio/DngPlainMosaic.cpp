#include "DngPlainMosaic.h"

#include "DngTiffDirectory.h"
#include "RawLinearizePlane.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

enum Tag : uint16_t {
    ImageWidth = 256,
    ImageLength = 257,
    BitsPerSample = 258,
    Compression = 259,
    PhotometricInterpretation = 262,
    StripOffsets = 273,
    SamplesPerPixel = 277,
    RowsPerStrip = 278,
    StripByteCounts = 279,
    PlanarConfiguration = 284,
    SampleFormat = 339,
    TileOffsets = 324,
    LinearizationTable = 50712
};

constexpr int kPhotometricCfa = 32803;
// Rows copied by one task: small enough to share the work, large enough
// that a task is more than its bookkeeping.
constexpr int kRowsPerTask = 64;

// One strip: where it starts in the data and the rows it covers.
struct Strip
{
    const uint8_t* bytes = nullptr;
    int top = 0;
    int height = 0;
};

bool wholeNumbers(const DngTiffDirectory& directory, uint16_t tag, std::vector<uint64_t>& out)
{
    std::vector<double> values;
    if (!directory.numbers(tag, values))
        return false;
    out.clear();
    for (double v : values) {
        if (!(v >= 0 && v <= 9.0e15) || v != double(uint64_t(v)))
            return false;
        out.push_back(uint64_t(v));
    }
    return true;
}

// The strips of the image, each checked to lie whole within the data and
// its byte count; false for any other layout.
bool stripsOf(const DngTiffDirectory& directory, int width, int height, std::vector<Strip>& strips)
{
    std::vector<uint64_t> offsets, counts;
    if (!wholeNumbers(directory, StripOffsets, offsets) || !wholeNumbers(directory, StripByteCounts, counts)
        || offsets.size() != counts.size())
        return false;
    // RowsPerStrip may exceed the image ("one strip" as 2^32 - 1).
    const double rows = directory.number(RowsPerStrip, double(height));
    const int stripHeight = rows >= 1 ? int(std::min(rows, double(height))) : 0;
    if (stripHeight <= 0 || offsets.size() != uint64_t((height + stripHeight - 1) / stripHeight))
        return false;
    const uint64_t size = directory.dataSize();
    strips.clear();
    for (size_t i = 0; i < offsets.size(); ++i) {
        Strip strip;
        strip.top = int(i) * stripHeight;
        strip.height = std::min(stripHeight, height - strip.top);
        const uint64_t needed = uint64_t(strip.height) * uint64_t(width) * 2;
        if (counts[i] < needed || offsets[i] > size || size - offsets[i] < needed)
            return false;
        strip.bytes = directory.data() + offsets[i];
        strips.push_back(strip);
    }
    return true;
}

void copyRow(const uint8_t* in, uint16_t* out, int samples, bool bigEndian)
{
    if (!bigEndian) {
        std::memcpy(out, in, size_t(samples) * 2);
        return;
    }
    for (int x = 0; x < samples; ++x)
        out[x] = uint16_t(uint16_t(in[2 * x]) << 8 | in[2 * x + 1]);
}

} // namespace

BFImageBufferPtr DngPlainMosaic::read(const DngTiffDirectory& directory, int width, int height, int threadCount,
                                      const RawLinearizePlane* linearizer)
{
    if (linearizer) {
        const DngRect& active = linearizer->activeArea();
        if (!linearizer->initialized() || linearizer->sourcePixelType() != RawLinearizePlane::kShort
            || linearizer->destinationPixelType() != RawLinearizePlane::kShort || active.l != 0 || active.t != 0
            || active.W() != uint32_t(std::max(width, 0)) || active.H() != uint32_t(std::max(height, 0)))
            throw std::invalid_argument("DngPlainMosaic: the linearisation is not one of the whole mosaic");
    }
    if (!directory.data() || width <= 0 || height <= 0
        || directory.wholeNumber(ImageWidth, 1, 1 << 30, 0) != width
        || directory.wholeNumber(ImageLength, 1, 1 << 30, 0) != height
        || directory.wholeNumber(Compression, 0, 65535, 1) != 1
        || directory.wholeNumber(PhotometricInterpretation, 0, 65535, 0) != kPhotometricCfa
        || directory.wholeNumber(SamplesPerPixel, 0, 65535, 1) != 1
        || directory.wholeNumber(PlanarConfiguration, 0, 65535, 1) != 1
        || directory.wholeNumber(SampleFormat, 0, 65535, 1) != 1 || directory.mentions(LinearizationTable))
        return nullptr;
    std::vector<double> bits;
    if (!directory.numbers(BitsPerSample, bits) || bits.empty()
        || std::any_of(bits.begin(), bits.end(), [](double b) { return b != 16; }))
        return nullptr;
    std::vector<Strip> strips;
    if (directory.mentions(TileOffsets) || !stripsOf(directory, width, height, strips))
        return nullptr;

    PixelOrganization organization(ColorModelSingleChannel, 1, false);
    auto buffer = std::make_shared<BFImageBuffer>(organization, IntRect(0, 0, width, height), 2);
    // Tasks of up to kRowsPerTask rows of one strip, taken in turn.
    struct Task
    {
        const Strip* strip;
        int firstRow;
        int rows;
    };
    std::vector<Task> tasks;
    for (const Strip& strip : strips)
        for (int row = 0; row < strip.height; row += kRowsPerTask)
            tasks.push_back({&strip, row, std::min(kRowsPerTask, strip.height - row)});
    const bool bigEndian = directory.bigEndian();
    auto* base = static_cast<uint8_t*>(buffer->data);
    const int64_t stride = buffer->rowStride;
    std::atomic<size_t> next{0};
    const auto copyTasks = [&] {
        for (size_t t = next++; t < tasks.size(); t = next++) {
            const Strip& strip = *tasks[t].strip;
            for (int r = tasks[t].firstRow; r < tasks[t].firstRow + tasks[t].rows; ++r)
                copyRow(strip.bytes + uint64_t(r) * uint64_t(width) * 2,
                        reinterpret_cast<uint16_t*>(base + (strip.top + r) * stride), width, bigEndian);
            if (linearizer) {
                // Each sample is read before it is written, at the same place.
                const int top = strip.top + tasks[t].firstRow;
                BFImageBuffer rows(*buffer, IntRect(0, top, width, top + tasks[t].rows));
                linearizer->Process(rows, rows);
            }
        }
    };
    const int helpers = int(std::min<size_t>(size_t(std::max(1, threadCount)), tasks.size())) - 1;
    std::vector<std::thread> threads;
    for (int i = 0; i < helpers; ++i)
        threads.emplace_back(copyTasks);
    copyTasks();
    for (std::thread& thread : threads)
        thread.join();
    return buffer;
}
