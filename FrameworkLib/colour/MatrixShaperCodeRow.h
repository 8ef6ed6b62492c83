#pragma once

#include <algorithm>

// The middle of one row of the matrix-shaper converter for integer samples
// whose source curves were looked up once per code and whose output curves
// are float tables: per pixel the three codes' linear values, the matrix and
// offset, the output curves at the results, scaled to the destination's
// maximum. Works in place on a row of three floats a pixel that holds the
// codes. The wide form gives the plain form's floats exactly.
struct MatrixShaperCodeRow
{
    const float* decoded = nullptr; // codeCount values per channel, channel after channel
    int codeCount = 0;
    const float* matrix = nullptr;  // nine floats, row by row
    const float* offset = nullptr;  // three floats
    const float* output[3] = {nullptr, nullptr, nullptr};
    int outputEntries = 0;          // at least 2
    float scale = 1.0f;

    // A float table of `entries` values over 0..1 at x (held to 0..1, NaN at 0).
    static float curveAt(const float* table, int entries, float x)
    {
        if (!(x > 0.0f))
            return table[0];
        if (x >= 1.0f)
            return table[entries - 1];
        const float p = x * float(entries - 1);
        const int i = std::min(int(p), entries - 2);
        const float t = p - float(i);
        return table[i] + (table[i + 1] - table[i]) * t;
    }

    // The wide form where the processor has AVX2, the plain one for the rest.
    void run(float* row, int width) const;
    void runPlain(float* row, int width) const;
    // The leading pixels in whole groups of eight; how many it did.
    int runWide(float* row, int width) const;
};
