#pragma once

#include "BFImageBuffer.h"
#include "RenderParameters.h"

// The parameters of a stage run over the whole of input at full scale, as
// the stage benchmarks call Process directly.
inline RenderParameters WholeImageStageRun(MediaParams* params, AbortTester* abort, const BFImageBufferPtr& input,
                                           int kind, int taskCount)
{
    RenderParameters p;
    p.params = params;
    p.abortTester = abort;
    p.inverseScale = 1.0;
    p.kind = kind;
    p.taskCount = taskCount;
    p.fullSourceArea = input->area;
    p.inputImage = input;
    p.currentInput = input;
    p.stageOutputArea = input->area;
    return p;
}
