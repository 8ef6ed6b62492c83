#pragma once

#include <vector>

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
