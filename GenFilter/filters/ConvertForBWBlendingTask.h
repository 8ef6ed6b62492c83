#pragma once

#include "TileRenderStageTask.h"

#include <memory>
#include <vector>

class BFImageBuffer;
class GenerateBaseLayerStage;

// One strip of the black-and-white base of a blending edit: the strip of the
// run's current image turned grey with the default black-and-white
// conversion (whatever the edit's own black-and-white settings), written
// into the pipeline's baseImage as equal red, green and blue with the alpha
// carried over. Reads the stage's two colour transforms; without them (or
// without a base image) the task fails rather than leave its strip unwritten.
class ConvertForBWBlendingTask : public TileRenderStageTask
{
public:
    ConvertForBWBlendingTask(GenerateBaseLayerStage* stage, RenderParameters* parameters);

    void Run() override;

private:
    GenerateBaseLayerStage* m_stage;
};

// One task per horizontal strip of baseImage (stripCount strips at most), in
// strip order; none for an empty base.
std::vector<std::shared_ptr<RenderStageTask>> MakeConvertForBWBlendingTasks(int stripCount,
                                                                            RenderParameters* parameters,
                                                                            BFImageBuffer const& baseImage,
                                                                            GenerateBaseLayerStage* stage);
