#pragma once

class BFImageBuffer;

// Over the common area of both float images: the grey sample into red, green
// and blue of the destination and, when the destination has four or more
// samples per pixel, the grey image's second sample (alpha) into the fourth
// (1 when the grey image has no second sample).
void ExpandGreyToRGB(BFImageBuffer const& grey, BFImageBuffer& destination);
