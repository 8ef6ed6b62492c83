/*
 * Turns a rectangle of one-sample pixels into a tightly packed block of 32-bit table entries. Both
 * overloads pass through the untyped ApplyLut(), which leaves destination untouched for unsuitable
 * input and picks the sample type, so that MapArea() can index without checks of its own.
 */
#include "ApplyLutToPlane.h"

#include <cstring>

#include "BFImageBuffer.h"

namespace {

template <typename Sample>
void MapArea(const BFImageBuffer& source, const IntRect& area, void* destination, const void* table)
{
    // Working on bytes serves float and int32_t entries alike and keeps their bit patterns.
    auto* out = static_cast<unsigned char*>(destination);
    auto const* entries = static_cast<const unsigned char*>(table);
    int64_t const width = area.Width();
    for (int y = area.top; y < area.bottom; ++y)
    {
        Sample const* in = TypedSample<Sample>(source, area.left, y, 0);
        // Rows follow each other without padding: with a width of 10, row area.top + 2 starts at
        // byte 80.
        unsigned char* row = out + (int64_t(y) - area.top) * width * 4;
        for (int64_t i = 0; i < width; ++i)
            std::memcpy(row + i * 4, entries + size_t(in[i * source.pixelStep]) * 4, 4);
    }
}

void ApplyLut(const BFImageBuffer& source, const IntRect& area, void* destination, const void* table, int tableSize)
{
    if (!destination || !table || area.IsEmpty() || !area.EnclosedBy(source.area) || !source.data)
        return;
    if (source.organization.totalChannels != 1)
        return;
    // The table size must match the sample range, so that the highest sample, 255 or 65535, still
    // hits an entry.
    if (source.bytesPerSample == 1 && tableSize == 256)
        MapArea<uint8_t>(source, area, destination, table);
    else if (source.bytesPerSample == 2 && tableSize == 65536)
        MapArea<uint16_t>(source, area, destination, table);
}

}  // namespace

void applyLutToPlane(const BFImageBuffer& source,
                     const IntRect& area,
                     float* destination,
                     const float* table,
                     int tableSize)
{
    ApplyLut(source, area, destination, table, tableSize);
}

void applyLutToPlane(const BFImageBuffer& source,
                     const IntRect& area,
                     int32_t* destination,
                     const int32_t* table,
                     int tableSize)
{
    ApplyLut(source, area, destination, table, tableSize);
}
