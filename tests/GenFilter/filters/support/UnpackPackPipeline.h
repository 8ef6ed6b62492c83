#pragma once

#include "PackStage.h"
#include "RenderPipeline.h"
#include "UnpackStage.h"

#include <memory>

// Only the two ends of the full edit: the source unpacked into the working
// image and packed into the destination.
class UnpackPackPipeline : public RenderPipeline
{
public:
    void BuildStages(const MediaParams&, int) override
    {
        ReleaseStages();
        stages.push_back(std::make_shared<UnpackStage>(this));
        stages.push_back(std::make_shared<PackStage>(this));
        NumberStages();
    }
};
