#pragma once

#include <cstdint>
#include <vector>

#include "CfaPattern.h"
#include "DemosaicOptions.h"

class BFImageBuffer;

// The steps of the block-wise homogeneity-directed Bayer demosaic, on
// buffers of three interleaved 16-bit samples a pixel over the same area
// (each pixel's raw value in the sample of its own colour) and a normalised
// Bayer pattern (0 red, 1 green, 2 blue).

// Copies source into both outputs, then at every red and blue pixel of rows
// top + 2 .. bottom - 3 and columns left + 2 .. right - 3 writes the green
// estimate along the row into rowOut and along the column into columnOut:
// ((G-1 + G+1 + S0) >> 1) - ((S-2 + S+2) >> 2), limited to the range of the
// two neighbouring greens.
void AhdInterpolateGreenHV(BFImageBuffer const& source, BFImageBuffer& rowOut, BFImageBuffer& columnOut,
                           CfaPattern const& pattern);

// Completes red and blue in both outputs, one pixel in from the edge, from
// the source's raw samples and each output's own greens: the pixel's green
// plus the mean colour difference of the two (at green pixels) or four
// diagonal (at red and blue pixels) neighbours of that colour, limited to
// those neighbours' range.
void AhdInterpolateRedBlueHV(BFImageBuffer const& source, BFImageBuffer& rowOut, BFImageBuffer& columnOut,
                             CfaPattern const& pattern);

// CIE L*a*b* of rows firstRow..lastRow of the buffer as 32-bit triplets
// (L, a, b times 64), through options.labCurve: out holds (lastRow - firstRow
// + 1) x width triplets; its first carriedRows rows are copied from carried
// (rows already converted), the others converted.
void RgbRowsToLab64(DemosaicOptions const& options, BFImageBuffer const& buffer, std::vector<int32_t>& out,
                    int firstRow, int lastRow, std::vector<int32_t> const& carried, int carriedRows);

// For every pixel of a width x rows strip but its outer ring, the number of
// its four neighbours in the row-wise and in the column-wise Lab rows whose
// luminance and chroma differences stay within the pixel's thresholds (the
// smaller of the row-wise left/right and the column-wise up/down extremes):
// pairs (row-wise, column-wise) of 32-bit counts; the ring gets (0, 0).
void AhdHomogeneityMap(std::vector<int32_t> const& rowLab, std::vector<int32_t> const& columnLab,
                       std::vector<int32_t>& out, int width, int rows);

// The pairs as bytes, each the sum over its 3 x 3 neighbourhood (inside the
// strip) when smooth is set.
void AhdHomogeneityCounts(std::vector<int32_t> const& pairs, std::vector<uint8_t>& out, int width, int rows,
                          bool smooth);

// Rows firstRow..lastRow of the column-wise image become the result: the
// rounded-down mean of both images where the row-wise pixel's luminance
// (3R + 6G + B) / 10 is at least threshold or the counts are equal, the
// row-wise pixel where its count is larger, else unchanged. counts[0] is the
// first column of firstRow.
void AhdSelectDirection(BFImageBuffer const& rowImage, BFImageBuffer& columnImage, uint8_t const* counts,
                        int firstRow, int lastRow, int32_t threshold);
