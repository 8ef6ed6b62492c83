#pragma once

#include "DetailSharpenSettings.h"
#include "IntRect.h"
#include "TileRenderStageTask.h"

#include <memory>
#include <vector>

class AbortTester;
class BFImageBuffer;
class ProgressUpdateSink;
class RenderParameters;

// The input samples in the detail margin around a tile: the rows above and
// below it (corners included) and the columns left and right of its rows;
// null where the image ends.
struct SharpenMargins
{
    std::shared_ptr<BFImageBuffer> above;
    std::shared_ptr<BFImageBuffer> below;
    std::shared_ptr<BFImageBuffer> left;
    std::shared_ptr<BFImageBuffer> right;
};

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
    // Set when the output is the RGB input itself: the input samples of the
    // margin around the tile, copied before any tile was written.
    bool inPlace = false;
    // With inPlace: the image holds Y, U, V already (denoised over itself).
    bool yuvImage = false;
    SharpenMargins margins;
};

// The rows a band reads above and below itself.
int SharpenReadMargin();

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

// The plain sharpening of one tile of image, written over its own samples:
// image is float RGB, margins hold its input samples around the tile as they
// were before any tile was written. Each band's input is read before the
// band is written, and the rows the next band reads above itself are kept
// aside first, so the tile gets the samples SharpenDetailTile would write
// into a separate output. With yuvImage the image (and so its margins) holds
// Y, U, V, which SharpenDetailTile would read from a denoised image.
void SharpenTileInPlace(BFImageBuffer& image, BFImageBuffer& tile, SharpenMargins const& margins,
                        RenderParameters const& parameters, ProgressUpdateSink& progress, AbortTester& abort,
                        bool yuvImage = false);
