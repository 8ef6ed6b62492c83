#pragma once

#include "EdgeStrengthFields.h"

#include <vector>

// The planes of one tile's noise reduction. A worker keeps one set from
// tile to tile: planes made afresh for every tile are mapped, faulted in and
// given back each time, which costs about as much as some of the passes.
// Each user sizes a plane itself; what a plane held before is not read.
// The chroma step works in them too, before the luma step begins: its fields
// in edges and diagonals (then its entry chroma in edges), its toned copy in
// smooth and its coefficients in links.
struct DenoisePlanes
{
    std::vector<float> luma;       // the entry luma, lifted, then the first iteration's result
    std::vector<float> entry;      // the entry luma as it came
    std::vector<float> smooth;     // the smoothing's result
    std::vector<float> halfway;    // the smoothing half-way through
    std::vector<float> links;      // one pass pair's link coefficients
    std::vector<EdgePair> edges;   // along the rows and columns
    std::vector<EdgePair> diagonals;
};
