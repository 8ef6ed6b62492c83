#pragma once

class BFImageBuffer;

// True when the image has one channel, or every sample of every pixel (alpha
// included) equals the pixel's first sample; true for an empty area.
bool IsGrayscaleImage(BFImageBuffer const& image);
