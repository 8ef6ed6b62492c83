#pragma once

#include "LensProfileModel.h"

// The scale that keeps a corrected image's border inside its source: for
// each border pixel the ratio of its radius to the radius of the farthest
// corner of the source cell its three channels land in, the least of them
// over the border. Every set-up runs it for every border pixel before any
// tile starts, so the wide form (AVX2, chosen at run time) takes eight
// pixels at once; it gives the plain form's floats, operation for operation.
class LensBorderScale
{
public:
    // The corrector's models and geometry, in lens units.
    struct Geometry {
        const ModelParameters* distortion = nullptr;
        const ModelParameters* tca = nullptr;
        float centerX = 0, centerY = 0;
        float unitsPerPixel = 1, pixelsPerUnit = 1;
        float cornerRadius = 1;
    };

    // The least ratio over the pixels at (xs[i], ys[i]), and best when none
    // is less.
    static float leastRatio(const Geometry& geometry, const float* xs, const float* ys, int count, float best);

    static float leastRatioPlain(const Geometry& geometry, const float* xs, const float* ys, int begin, int count,
                                 float best);
    static float leastRatioWide(const Geometry& geometry, const float* xs, const float* ys, int count, float best);
};
