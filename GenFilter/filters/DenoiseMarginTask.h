#pragma once

#include "DetailPanelSharpenTask.h"
#include "IntRect.h"
#include "RenderStageTask.h"

class BFImageBuffer;

// The Y of the float RGB input around tile, depth deep, as it is now, one
// float a pixel: all that a denoise tile with no chroma step reads there.
SharpenMargins LumaMarginsAround(BFImageBuffer const& input, IntRect const& tile, int depth);

// Copies of the samples of input around tile, depth deep, as they are now.
SharpenMargins SampleMarginsAround(BFImageBuffer const& input, IntRect const& tile, int depth);

// Takes the margins of one tile of an image worked over itself: the Y alone
// for a denoise tile with no chroma step, else every sample. The margins of
// every tile are taken, side by side, before any tile is written.
// Run throws std::logic_error when image or margins is not set.
class DenoiseMarginTask : public RenderStageTask
{
public:
    using RenderStageTask::RenderStageTask;

    void Run() override;

    BFImageBuffer const* image = nullptr;  // not owned
    IntRect tile;
    int depth = 0;
    bool lumaOnly = true;
    SharpenMargins* margins = nullptr;     // not owned; where they go
};
