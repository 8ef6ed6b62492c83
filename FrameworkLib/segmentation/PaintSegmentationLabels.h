#pragma once

#include "BFImageBuffer.h"

#include <QRectF>

class SegmentationRegion;

// The label map of a segmentation region (one channel, 16-bit samples, over
// the region's work area) painted from the region's marks for the automatic
// segmentation: 1 background, 3 foreground, 4 undecided. Marks of difference
// regions go into the pristine map (which starts as 1) when one is given.
// Lasso mode paints only lasso markers, on a background map.
//
// False when the region cannot be painted (a lone polygon of fewer than three
// points). A GPU compute device is used when there is one and every mark fits
// it; otherwise, and when a launch fails, the 2-D painter paints the same
// pixels.
bool PaintSegmentationLabels(SegmentationRegion const& region, BFImageBufferPtr const& labelMap,
                             BFImageBufferPtr const& pristineMap, QRectF const& imageRect, bool lassoMode);

// The device path alone: false when no compute device is available or any
// launch or copy fails.
bool PaintSegmentationLabelsGPU(SegmentationRegion const& region, BFImageBufferPtr const& labelMap,
                                BFImageBufferPtr const& pristineMap, QRectF const& imageRect, bool lassoMode);

// The 2-D painter path alone: false only for maps it cannot paint (not one
// channel of 16-bit samples).
bool PaintSegmentationLabelsPainter(SegmentationRegion const& region, BFImageBufferPtr const& labelMap,
                                    BFImageBufferPtr const& pristineMap, QRectF const& imageRect, bool lassoMode);
