#pragma once

#include "ShadowHighlightImage.h"

// Plain scalar evaluation of the whole shadow and highlight filter, in the
// operation order the pipeline defines (libm exp/log/pow stand in for
// the pipeline's own, so results agree to float rounding, not bit for bit).
class ShadowHighlightReference {
public:
    // Computes every pixel of output's region; the input must cover it.
    static void run(const ShadowHighlightImage &input, const ShadowHighlightArguments &args,
                    ShadowHighlightImage &output);

    // Pieces with published example values.
    static float logLuma(float r, float g, float b);
    static float plainLuma(float r, float g, float b);
    static float shadowMask(float v, float lo, float hi, float w);
    static float shadowMask1(float intensity, float p6, float p7, float p8);
    static float remap(int x, float p2);
    // One output-pyramid level of the first chain from its inputs (equal planes
    // not assumed): guide G, planes P and up(Pc) at li and li + 1, up(U).
    static float firstChainLevel(float guide, const float planes[3], const float upCoarse[3], float upUpper,
                                 float p9);
};
