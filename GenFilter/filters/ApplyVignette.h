#pragma once

#include "FilmSimulatorVignette.h"
#include "IntRect.h"

class AbortTester;
class BFImageBuffer;
class ProgressUpdateSink;
template <typename T>
class NoiseField;

// The record the vignette operator draws with: centre, per-axis scale into
// vignette units (the edge at distance 1), softness, amount and roundness.
using VignetteParameters = FilmSimulatorUtils::VignetteSettings;

struct VignetteChannelInfo
{
    int colourChannels = 3;
    // Z of the darkening: 1 a plain multiply, 0 the strongest burn.
    float burnFactor = 1.0f;
};

// Darkens (amount 0 or more) or lightens (below 0) the image towards the
// edges of frame, the whole image at render scale, whose sides shape the
// roundness. With distort set, the two fields displace each pixel's
// position in x and y before its distance is taken. Writes the output over
// the intersection of both areas, each image addressed with its own
// strides; the variant says whether alpha is copied across. The colour
// channel count is held to what both images have.
void ApplyVignette(FilmSimulatorUtils::VignetteKernel variant, BFImageBuffer const& input, BFImageBuffer& output,
                   IntRect const& frame, NoiseField<float> const& fieldX, NoiseField<float> const& fieldY,
                   VignetteParameters const& parameters, bool distort, VignetteChannelInfo const& channels,
                   ProgressUpdateSink* progress, AbortTester& abortTester);
