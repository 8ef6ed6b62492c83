#pragma once

#include "BFImageBuffer.h"
#include "IntRect.h"
#include "SingleChannelImage.h"
#include "Vector2.h"

#include <vector>

class AbortTester;
class ProgressRange;

// The pixel work of one spot: cloning a source patch through the spot's mask,
// healing it with a Shepard membrane, and the views of the heal's inner data.
// Images are interleaved float images; a mask sample m weighs m / 32768. The
// source position is the source-image position of the mask area's upper-left
// corner.
namespace SpotFixBlend {

// A pixel of a mask's outside boundary with the destination-minus-source
// difference of each channel.
struct BoundaryPoint
{
    int x = 0;
    int y = 0;
    float difference[6] = {0, 0, 0, 0, 0, 0};
};

// The pixels of rect (inside the mask area) whose mask value is 0 and that
// have a non-zero neighbour, in scan order. rect's left and right edges count
// as image edges; rows above and below it inside the mask are looked at, so
// strips of the full mask width concatenate to the boundary of the whole.
void FindOutsideBoundary(const SingleChannelImage<unsigned short>& mask, const IntRect& rect,
                         std::vector<BoundaryPoint>& boundary);
// Fills the differences: destination minus the bilinear source at the point
// moved by offset.
void ComputeBoundaryErrors(const BFImageBuffer& source, const Vector2<float>& offset,
                           const BFImageBuffer& destination, std::vector<BoundaryPoint>& boundary);
// The boundary over mask area ∩ destination area, with its differences.
void FindBoundaryAndErrors(const BFImageBuffer& source, const Vector2<float>& sourcePosition,
                           const SingleChannelImage<unsigned short>& mask, const BFImageBuffer& destination,
                           std::vector<BoundaryPoint>& boundary);
// Source plus the inverse-distance (power 3) interpolation of the boundary
// differences, blended into the destination through the mask and clamped to
// [0, 1]. Images of 1 to 4 channels; others are left alone.
void ApplyMembrane(const BFImageBuffer& source, const Vector2<float>& sourcePosition,
                   const SingleChannelImage<unsigned short>& mask, const std::vector<BoundaryPoint>& boundary,
                   BFImageBuffer& destination, AbortTester& abortTester);
// The whole heal on one thread. Leaves the destination alone when source and
// destination coincide or the mask has no outside boundary.
void BlendWithShepardsMethod(const BFImageBuffer& source, const Vector2<float>& sourcePosition,
                             const SingleChannelImage<unsigned short>& mask, BFImageBuffer& destination,
                             AbortTester& abortTester);

// Bilinear copy of the source through the mask over mask area ∩ area, for
// three colour channels without (CloneSpot3) or with alpha (CloneSpot4).
void CloneSpot3(const BFImageBuffer& source, const Vector2<float>& sourcePosition, BFImageBuffer& destination,
                const SingleChannelImage<unsigned short>& mask, const IntRect& area);
void CloneSpot4(const BFImageBuffer& source, const Vector2<float>& sourcePosition, BFImageBuffer& destination,
                const SingleChannelImage<unsigned short>& mask, const IntRect& area);

// The outside boundary as 1 on 0 in every channel of the destination.
void ShowOutsideBoundary(const SingleChannelImage<unsigned short>& mask, BFImageBuffer& destination);
// The convolution-pyramid response to the outside boundary, unnormalised, in
// every channel of the destination.
void ShowPyramidBoundaryResponse(const BFImageBuffer& source, const Vector2<float>& sourcePosition,
                                 const SingleChannelImage<unsigned short>& mask, BFImageBuffer& destination,
                                 AbortTester& abortTester);
// The mask as 0..1 in every colour channel of the destination over the mask
// area; alpha is left alone.
void ShowMask(const SingleChannelImage<unsigned short>& mask, BFImageBuffer& destination);
// Horizontal, then vertical pass of a centred kernel, in place; the image is
// taken as zero outside its area.
void ConvolveSeparableInPlace(SingleChannelImage<float>& image, const std::vector<float>& horizontal,
                              const std::vector<float>& vertical, AbortTester& abortTester, ProgressRange& progress);

}  // namespace SpotFixBlend
