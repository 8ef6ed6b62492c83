#pragma once

#include "BFImageBuffer.h"
#include "IntRect.h"

#include <QVariant>

class AbortTester;

// What the segmentation of a layer's regions reads of its render: the
// images of the layer chain, the render's rectangles and settings, and the
// layer's lasso state.
struct SegmentationRegionInputs
{
    BFImageBufferPtr baseImage;            // the image under the layer; bounds every work area
    BFImageBufferPtr colorReferenceImage;  // the colours the segmentation compares
    BFImageBufferPtr layerMask;            // the mapped mask of regions whose segmentation is off
    IntRect sourceRect;                    // the render's source rectangle
    IntRect imageRect;                     // the full image area the marks are placed in
    int taskCount = 0;
    AbortTester* abortTester = nullptr;
    int requestKind = 0;                   // 1: interactive preview (timing line)
    bool lassoMode = false;
    QVariant lassoSensitivity;             // the layer's "BRls", 0..100
};
