#pragma once

#include "TileRenderStageTask.h"

// Encodes one strip of a float image in linear ProPhoto RGB, in place, into
// ProPhoto RGB: every colour sample v becomes v^(1/1.8), negative samples
// -(-v)^(1/1.8); alpha is left as it is. The basic panel computes in linear
// light, and the film stage and the packing that follow expect ProPhoto.
class ProPhotoGammaTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override;
};
