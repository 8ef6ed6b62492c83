#pragma once

// The table reads of the lens correction's rows: each pixel's table step,
// the source positions from the radial scale tables and the inverse
// vignetting gains. Each entry blends table[steps[i]] and the next one by
// fractions[i]; the table holds entries values. The wide form (AVX2, chosen
// at run time) gives the same floats as the plain one and reads nothing
// beyond the table.
class LensTableRows
{
public:
    struct Row {
        int x0 = 0;        // the row's first pixel
        float units = 0;   // lens units per pixel
        float cx = 0;      // the centre, in lens units
        float cy = 0;
        float v = 0;       // the row's height above the centre, in lens units
        float pixels = 0;  // pixels per lens unit
    };

    // steps[i] and fractions[i]: where the radius of pixel x0 + i (its
    // distance from the centre in lens units) falls in a table of entries
    // values from radius r0 on, toIndex steps a unit.
    static void tableSteps(const Row& row, float r0, float toIndex, int entries, int count, int* steps,
                           float* fractions);
    // xs[i], ys[i]: where pixel x0 + i reads, in source pixels.
    static void positions(const Row& row, const float* table, int entries, const int* steps,
                          const float* fractions, int count, float* xs, float* ys);
    // The same for three tables of one length at once, table t's positions
    // to xs[t] and ys[t].
    static void positionsThree(const Row& row, const float* const tables[3], int entries, const int* steps,
                               const float* fractions, int count, float* const xs[3], float* const ys[3]);
    // inverse[i] read from a table over the squared radius: entry n holds
    // the inverse gain at n / toIndex lens units squared. No root: the gain
    // is as smooth in the square as in the radius.
    static void inverseGainsSquared(const Row& row, const float* table, int entries, float toIndex, int count,
                                    float* inverse);

    // out[i]: the value at pixel offset + i blended linearly between knots
    // step pixels apart (knot q at pixel q * step), which hold values up to
    // the knot after the last pixel. The wide form takes steps of 2, 4, 8
    // and 16.
    static void blendKnots(const float* knots, int step, int offset, int count, float* out);

    static void tableStepsPlain(const Row& row, float r0, float toIndex, int entries, int begin, int count,
                                int* steps, float* fractions);
    static void tableStepsWide(const Row& row, float r0, float toIndex, int entries, int count, int* steps,
                               float* fractions);
    static void positionsPlain(const Row& row, const float* table, const int* steps, const float* fractions,
                               int begin, int count, float* xs, float* ys);
    static void positionsWide(const Row& row, const float* table, int entries, const int* steps,
                              const float* fractions, int count, float* xs, float* ys);
    static void positionsThreeWide(const Row& row, const float* const tables[3], int entries, const int* steps,
                                   const float* fractions, int count, float* const xs[3], float* const ys[3]);
    static void inverseGainsSquaredPlain(const Row& row, const float* table, int entries, float toIndex,
                                         int begin, int count, float* inverse);
    static void inverseGainsSquaredWide(const Row& row, const float* table, int entries, float toIndex,
                                        int count, float* inverse);
    static void blendKnotsPlain(const float* knots, int step, int offset, int begin, int count, float* out);
    static void blendKnotsWide(const float* knots, int step, int offset, int count, float* out);
};
