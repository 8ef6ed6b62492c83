/*
 * Converts an image area to floats through a table, after checks that keep both the table index
 * and the pixel addresses in range.
 */
#include "LookupAreaToFloat.h"

#include "BFImageBuffer.h"

#include <cstdint>

namespace
{

template <typename T>
void lookup(BFImageBuffer const& image, IntRect const& area, float* destination, float const* table)
{
    int const w = area.Width();
    for (int y = area.top; y < area.bottom; ++y)
    {
        // Plain indexing by x works because the caller has insisted on a pixelStep of 1.
        T const* row = TypedSample<T>(image, area.left, y, 0);
        float* out = destination + int64_t(y - area.top) * w;
        for (int x = 0; x < w; ++x)
            out[x] = table[row[x]];
    }
}

}  // namespace

bool lookupAreaToFloat(BFImageBuffer const& image, IntRect const& area, float* destination,
                       std::vector<float> const& table, int tableSize)
{
    // Pairing sample size with table size means that even the largest sample, 255 or 65535, has an
    // entry.
    bool const bytes = image.bytesPerSample == 1 && tableSize == 256;
    bool const shorts = image.bytesPerSample == 2 && tableSize == 65536;
    if (!destination || image.pixelStep != 1 || (!bytes && !shorts) || table.size() < size_t(tableSize) ||
        !area.EnclosedBy(image.area))
        return false;
    if (area.IsEmpty())
        return true;
    if (bytes)
        lookup<uint8_t>(image, area, destination, table.data());
    else
        lookup<uint16_t>(image, area, destination, table.data());
    return true;
}
