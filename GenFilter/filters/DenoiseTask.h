#pragma once

#include "DenoiseParameters.h"
#include "DetailPanelSharpenTask.h"
#include "TileRenderStageTask.h"

#include <vector>

class AbortTester;
class BFImageBuffer;
class DenoisePlanePool;
struct DenoisePlanes;
struct IntRect;
class MediaParams;
class ProgressUpdateSink;
class RenderParameters;
class StageImagePool;

// First pass of the detail step: one tile of the denoised image (Y, U, V
// floats). Converts the run's current input (float RGB) around the tile,
// with a 20-pixel margin whose part outside the input repeats the input's
// border, into YUV, runs the noise reduction on it and writes the tile.
class DenoiseTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override;

    bool rawFlag = false;                        // the layer's source is camera-native data
    std::vector<float> const* levels = nullptr;  // the 28 histogram levels; not owned
    // Set when the tile is a view of the RGB input itself, denoised over its
    // own samples: the input around the tile, copied before any tile was
    // written. A margin of one channel holds the Y of the input there
    // (for a run with no chroma step), else the input's R, G, B.
    bool inPlace = false;
    SharpenMargins margins;
    // Where the tile takes its planes from; null: its own.
    DenoisePlanePool* planePool = nullptr;
    // Where a tile over margins takes its working image from; null: its own.
    StageImagePool* workPool = nullptr;
};

// Whether the run's noise reduction has a luma step and no chroma step: the
// tiles then read only the Y of the input around them.
bool DenoisesLumaOnly(RenderParameters const& parameters, bool rawFlag);

// base + "CFdc" * 0.01 * (100 - base), base 50 for raw sources, else 0.
float ColorNoiseAmount(MediaParams const& params, bool rawFlag);

// The noise reduction's settings for the current layer of the run: the
// strengths, detail and chroma smoothing scaled by the render's size against
// a 7000-pixel long side and by the render scale.
DenoiseParameters DenoiseSettingsFor(RenderParameters const& parameters, bool rawFlag);

// The per-tile work of DenoiseTask. The tile always receives the YUV form of
// the input, denoised when noise reduction of type 2 is on. Running out of
// memory is not hidden: the std::bad_alloc leaves the task, so the pass
// fails with -108 instead of leaving an unwritten tile for the sharpening.
// With margins, tile is a view of source itself, whose samples around the
// tile (as they were before any tile was written) the margins hold; they are
// let go once the tile's working image is made from them. With no chroma
// step the tile reads only the Y around it, makes no working image of three
// channels and takes that Y again for the final mix (the margins go when the
// tile is done). planes (may be null) lends the noise reduction's planes;
// workPool (may be null) the memory of a working image over margins.
void DenoiseDetailTile(RenderParameters const& parameters, std::vector<float> const* levels,
                       ProgressUpdateSink& progress, BFImageBuffer const& source, BFImageBuffer& tile,
                       IntRect const& workingArea, bool rawFlag, SharpenMargins* margins = nullptr,
                       DenoisePlanes* planes = nullptr, StageImagePool* workPool = nullptr);
