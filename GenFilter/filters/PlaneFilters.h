#pragma once

#include <vector>

// Filters on w x h single-precision planes (row-major, index y w + x) for the
// luma-chroma demosaic. The one-dimensional filters truncate at the edges so
// that the kept taps keep their parity: taps of alternating sign pick up a
// modulated mosaic, and an edge must not mix the two phases. Source and
// destination are different planes of w x h entries.

// Along each row with taps t[0..2r] for offsets -r..r. r shrinks to what the
// taps hold; r <= 0 or w < 2r + 1 copies the plane.
void FilterRows(std::vector<float> const& source, std::vector<float>& destination, int w, int h,
                std::vector<float> const& taps, int r);
// The same down each column.
void FilterColumns(std::vector<float> const& source, std::vector<float>& destination, int w, int h,
                   std::vector<float> const& taps, int r);
// Both, through a temporary plane: columns first or rows first.
void SeparableFilter(std::vector<float> const& source, std::vector<float>& destination, int w, int h,
                     std::vector<float> const& rowTaps, int rowRadius, std::vector<float> const& columnTaps,
                     int columnRadius, bool columnsFirst);
// A (2a + 1) x (2b + 1) kernel, row by row; edge pixels sum the entries whose
// sample lies inside. Copies the plane when the kernel does not fit.
void ConvolveKernel2D(std::vector<float> const& source, std::vector<float>& destination, int w, int h,
                      std::vector<float> const& kernel, int a, int b);

// Inclusive summed-area table of the plane, or of its squares with mode 2:
// table(x, y) sums every sample at or above and left of (x, y). The sums are
// kept in double precision, so that a table over a whole image still gives
// box means to well under a float's unit (in single precision its entries
// soon pass 2^24 and the differences of large entries lose the small box).
// Nothing for w < 4 or h < 4; the table grows to w x h, never shrinks.
void BuildIntegralImage(std::vector<float> const& source, int w, int h, std::vector<double>& table, int mode);

// The mean over the (2r + 1) x (2r + 1) square around each position from r + 1
// to w - r - 1 (and h - r - 1), from a table of BuildIntegralImage; the other
// entries of destination keep their values. Nothing when the plane is too
// small for any such position.
void BoxMeanFromIntegral(std::vector<double> const& table, int w, int h, std::vector<float>& destination, int r);
