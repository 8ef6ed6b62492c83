#pragma once

#include "BFResult.h"
#include "FourCharCode.h"
#include "IntRect.h"

#include <cstdint>
#include <memory>
#include <vector>

class ActiveItemRenderCacheInterface;
class BFImageBuffer;
class MediaParams;
class ProgressUpdateSink;
class RenderParameters;
class RenderStage;
class RenderStageTask;

// The detail step of a layer (noise reduction, then sharpening), run by the
// stages that own it. Noise-reduction tiles fill a YUV image over the output
// area plus the sharpening margin; the sharpening tiles then read it in
// place of the run's current input and write RGB into the current output.
//
// The step reads the run's current input (float RGB) and writes the run's
// current output, which must cover the output area.

// Every working image of the step reaches this far beyond its tile.
constexpr int kDetailMargin = 20;

// Display keys of the sharpening previews.
constexpr int kSharpenMaskPreview = fourCharCode("PVsm");    // display mode 2048
constexpr int kSharpenRadiusPreview = fourCharCode("PVsr");  // 4096
constexpr int kSharpenAmountPreview = fourCharCode("PVsa");  // 8192

// The preview key of the display mode (any layer); 0 for other modes.
int DetailPanelDisplayKey(MediaParams const& params);
// The same, only when the preview shows the current layer.
int DetailPanelPreviewMode(MediaParams const& params);

// The margin the sharpening needs: the reach of a Gaussian of the
// "CFdr" radius. The stored radius is clamped to 0.5..5 as the sharpening
// itself clamps it, so that an edited value cannot grow the margin (and
// the areas and buffers made from it) without bound.
int SharpenMargin(MediaParams const& params);

// Whether the step has work for the current layer.
bool DetailPanelIsActive(RenderParameters const& parameters, bool rawFlag);
// The input area the step needs for an output area.
IntRect DetailPanelRequiredArea(IntRect const& outputArea, RenderParameters const& parameters, bool rawFlag);

// Whether the noise reduction leaves the image as it is while the tiles are
// sharpened (no preview): the sharpening then reads the input itself, and
// the denoised image, a YUV copy of the whole input, is not made.
bool SharpensStraightFromInput(RenderParameters const& parameters, bool rawFlag);

// Runs both passes; 0, or 1 (aborted), -108 (out of memory), -1. The run's
// current input is swapped for the denoised image during the second pass and
// restored afterwards, also on failure.
BFResult RunDetailPanel(RenderStage* stage, RenderParameters& parameters, bool rawFlag,
                        std::vector<float> const* levels, std::shared_ptr<ProgressUpdateSink> progress,
                        ActiveItemRenderCacheInterface& cache);

// Each tile of the noise reduction holds about nine floats a pixel while it
// smooths, and every pool thread runs one: tiles of at most about this many
// pixels keep that bounded however large the image, and more of them than
// threads even out the threads' shares.
constexpr int64_t kDenoiseTilePixels = int64_t(1) << 17;

// The denoise's tiles of an area: its strip count of nearly square strips,
// each cut into a grid of tiles of about kDenoiseTilePixels or fewer whose
// edges lie an even number of pixels into the strip, so the colour step's
// half-size grid keeps the strip's phase. Non-empty tiles only.
std::vector<IntRect> DenoiseTiles(int stripCount, IntRect const& area);

// One task per tile of DenoiseTiles over image.
std::vector<std::shared_ptr<RenderStageTask>> MakeDenoiseTasks(int stripCount, RenderParameters& parameters,
                                                               BFImageBuffer& image, RenderStage* stage);
std::vector<std::shared_ptr<RenderStageTask>> MakeSharpenTasks(int stripCount, RenderParameters& parameters,
                                                               BFImageBuffer& image, RenderStage* stage);
