#pragma once

// Scaling with a straightening crop: a possibly turned rectangle of the source,
// turned upright (the final frame) and scaled onto a destination rectangle of
// any size, one tile at a time.

#include "BFImageBuffer.h"
#include "BFImageUtilsScaling.h"
#include "CropAndRotationParameters.h"
#include "Image.h"
#include "IntRect.h"
#include "Vector2.h"

namespace BFImageUtils
{

// Renders the destination image's own area (a tile of destinationRect) of the
// crop, scaled so that the whole final frame covers destinationRect.
//
// Source coordinates start at (0, 0) at the reference rectangle's top-left
// corner; the reference rectangle's size is what the corner fractions refer to.
// The source image must hold ScaleCropAndRotateImageInputAreaDesired of the
// tile. sourceRect is not read.
//
// An upright crop (angle 0) is ScaleImage with the crop as source rectangle and
// the given interpolation. A turned crop always reads the final frame
// bilinearly along the turned grid laid over the tile's input area and scales
// it with adaptive Lanczos kernels (tap counts from the final frame's size);
// the interpolation value does not change it. Every column and row gets the
// kernel of its own position whichever tile asks for it; the grid starts at
// the tile's input area, so a tile matches that part of the whole result up to
// the rounding of the grid's steps. All channels, alpha included, are filtered
// alike.
//
// Crops that describe no picture (non-finite values, corners more than one
// reference size outside the reference, a crop or final frame of zero area or
// beyond CropAndRotationParameters::kMaxFinalSide, an empty reference or
// destination rectangle) fill the tile with zeros; so does a turned crop whose
// tile lies wholly outside the final frame or whose source has no pixels or
// another channel count. Where a turned frame reaches beyond the source, its
// pixels continue the gradient of the source's edge cells.
//
// T = unsigned char, unsigned short, float. The untyped entry picks the
// instance by bytes per sample and does nothing for other sizes or when the
// two buffers differ in sample size.
void ScaleCropAndRotateImage(BFImageBuffer& destination, BFImageBuffer const& source, IntRect const& sourceRect,
                             IntRect const& destinationRect, Interpolation interpolation,
                             CropAndRotationParameters crop, IntRect const& reference);

template <typename T>
void ScaleCropAndRotateImage(Image<T>& destination, Image<T> const& source, IntRect const& sourceRect,
                             IntRect const& destinationRect, Interpolation interpolation,
                             CropAndRotationParameters crop, IntRect const& reference);

// The source area (inside the reference rectangle, in source coordinates) that
// rendering outputArea reads. Turned crops always size it for their adaptive
// Lanczos kernels, and where their frame reaches beyond the source it holds
// the 2 x 2 edge cells the frame extrapolates from. Empty for crops that
// describe no picture.
void ScaleCropAndRotateImageInputAreaDesired(IntRect const& outputArea, IntRect const& sourceRect,
                                             IntRect const& destinationRect, Interpolation interpolation,
                                             IntRect& inputArea, CropAndRotationParameters crop,
                                             IntRect const& reference);

// Splits the columns first .. end - 1 of one final-frame row, whose source
// positions are origin + (k - first) * step (endPosition is that of column
// end), into the section whose 2 x 2 cells lie inside rect without clamping,
// [sectionStart, sectionEnd), and the clamped columns before and after it. A
// row wholly outside gives sectionStart = sectionEnd = end.
void splitIntoSections(int first, int end, Vector2<float> const& origin, Vector2<float> const& endPosition,
                       IntRect const& rect, int& sectionStart, int& sectionEnd, Vector2<float> const& step);

}  // namespace BFImageUtils
