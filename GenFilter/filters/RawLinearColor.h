#pragma once

#include <array>

#include "CfaPattern.h"
#include "DemosaicOptions.h"

class BFImageBuffer;

// Linear 16-bit colour paths of the raw reader, without tone tables.

// Black offset and soft highlight clip per channel (as the raw colour render),
// then the 3x3 part (columns 0..2) of the row-major 3x4 matrix; results
// truncated and limited to 0..65535. Only for 16-bit buffers of at least three
// interleaved samples a pixel; others are left as they are.
void ConvertRawColorLinear(DemosaicOptions const& options,
                           BFImageBuffer& buffer,
                           std::array<float, 3> const& clipLevels,
                           std::array<float, 12> const& matrix,
                           float black);

// Splits a 16-bit mosaic into four full-resolution colour planes (one 16-bit
// sample a pixel, each covering the mosaic's area) and fills their gaps. False,
// with nothing written, unless the mosaic is 16-bit, the pattern has exactly 8
// rows of at least 8 entries and every plane is 16-bit and covers the mosaic.
bool ExtractCfaPlanes(DemosaicOptions const& options,
                      BFImageBuffer const& mosaic,
                      BFImageBuffer& plane0,
                      BFImageBuffer& plane1,
                      BFImageBuffer& plane2,
                      BFImageBuffer& plane3,
                      CfaPattern const& pattern);

// Every output pixel = matrix x (plane samples limited to 65535 x level).
// Nothing happens unless the output is 16-bit with at least three interleaved
// samples a pixel and every plane is 16-bit and covers the output's area.
void CombineCfaPlanes(DemosaicOptions const& options,
                      BFImageBuffer const& plane0,
                      BFImageBuffer const& plane1,
                      BFImageBuffer const& plane2,
                      BFImageBuffer const& plane3,
                      BFImageBuffer& output,
                      std::array<float, 4> const& clipLevels,
                      std::array<float, 12> const& matrix);
