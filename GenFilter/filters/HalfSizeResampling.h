#pragma once

class BFImageBuffer;

// Halves a float image into destination with a 3 x 3 binomial kernel on its
// first three channels; the upper and left neighbours of the first row and
// column are replaced by the centre row and column. Both images have the
// same pixel stride, source rows without gaps, and destination at most half
// the source's size; otherwise nothing is written.
void DownsampleHalf(BFImageBuffer const& source, BFImageBuffer& destination);
// Enlarges a three-float-per-pixel image by factor (at least 1) bilinearly
// into destination's whole area; positions past the source repeat its last
// row and column.
void UpsampleBilinear(BFImageBuffer const& source, BFImageBuffer& destination, int factor);
