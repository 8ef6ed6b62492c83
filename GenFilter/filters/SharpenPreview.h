#pragma once

#include "IntRect.h"
#include "SingleChannelImage.h"

class AbortTester;
class BFImageBuffer;
class ProgressUpdateSink;

// The grey previews of the sharpening settings, drawn from the luminance (Y)
// of the detail step's denoised image: "PVsa" the amount, "PVsr" the radius
// (the high-pass around mid-grey), "PVsm" the masking (the edge mask).
namespace SharpenPreview {

// Renders the preview of `key` into the float tile (R = G = B). amount and
// masking are fractions (0..1.5, 0..1), radius in pixels (0.5..5).
void RenderSharpenPreview(BFImageBuffer const& denoised, BFImageBuffer& tile, int key, ProgressUpdateSink& progress,
                          AbortTester& abort, float amount, float radius, float masking);

// luminance = clamp(Y + (Y - blurred) * amount, 0, 1).
void ShowAmountPreview(SingleChannelImage<float>& luminance, SingleChannelImage<float> const& blurred, float amount);
// luminance = clamp((Y - blurred) * 1.5 + 0.5, 0, 1).
void ShowRadiusPreview(SingleChannelImage<float>& luminance, SingleChannelImage<float> const& blurred);
// luminance = clamp(mask, 0, 1).
void ShowMaskPreview(SingleChannelImage<float>& luminance, SingleChannelImage<float> const& mask);

// Threshold and offset of the edge mask for a masking fraction m.
void MaskThresholdAndOffset(float m, float& threshold, float& offset);
// The mask value of a pixel from the gradient of `plane`, neighbours taken
// from the nearest pixel inside the plane.
float EdgeMaskAt(SingleChannelImage<float> const& plane, int x, int y, float threshold, float offset);
// The edge mask of every pixel of plane into mask (same area).
void ComputeEdgeMask(SingleChannelImage<float> const& plane, SingleChannelImage<float>& mask, float threshold,
                     float offset);

}  // namespace SharpenPreview
