#pragma once

#include "BokehConvolution.h"

class AbortTester;
class ProgressUpdateSink;

// The grain laid over the blurred parts of a blur tile, so that they match
// the grain of the sharp parts: an octave noise field of the given seed at
// the pixels' absolute positions, weighted by how far each pixel's blur
// exceeds half a grain cell, added to the colour planes in gamma-encoded
// values. strength and size are 0..1; radius is the blur radius at focus 0
// and diagonal the whole image's diagonal, in pixels.
void addBlurGrain(BlurPlaneList const& planes, int colourPlanes, BlurPlane const& depth, float radius,
                  float diagonal, float strength, float size, int seed, float gamma, AbortTester* abort,
                  ProgressUpdateSink* progress);
