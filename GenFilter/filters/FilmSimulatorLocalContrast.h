#pragma once

#include "LocalContrastGpuValues.h"
#include "LocalContrastSettings.h"

#include <memory>

class BFImageBuffer;
struct IntRect;
class MediaParams;
class ProgressUpdateSink;
class RenderParameters;

// Clarity: each pixel is brightened or darkened by the difference between its
// luma and an edge-preserving smoothed luma (a domain-transform recursive
// filter steered by the luma gradients). In GPU-values mode (gpuValues set)
// only the three values the GPU kernels need are computed and no pixel
// memory is touched.
namespace FilmSimulatorUtils
{

// The clarity of the basic panel over area: from source into destination
// (float RGB). Nothing but progress 1 when "BScn" is off or the effective
// clarity is 0.
void applyClarity(RenderParameters const& renderParameters,
                  std::shared_ptr<ProgressUpdateSink> const& progress,
                  BFImageBuffer const& source,
                  BFImageBuffer& destination,
                  IntRect const& area,
                  bool legacyBase,
                  LocalContrastGpuValues* gpuValues);

// The smoothing radius in pixels for a 7000-pixel image divided by
// max(1, scale): "CCf1" at clarity 0 to "CCf2" at clarity +-100; at least 2.
float clarityRadius(MediaParams const& params, float scale, bool legacyBase);

// Local contrast of amount a (-100..100; negative works at half the rate)
// with the given radius; false when the source area is empty.
bool applyLocalContrast(float amount,
                        float radius,
                        LocalContrastSettings& settings,
                        BFImageBuffer const& source,
                        BFImageBuffer& destination);

// destination = source + (luma - smoothed luma) x strength / 100 on the first
// three channels, no clamping.
void addLuminanceDetail(float strength,
                        LocalContrastSettings& settings,
                        BFImageBuffer const& source,
                        BFImageBuffer& destination);

// Luma of the source into luma and its edge-aware smoothing into smoothed.
void smoothLuminance(LocalContrastSettings& settings,
                     BFImageBuffer const& source,
                     BFImageBuffer& luma,
                     BFImageBuffer& smoothed);

// The domain distances of the smoothing: horizontal(x, y) = 1 + ratio x the
// mean absolute difference between pixels x - 1 and x over the channels
// [first, end) (RGB images) or the first channel; vertical likewise between
// rows y - 1 and y. The first column (row) repeats the next one. ratio =
// spatialSigma / rangeSigma; GPU mode stores it as gradientScale only.
void domainTransformDerivatives(LocalContrastSettings& settings,
                                BFImageBuffer const& image,
                                BFImageBuffer& horizontal,
                                BFImageBuffer& vertical,
                                int firstChannel,
                                int endChannel);

// luma = 0.299 R + 0.587 G + 0.114 B over luma's area.
void extractLuma(BFImageBuffer const& source, BFImageBuffer& luma);

// A one-channel float header over area without pixel memory.
std::shared_ptr<BFImageBuffer> makePlaceholderImage(IntRect const& area);

}  // namespace FilmSimulatorUtils
