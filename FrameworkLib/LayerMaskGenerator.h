#pragma once

#include "BFImageBuffer.h"
#include "IntRect.h"
#include "SingleChannelImage.h"

class AbortTester;
class Stroke;

// Renders layer-mask strokes into 16-bit masks (0 none, 32768 full) over any
// area, so that tasks can render different tiles of one mask at once. Stroke
// geometry is in normalised image coordinates: a point (x, y) lands on pixel
// (x * w, y * h) of the image area, and brush widths are fractions of its
// diagonal. Nothing outside the mask's own area is written.
namespace LayerMaskGenerator {

// Composites one stroke over the mask's current contents; weights (null or
// empty for none) limit it by colour. Brush strokes accumulate dab by dab.
// Kinds whose renderer is not part of the program yet throw
// std::runtime_error after a log line, so the calling task fails.
void CompositeStroke(const Stroke& stroke, SingleChannelImage<unsigned short>& mask, const IntRect& imageArea,
                     AbortTester& abortTester, const BFImageBufferPtr& weights);

// Renders a brush stroke by the nearest-point method: every pixel takes the
// dab value of its nearest stroke point, so overlapping dabs never add up and
// a strip renders alike whether or not the rest of the mask is rendered.
// Other kinds return at once. The caller clears the mask first.
void GenerateStrokeMaskByDistance(const Stroke& stroke, SingleChannelImage<unsigned short>& mask,
                                  const IntRect& imageArea, AbortTester& abortTester);

}  // namespace LayerMaskGenerator
