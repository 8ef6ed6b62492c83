#pragma once

#include "DenoiseYuvSettings.h"

#include <vector>

class AbortTester;
class BFImageBuffer;
class ProgressUpdateSink;

// Noise reduction of a three-channel float image holding Y, U, V per pixel,
// in place. Luminance: an edge-preserving (bilateral) smoothing whose range
// tolerance grows with the strength, with `detail` of the removed texture
// put back. Chroma: a Gaussian smoothing of U and V mixed in by the chroma
// strength. Every output pixel depends on input pixels at most 12 pixels
// away, so tiles with a 20-pixel margin give the same result as one run over
// the whole image. `levels` (7 per channel) are the image's histogram levels;
// the run does not need them yet. Reports 0..1 to progress; an abort raises
// RenderAbortException, running out of memory std::bad_alloc (the image may
// then be partly smoothed).
void DenoiseYuvImage(BFImageBuffer& image, DenoiseYuvSettings const& settings, std::vector<float> const* levels,
                     ProgressUpdateSink& progress, AbortTester& abort);
