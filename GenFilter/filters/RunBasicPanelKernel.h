#pragma once

class AbortTester;
class BFImageBuffer;
class BasicToneParameters;
class TileRenderStageTask;
struct BasicDngTables;

// One of the kernels in BasicPanelKernels.h.
using BasicPanelKernel = void (*)(BFImageBuffer const* input, BasicDngTables const* dng,
                                  BasicToneParameters const* tone, BFImageBuffer* tile, AbortTester* abort);

// The body of a basic panel strip task: the raw or the rendered kernel, chosen
// by the owning BasicPanelStage's useRawColor, over the task's tile, with an
// abort check before and after.
void RunBasicPanelKernel(TileRenderStageTask& task, BasicPanelKernel raw, BasicPanelKernel rendered);
