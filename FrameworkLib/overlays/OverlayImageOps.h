#pragma once

#include "BFImageBuffer.h"
#include "IntRect.h"

class AbortTester;
class ProgressUpdateSink;

// Blurs every channel of a 16-bit buffer in turn over rect with a Gaussian of
// the two sigmas (nothing below 0.01 in both), reporting over [from, to].
void blurImage16(BFImageBuffer& buffer, IntRect const& rect, int channelCount, AbortTester& abort,
                 ProgressUpdateSink& progress, float sigmaX, float sigmaY, double from, double to);

// Copies source into destination over their common area, RGB to grey
// (Rec. 709 weights, rounded) or grey to RGB; alpha is copied when both have
// it. Other pairs of colour models copy nothing.
void convertColorModel16(BFImageBuffer const& source, BFImageBuffer& destination);

// The weight with which an overlay reaches a pixel when an area around the
// protect centre (fractions of the area's size) is kept: 0 at the centre for
// amounts from 0.5 up, rising smoothly to 1 across a ring.
float ProtectFalloff(int x, int y, IntRect const& area, float amount, float centreX, float centreY);
