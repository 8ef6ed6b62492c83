#pragma once

#include "ShadowHighlightImage.h"

// Plain scalar evaluation of the whole shadow and highlight filter, in the
// operation order the pipeline defines (libm exp/log/pow stand in for
// the pipeline's own, with its special values, so results agree to float
// rounding, not bit for bit).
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

    // Second chain, with L = max(p1, 2) tone planes. The level-0 tone plane
    // value G0 of plane k at an intensity.
    static float tonePlane(float intensity, int k, const ShadowHighlightArguments &args);
    // The coarsest level: planes (L values) blended at the intensity's tone position.
    static float coarsestToneBlend(float intensity, const float *planes, int p1);
    // One rebuilt level above 0 from its intensity, its planes, the upsampled
    // coarser planes and the upsampled coarser rebuilt level.
    static float toneLevel(float intensity, const float *planes, const float *upCoarse, float upUpper, int p1);
    // The rebuilt level 0 from the intensity, the upsampled level-1 planes
    // and the upsampled level-1 rebuilt level.
    static float toneLevelZero(float intensity, const float *upLevel1, float upUpper,
                               const ShadowHighlightArguments &args);
    // The shadow colour of one channel.
    static float shadowColor(float sample, float level0, float mask, float intensity);
};
