#pragma once

#include "BFImageBuffer.h"
#include "IntRect.h"
#include "SegmentationMaskMap.h"
#include "SingleChannelImage.h"

class AbortTester;
class Stroke;
class StrokeList;

// Renders layer-mask strokes into 16-bit masks (0 none, 32768 full) over any
// area, so that tasks can render different tiles of one mask at once. Stroke
// geometry is in normalised image coordinates: a point (x, y) lands on pixel
// (x * w, y * h) of the image area, and brush widths are fractions of its
// diagonal. Nothing outside the mask's own area is written.
namespace LayerMaskGenerator {

// Renders a layer's stroke list in order over the mask (first filled with
// full or no coverage by the list's inverted flag when initialise is set).
// Each stroke is limited by the colour constraint its pod index names, tested
// on colorReference (may be null: no limit). Segmentation regions take their
// object's mask from segmentationMasks; with segmentationOnly nothing else is
// rendered.
void GenerateMask(const StrokeList& list, SingleChannelImage<unsigned short>& mask, const IntRect& imageArea,
                  AbortTester& abortTester, bool initialise, const BFImageBuffer* colorReference,
                  const SegmentationMaskMap& segmentationMasks, bool segmentationOnly);

// Composites one stroke of any kind over the mask's current contents;
// weights (null or empty for none) limit it by colour. Brush strokes
// accumulate dab by dab; a segmentation region renders nothing here.
void CompositeStroke(const Stroke& stroke, SingleChannelImage<unsigned short>& mask, const IntRect& imageArea,
                     AbortTester& abortTester, const BFImageBufferPtr& weights);

// Renders a brush stroke by the nearest-point method: every pixel takes the
// dab value of its nearest stroke point, so overlapping dabs never add up and
// a strip renders alike whether or not the rest of the mask is rendered.
// Other kinds return at once. The caller clears the mask first.
void GenerateStrokeMaskByDistance(const Stroke& stroke, SingleChannelImage<unsigned short>& mask,
                                  const IntRect& imageArea, AbortTester& abortTester);

}  // namespace LayerMaskGenerator
