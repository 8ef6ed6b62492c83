#pragma once

#include <cstdint>
#include <vector>

#include "CfaPattern.h"
#include "DemosaicOptions.h"

class BFImageBuffer;

// How RenderRawColor reads its tile; any other value does nothing.
using RawColorMode = int32_t;
constexpr RawColorMode kRawColorPerPixelNoMatrix = -2;
constexpr RawColorMode kRawColorPerPixel = -1;
constexpr RawColorMode kRawColorBinnedThreeColors = 0;
constexpr RawColorMode kRawColorBinnedFourColors = 1;

// Fills each of the three tables of RenderRawColor that holds fewer than 65536
// entries (grown to exactly 65536): gamma for the output colour space, tone with
// the exposure, exposure gain with max(0, exposure). Call it once, before tiles
// that share the tables start; RenderRawColor then only reads them.
void FillRawColorTables(std::vector<int32_t>& gammaTable,
                        std::vector<int32_t>& toneTable,
                        std::vector<int32_t>& exposureTable,
                        float exposure,
                        int32_t outputColorSpace);

// Turns a demosaiced (modes -2, -1) or raw mosaic (modes 0, 1) 16-bit tile of
// camera colour into output-space values in place, from
// (left + offsetX, top + offsetY): black offset and soft highlight clip per
// camera channel, camera matrix times ProPhoto-to-output matrix, then the
// exposure, tone and gamma tables with the hue kept between tone and gamma.
//
// Nothing happens (tables included) for another mode or a buffer that is not
// 16-bit with at least three interleaved samples a pixel. Short tables are
// filled first (see FillRawColorTables); tiles running at once must share only
// tables filled beforehand. Throws std::invalid_argument, with nothing changed,
// for negative offsets, fewer clip levels than the mode reads (3, or 4 in mode
// 1), a camera matrix other than three rows of four (modes other than -2), or a
// pattern that does not hold n entries in each of its n rows (modes 0 and 1).
// offset (three floats, sample units) may be null; it is not used by modes 0, 1.
void RenderRawColor(DemosaicOptions const& options,
                    BFImageBuffer& buffer,
                    int32_t offsetX,
                    int32_t offsetY,
                    RawColorMode mode,
                    CfaPattern const& pattern,
                    float black,
                    float exposure,
                    std::vector<float> const& clipLevels,
                    std::vector<std::vector<float>> const& cameraMatrix,
                    int32_t outputColorSpace,
                    bool postAdjustment,
                    std::vector<int32_t>& gammaTable,
                    std::vector<int32_t>& toneTable,
                    std::vector<int32_t>& exposureTable,
                    float const* offset);
