#include "DngPlainMosaic.h"

#include "DngMosaicStorage.h"
#include "DngTiffDirectory.h"
#include "RawLinearizePlane.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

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
    if (!wholeNumbers(directory, DngMosaicStorage::StripOffsets, offsets)
        || !wholeNumbers(directory, DngMosaicStorage::StripByteCounts, counts)
        || offsets.size() != counts.size())
        return false;
    // RowsPerStrip may exceed the image ("one strip" as 2^32 - 1).
    const double rows = directory.number(DngMosaicStorage::RowsPerStrip, double(height));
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
    if (linearizer && !linearizer->coversWholeMosaic(width, height))
        throw std::invalid_argument("DngPlainMosaic: the linearisation is not one of the whole mosaic");
    if (!DngMosaicStorage::describesMosaic(directory, width, height, 1))
        return nullptr;
    std::vector<double> bits;
    if (!directory.numbers(DngMosaicStorage::BitsPerSample, bits) || bits.empty()
        || std::any_of(bits.begin(), bits.end(), [](double b) { return b != 16; }))
        return nullptr;
    std::vector<Strip> strips;
    if (directory.mentions(DngMosaicStorage::TileOffsets) || !stripsOf(directory, width, height, strips))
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
    DngMosaicStorage::readPieces(tasks.size(), threadCount, [&](size_t t) {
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
    });
    return buffer;
}
