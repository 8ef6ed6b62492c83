#pragma once

#include "Image.h"
#include "IntRect.h"

class AbortTester;
class ProgressUpdateSink;

// Blurs every channel (alpha included) of an 8- or 16-bit image with a fast
// Gaussian of the two sigmas, writing only the pixels of area. planeCount 1
// repeats the edge sample beyond the image's edge. Each channel reports over
// the whole progress range. Nothing happens when both sigmas are below 0.01.
//
// The in-place form reads around area from the image it writes, so tasks that
// blur neighbouring areas of one image at once must use the second form:
// it reads the whole of source and writes area of destination (same layout).
void BlurImageChannels(Image<unsigned char>& image, IntRect const& area, int planeCount, AbortTester& abort,
                       ProgressUpdateSink& progress, float sigmaX, float sigmaY, double from, double to);
void BlurImageChannels(Image<unsigned short>& image, IntRect const& area, int planeCount, AbortTester& abort,
                       ProgressUpdateSink& progress, float sigmaX, float sigmaY, double from, double to);
void BlurImageChannels(Image<unsigned char> const& source, Image<unsigned char>& destination, IntRect const& area,
                       int planeCount, AbortTester& abort, ProgressUpdateSink& progress, float sigmaX, float sigmaY,
                       double from, double to);
void BlurImageChannels(Image<unsigned short> const& source, Image<unsigned short>& destination, IntRect const& area,
                       int planeCount, AbortTester& abort, ProgressUpdateSink& progress, float sigmaX, float sigmaY,
                       double from, double to);
