#pragma once

#include <cstdint>
#include <utility>

// Where the pixels of one row read under a radial ratio table: each pixel's
// distance from the centre picks a ratio (blended between the two nearest
// entries; none inside the centre or a zero ratio means 1, beyond the table
// its last entry) that scales its offset from the centre, and a scale of the
// whole picture after it. The wide form
// (AVX2, chosen at run time) gives the plain form's positions.
class LensRatioRow
{
public:
    struct Table {
        const float* ratios = nullptr;
        int size = 0;
        float centerX = 0, centerY = 0;
        float radiusX = 1;    // the radius that normalises distances
        float maxRadius = 1;  // the normalised distance of the last entry
        float scale = 1;      // then every offset from the centre is scaled by this
    };

    // out[i]: the source position of pixel (x0 + i, y).
    static void map(const Table& table, int y, int x0, int count, std::pair<float, float>* out);

    static void mapPlain(const Table& table, int y, int x0, int begin, int count, std::pair<float, float>* out);
    static void mapWide(const Table& table, int y, int x0, int count, std::pair<float, float>* out);
    // The ratio at normalised table position t, as both forms read it.
    static float ratioAt(const Table& table, float t);
};
