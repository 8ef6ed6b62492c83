#pragma once

#include "BFImageBuffer.h"

#include <QMap>
#include <QUuid>

// The mask of each segmented object of a layer, by the QUuid of its
// segmentation region: one-channel 16-bit images (0 to 32768) in image pixel
// coordinates over the region's work area.
using SegmentationMaskMap = QMap<QUuid, BFImageBufferPtr>;
