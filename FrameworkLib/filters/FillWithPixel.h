#pragma once

class BFImageBuffer;
struct IntRect;

// Sets every pixel of the area (clipped to the image) of a float image to
// the given samples (one per sample of a pixel, in the image's order).
// Throws std::invalid_argument for other sample sizes.
void FillWithPixel(BFImageBuffer &image, const float *pixel, const IntRect &area);
