#pragma once

#include <QSize>

#include <memory>
#include <utility>
#include <vector>

#include "BFImageBuffer.h"
#include "IntRect.h"

class DngHost;
class LensCorrection;
class DngLinearizationInfo;
class ProgressAbortDelegate;

// Develops a one-channel 16-bit colour-filter mosaic into a 3-channel,
// 16-bit buffer in linear camera colour (colour space 1006, maximum 65535,
// orientation of the mosaic, area starting at (0, 0)).
//
// crop: the area of the mosaic's active area to develop; requestedSize:
// the caller's target (a dimension of 0 or less means none), which lets a
// rectangular sensor develop one pixel per colour-filter cell when small
// enough. cfaLayout 0 gives the (linearised) mosaic itself, 1 is
// rectangular, 2 staggered (a Fujifilm SuperCCD, described by fujiLayout,
// fujiWidth and fujiSize, whose developed area follows from those). linearization (may be null): black and white levels,
// active area and table; without it the mosaic is demosaiced as stored.
// useDataMaximum lets the largest sample found replace a white level set a
// little too high. extra (may be null): the lens correction applied to the
// developed image, with the corrections its profile has. mosaicReusable:
// the caller reads the mosaic no more, so the develop may overwrite it.
// cameraNeutral: the red, green and blue sites' response to white (empty:
// unknown), at which one the demosaic works (CfaWhiteBalance); the developed
// image keeps the camera's own colours.
//
// On failure or abort output is left empty. Throws std::invalid_argument
// without a mosaic, and passes on DNG-layer errors (DngException) of the
// linearisation data.
void RunEarlyRawPipeline(BFImageBufferPtr& output,
                         const BFImageBufferPtr& mosaic,
                         const QSize& requestedSize,
                         const IntRect& crop,
                         int threadCount,
                         DngHost* host,
                         const std::vector<std::vector<int>>& cfaPattern,
                         int cfaLayout,
                         int fujiLayout,
                         int fujiWidth,
                         std::pair<int, int> fujiSize,
                         std::shared_ptr<const DngLinearizationInfo> linearization,
                         std::shared_ptr<LensCorrection> extra,
                         bool useDataMaximum,
                         std::shared_ptr<ProgressAbortDelegate> progress,
                         bool mosaicReusable = false,
                         const std::vector<double>& cameraNeutral = {});
