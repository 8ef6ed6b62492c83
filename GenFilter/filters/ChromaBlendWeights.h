#pragma once

#include <cstdint>
#include <vector>

class AbortTester;

// The weight E of the horizontal estimate C2h of the second chroma signal
// against the vertical one C2v (1 - E), per pixel of a w x h block of the
// mosaic M, for the luma-chroma demosaic. Two cues decide: how much the
// one-sided estimates of the mosaic disagree along each axis, and how much
// each chroma estimate varies along its own axis; each mixes its two sides
// in proportion to the local gradients. When both lean the same way the more
// decisive wins, otherwise the disagreement cue decides. Pixels within 3 of
// the block's edge get 0.5.
//
// E must already hold w x h entries. False, E untouched, when the work planes
// (six of w x h floats) cannot be had or a plane holds fewer than w x h.
bool ComputeChromaBlendWeights(std::vector<float> const& M, std::vector<float> const& C2h,
                               std::vector<float> const& C2v, int w, int h, std::vector<float>& E);

// The same on arrays of w x h floats, for the whole-area demosaic: the abort
// tester is asked after the work planes are made, after the gradients, after
// the squares and after the discrepancies (RenderAbortException; E may then
// be partly written). False, E untouched, when the work planes cannot be had.
bool ComputeChromaBlendWeights(float const* M, float const* C2h, float const* C2v, int w, int h, float* E,
                               AbortTester& abort);

// The integer twin on the raw 16-bit scale: weights in units of 1/10000
// (5000 is one half), every quotient truncated toward zero, products exact
// in 64 bits for 16-bit data; 1 stands in for the float form's 0.001 guards.
// False, E untouched, when the work planes cannot be had.
bool ComputeChromaBlendWeightsFixed(int32_t const* M, int32_t const* C2h, int32_t const* C2v, int w, int h,
                                    int32_t* E);
