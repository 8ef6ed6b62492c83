#pragma once

class BFImageBuffer;

// Fills a 16-bit destination from an 8- or 16-bit source of the same pixel
// layout over the overlap of their areas: d = dmax * s / smax (integer,
// truncated), with the two buffers' maximum sample values. Sources of other
// sample sizes copy nothing. Throws std::invalid_argument for a destination
// that is not 16-bit or a differing sample count per pixel.
void CopyToSixteenBit(BFImageBuffer const& source, BFImageBuffer& destination);
