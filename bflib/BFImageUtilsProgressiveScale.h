#pragma once

// Whole-image scaling with progress and abort. An axis that grows is resampled
// by bilinear point interpolation with corner-aligned coordinates (the first and
// last destination columns and rows fall on the first and last source ones);
// an axis that shrinks is reduced by a truncated, renormalised Gaussian along
// that axis. T = unsigned char, unsigned short or float.
//
// Unlike the rectangle-based ScaleImage(destination, source, sourceRect,
// destinationRect, interpolation), every operation here takes the SOURCE first.
//
// Common arguments: the source (read), the destination (written), an abort
// tester (may be null: never stops), a progress sink (may be null: nothing is
// reported) and the progress range start .. end.
//
// Results: 0 done; 1 aborted (the destination holds the rows or lines finished
// before the abort test); -108 out of memory in the two-pass path of
// ScaleImage (its intermediate image or either pass); -1 for images that
// cannot be scaled into each other (different channel counts, planar layouts,
// extents that do not match, a source without pixels for a destination with
// pixels). Running out of memory on any other path leaves as std::bad_alloc.

#include "AbortTester.h"
#include "BFResult.h"
#include "Image.h"
#include "ProgressUpdateSink.h"

namespace BFImageUtils
{

// Copy when the sizes are equal, else one stretch when no axis shrinks, else
// one axis or two passes through an intermediate image (the growing axis
// first; when both shrink, the height first). The two passes get the halves
// of the progress range.
template <typename T>
BFResult ScaleImage(Image<T> const& source, Image<T>& destination, AbortTester* tester, ProgressUpdateSink* sink,
                    double start, double end);

// Every destination pixel interpolated (BFInterpolate::Interpolate) at its
// corner-aligned source position; the abort test runs before each row and
// progress is reported after each row.
template <typename T>
BFResult StretchImage(Image<T> const& source, Image<T>& destination, AbortTester* tester, ProgressUpdateSink* sink,
                      double start, double end);

// Changes the height only (equal widths): copy, shrink or stretch.
template <typename T>
BFResult ScaleImageVertical(Image<T> const& source, Image<T>& destination, AbortTester* tester,
                            ProgressUpdateSink* sink, double start, double end);

// Changes the width only (equal heights): copy, shrink or stretch.
template <typename T>
BFResult ScaleImageHorizontal(Image<T> const& source, Image<T>& destination, AbortTester* tester,
                              ProgressUpdateSink* sink, double start, double end);

// Gaussian reduction along one axis: reduceWidth true works row by row, false
// column by column; the other extent must be equal. With the scale h (source
// size - 1) / (destination size - 1), or 0.5 for a size of 1, the kernel has
// sigma h / 4 and takes the samples from floor(c - h / 2) up to but not
// including ceil(c + h / 2) that lie inside the source. Progress start + (end -
// start) * i / N and the abort test come before line i of N.
template <typename T>
BFResult ShrinkImageInOneDimension(Image<T> const& source, Image<T>& destination, bool reduceWidth,
                                   AbortTester* tester, ProgressUpdateSink* sink, double start, double end);

}  // namespace BFImageUtils
