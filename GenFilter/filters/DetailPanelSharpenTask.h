#pragma once

#include "DetailSharpenSettings.h"
#include "IntRect.h"
#include "TileRenderStageTask.h"

#include <vector>

class AbortTester;
class BFImageBuffer;
class ProgressUpdateSink;
class RenderParameters;

// Second pass of the detail step: sharpens the luminance of one output tile
// from the denoised image (the run's current input during this pass) and
// writes it as RGB, or draws a sharpening preview instead.
class DetailPanelSharpenTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override;

    bool rawFlag = false;  // the layer's source is camera-native data
    // Not empty: the run's current input is the RGB input itself, of which
    // the tile reads this area.
    IntRect rgbInputArea;
};

// The unsharp kernel for the settings at a render whose full image has the
// long side `longSide` at `renderScale` full-resolution pixels per pixel:
// radius (before the filter's own clamp to 1..10) and sigma (before 0.1..5).
void SharpenKernelFor(DetailSharpenSettings const& settings, int longSide, double renderScale, int& kernelRadius,
                      float& sigma);

// A tile is sharpened in bands of this many rows (the last one up to twice
// as many), each read with the detail margin around it.
constexpr int kSharpenBandRows = 128;
std::vector<IntRect> SharpenBands(IntRect const& tile);

// The per-tile work of DetailPanelSharpenTask. With rgbInput, `denoised` is
// float RGB, converted to YUV where the working image needs it; only for
// the plain sharpening (no preview).
void SharpenDetailTile(BFImageBuffer const& denoised, BFImageBuffer& tile, RenderParameters const& parameters,
                       bool rawFlag, ProgressUpdateSink& progress, AbortTester& abort, bool rgbInput = false);
