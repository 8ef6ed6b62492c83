#pragma once

#include "SegmentationMaskMap.h"
#include "SegmentationRegionInputs.h"

#include <QList>

class MaskSegmentation;
class SegmentationRegion;
class Stroke;

// Turns every segmentation region among the strokes (in order) into the mask
// of its segmented object and records it in map under the region's uuid. A
// region whose segmentation is off maps to the layer mask itself. A region
// that cannot be painted or whose segmentation fails gets no new entry, so an
// entry of an earlier render stays in use. Other strokes are passed over.
void ApplySegmentationRegions(QList<Stroke const*> const& strokes, SegmentationRegionInputs const& inputs,
                              SegmentationMaskMap& map);

// Sets the run parameters of one region's segmentation: method, weights in
// LAB, limits, and in lasso mode the lasso's threshold and spread.
void ConfigureSegmentationRefinement(MaskSegmentation& segmentation, SegmentationRegion const& region,
                                     SegmentationRegionInputs const& inputs);
