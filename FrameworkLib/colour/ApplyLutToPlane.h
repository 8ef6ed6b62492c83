#pragma once

#include <cstdint>

class BFImageBuffer;
struct IntRect;

// destination[(y - area.top) * area width + (x - area.left)] =
// table[sample (x, y)] for every pixel of area, the 32 bits of the entry copied
// as they are. Does nothing unless source has one sample per pixel, the table
// has 256 entries for 1-byte or 65536 for 2-byte samples, and area is a
// non-empty part of source's area.
void applyLutToPlane(const BFImageBuffer& source,
                     const IntRect& area,
                     float* destination,
                     const float* table,
                     int tableSize);
void applyLutToPlane(const BFImageBuffer& source,
                     const IntRect& area,
                     int32_t* destination,
                     const int32_t* table,
                     int tableSize);
