#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "IntRect.h"

class LensCorrection;
class RawLinearizePlane;

// Everything an early raw pipeline is built from; the pipeline copies it.
struct EarlyRawPipelineSettings
{
    // 2 for Bayer patterns, 3 for six-row (X-Trans) patterns.
    int patternKind = 2;
    // The compute device to demosaic on; -1: none chosen (CPU).
    int deviceIndex = -1;
    // Whether a GPU demosaic may be tried.
    bool allowGpu = true;
    // One period of the colour filter array, pattern[row][col]: 0 red,
    // 1 green, 2 blue (3, a second green, counts as green).
    std::vector<std::vector<int>> cfaPattern;
    // The part of the mosaic holding image data.
    IntRect activeArea;
    // Linearisation tables; null: the mosaic is demosaiced as stored.
    std::shared_ptr<RawLinearizePlane> linearizer;
    // 1 rectangular, 2 staggered (Fujifilm SuperCCD).
    int cfaLayout = 1;
    // Staggered sensors: read-out order, diagonal width in photosites and
    // the size (width, height) of the upright intermediate mosaic.
    int fujiLayout = 0;
    int fujiWidth = 0;
    std::pair<int, int> fujiSize{0, 0};
    // The lens correction of the developed image; null: none.
    std::shared_ptr<LensCorrection> extra;
    // The caller no longer needs the mosaic: a linearisation covering all of
    // it may overwrite it rather than fill a second buffer.
    bool mosaicReusable = false;
    // The red, green and blue sites' response to white, which the demosaic
    // works at as one (CfaWhiteBalance); empty: the colours as they came.
    std::vector<double> cameraNeutral;
};
