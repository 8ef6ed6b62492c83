#pragma once

#include "TileRenderStageTask.h"

#include <memory>

class BFImageBuffer;

// One square of a clarity pass: runs the local-contrast filter over the
// square, reading a neighbourhood of the clarity radius around it and writing
// only the square (the task's tile).
//
// The squares' neighbourhoods overlap, so the image they read must be one that
// no square of the pass writes: the stage sets source to such a snapshot.
// Without a source the task reads the run's current input.
class ClarityTask : public TileRenderStageTask
{
public:
    ClarityTask(RenderStage* stage, RenderParameters* parameters);

    void Run() override;

    // Layer 0 of a camera-raw source (the effective clarity's legacy offset).
    bool legacyRaw = false;
    std::shared_ptr<BFImageBuffer> source;
};
