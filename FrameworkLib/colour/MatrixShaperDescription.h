#pragma once

#include "PixelOrganization.h"

#include <cstdint>

// A colour transform written out as three input curves, a 3x3 matrix with an
// optional offset, and three output curves, so that the conversion engine can
// run it without Little CMS. Curves are 16-bit tables over 0..65535 whose
// last index is the domain; the matrix is row by row. The tables, matrix and
// offset belong to whoever made the description.
struct MatrixShaperDescription
{
    // One side's three curves as writable fields (used flag, table, domain,
    // entry count, ten parameters per channel).
    struct CurveSide
    {
        int* used;
        const uint16_t** table;
        int* domain;
        int* entries;
        double (*parameters)[10];
    };
    CurveSide inputSide() { return {inputCurveUsed, inputCurveTable, inputCurveDomain, inputCurveEntries, inputCurveParameters}; }
    CurveSide outputSide() { return {outputCurveUsed, outputCurveTable, outputCurveDomain, outputCurveEntries, outputCurveParameters}; }

    int sourceColorSpace = PixelOrganization::kColorSpaceUnassigned;
    int destinationColorSpace = PixelOrganization::kColorSpaceUnassigned;

    int inputCurveUsed[3] = {0, 0, 0};
    const uint16_t* inputCurveTable[3] = {nullptr, nullptr, nullptr};
    int inputCurveDomain[3] = {0, 0, 0};
    int inputCurveEntries[3] = {0, 0, 0};
    double inputCurveParameters[3][10] = {};

    const double* matrix = nullptr; // nine doubles
    const double* offset = nullptr; // three doubles, may be null

    // The same curves as float tables over 0..1 (entries evenly spaced),
    // when the maker has them; used instead of the 16-bit tables.
    const float* inputCurveFloat[3] = {nullptr, nullptr, nullptr};
    int inputCurveFloatEntries = 0;

    int outputCurveUsed[3] = {0, 0, 0};
    const uint16_t* outputCurveTable[3] = {nullptr, nullptr, nullptr};
    int outputCurveDomain[3] = {0, 0, 0};
    int outputCurveEntries[3] = {0, 0, 0};
    double outputCurveParameters[3][10] = {};
    const float* outputCurveFloat[3] = {nullptr, nullptr, nullptr};
    int outputCurveFloatEntries = 0;
};
