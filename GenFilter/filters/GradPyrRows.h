#pragma once

#include "EdgeStrengthFields.h"

#include <cstddef>

// The row work of the edge-aware recursive smoothing. The wide forms (AVX2,
// with fused multiply-add for the exponential and power; chosen at run time)
// take the vector path for whole groups of eight and the plain one for the
// rest; the link coefficients take groups of sixteen first where AVX-512 is
// there, with the same floats.
class GradPyrRows
{
public:
    // out[i] = exp(-coefficient g), g the x (or, with useY, the y) strength of
    // field[i]. The wide form's exponential is within 2e-7 of std::exp
    // relatively where that is a normal float, 0 below (x < -87.3) and
    // exp(88) above 88; NaN stays NaN.
    // Whether the wide exponential and power (AVX2 with fused multiply-add)
    // run here.
    static bool supportsWideExponential();
    static void linkCoefficients(float* out, EdgePair const* field, bool useY, size_t count, float coefficient);
    static void linkCoefficientsPlain(float* out, EdgePair const* field, bool useY, size_t begin, size_t count,
                                      float coefficient);
    static void linkCoefficientsWide(float* out, EdgePair const* field, bool useY, size_t count,
                                     float coefficient);
    // The wide form's floats sixteen at a time (AVX-512, supportsSixteenWide)
    // for the whole groups of sixteen; returns how many it wrote.
    static bool supportsSixteenWide();
    static size_t linkCoefficientsSixteen(float* out, EdgePair const* field, bool useY, size_t count,
                                          float coefficient);

    // out[i] = ((x^2 + y^2) / 2)^power of field[i], power > 0. The wide
    // form takes exp(power log base): relatively within 1e-6 (1 + |power log
    // base|) of the power where the base is a finite normal float, and 0
    // where the base is below (0 included) or not a number.
    static void edgePowers(float* out, EdgePair const* field, size_t count, float power);
    static void edgePowersPlain(float* out, EdgePair const* field, size_t begin, size_t count, float power);
    static void edgePowersWide(float* out, EdgePair const* field, size_t count, float power);

    // One step of a pass whose neighbours lie on another row:
    // target[i] = (neighbour[i] a[i] + target[i]) / (a[i] + 1), the same
    // floats in both forms. The three arrays must not overlap.
    static void blend(float* target, float const* neighbour, float const* a, int count);
    static void blendPlain(float* target, float const* neighbour, float const* a, int begin, int count);
    static void blendWide(float* target, float const* neighbour, float const* a, int count);
    // The same over count pixels of three channels, all three with the one
    // link of their pixel: target[3i + k] = (neighbour[3i + k] a[i] +
    // target[3i + k]) / (a[i] + 1), the same floats in both forms.
    static void blendThree(float* target, float const* neighbour, float const* a, int count);
    static void blendThreePlain(float* target, float const* neighbour, float const* a, int begin, int count);
    static void blendThreeWide(float* target, float const* neighbour, float const* a, int count);

    // One step after another along eight rows (stride floats apart) at
    // once, columns firstColumn .. lastColumn in that order:
    // row[c] = (row[c + dc] a + row[c]) / (a + 1) with a = links[c + ac] of
    // the same row, row[c + dc] the value just written. The same floats as
    // the steps one by one; AVX2 only (supportsEightRows), in blocks of
    // eight columns turned into eight vectors of one column each.
    static bool supportsEightRows();
    static void alongEightRowsWide(float* rows, float const* links, size_t stride, int firstColumn, int lastColumn,
                                   int dc, int ac);
    // The same for sixteen rows, two blocks of eight side by side.
    static void alongSixteenRowsWide(float* rows, float const* links, size_t stride, int firstColumn,
                                     int lastColumn, int dc, int ac);

    // The same step along eight rows of three-channel pixels (stride pixels
    // apart, as are the rows of links), all three samples of a pixel with
    // its one link: the same floats as the steps one by one; AVX2 only
    // (supportsEightRows), two rows' pixels to a vector.
    static void alongEightRowsThreeWide(float* rows, float const* links, size_t stride, int firstColumn,
                                        int lastColumn, int dc, int ac);
};
