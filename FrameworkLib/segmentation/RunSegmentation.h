#pragma once

#include "BFImageBuffer.h"

class MaskSegmentation;

// The automatic segmentation of one region: the label map painted from its
// marks becomes the 16-bit regionMask. Method 31 builds the mask from the
// colours under the marks (ColorCloud); every other method refines the labels
// against the colour reference image, runs the edge band (matting) and the
// difference marks of the pristine map (may be null) on the base image.
// False with the segmentation's status set when a step fails.
bool RunSegmentation(MaskSegmentation& segmentation, BFImageBufferPtr const& baseImage,
                     BFImageBufferPtr const& colorReferenceImage, BFImageBufferPtr const& labelMap,
                     BFImageBufferPtr const& pristineMap, BFImageBufferPtr const& regionMask, bool useDevice);
