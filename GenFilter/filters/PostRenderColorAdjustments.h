#pragma once

#include <array>

#include "DemosaicOptions.h"

class BFImageBuffer;

// Optional colour steps after the raw colour render, on every pixel of a
// buffer of three interleaved channels with 16-bit or 8-bit samples; results
// are truncated and limited to the sample range. Buffers of other sample
// sizes, planar buffers and buffers of fewer than three channels are left as
// they are.

// out = (matrix x rgb + offset) x amount + rgb x (1 - amount); matrix is
// row-major (9 floats), offset 3 floats in sample units.
void ApplyColorMatrixBlend(DemosaicOptions const& options,
                           BFImageBuffer& buffer,
                           std::array<float, 9> const& matrix,
                           std::array<float, 3> const& offset,
                           float amount);

// Luma Y of a YUV representation becomes Y x gain + offset (luma[0], luma[1]).
void AdjustLumaYuv(DemosaicOptions const& options, BFImageBuffer& buffer, std::array<float, 2> const& luma);
