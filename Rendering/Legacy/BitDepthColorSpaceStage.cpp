#include "BitDepthColorSpaceStage.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "PixelOrganization.h"
#include "RenderParameters.h"
#include "TileRenderStageTask.h"

#include <stdexcept>

class BitDepthColorSpaceStage::ThisTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override
    {
        renderParameters->abortTester->ThrowIfAbortRequested();
        auto* owner = static_cast<BitDepthColorSpaceStage*>(stage);
        BFImageBuffer const& input = *renderParameters->currentInput;
        if (!owner->transform)
        {
            if (owner->conversionNeeded)
                throw std::runtime_error("overlay: no colour transform for the overlay's colour space");
            tile->CopyFrom(input.area, input);
            return;
        }
        if (!ColorManager::transformImage(owner->transform, input, *tile))
            throw std::runtime_error("overlay: colour conversion refused the images");
    }
};

BitDepthColorSpaceStage::BitDepthColorSpaceStage(RenderPipeline* pipeline)
    : RenderStage(pipeline, QStringLiteral("BitDepthColorSpace"))
{
}

std::vector<std::shared_ptr<RenderStageTask>> BitDepthColorSpaceStage::DivideIntoTasks(int taskCount,
                                                                                       RenderParameters* p)
{
    BFImageBuffer const& input = *p->currentInput;
    BFImageBuffer const& target = *p->outputImage;
    p->currentOutput = std::make_shared<BFImageBuffer>(target.organization, input.area, target.bytesPerSample, false);
    BFImageBuffer const& output = *p->currentOutput;

    conversionNeeded = input.bytesPerSample != output.bytesPerSample ||
                       input.organization.colorSpace != ColorManager::kProPhotoRGB;
    if (conversionNeeded)
    {
        ColorManager& manager = ColorManager::instance();
        transform = manager.getColorTransform(manager.profileFor(input.organization),
                                              input.bytesPerSample,
                                              input.maxValue,
                                              input.organization.hasAlpha,
                                              manager.standardProfile(ColorManager::kProPhotoRGB),
                                              output.bytesPerSample,
                                              output.maxValue,
                                              output.organization.hasAlpha,
                                              0,
                                              false);
    }

    std::vector<std::shared_ptr<RenderStageTask>> tasks;
    if (output.area.IsEmpty())
        return tasks;
    std::vector<IntRect> const strips =
        output.area.DivideIntoHorizontalStrips(static_cast<unsigned>(taskCount > 0 ? taskCount : 1));
    for (size_t i = 0; i < strips.size(); ++i)
    {
        auto task = std::make_shared<ThisTask>(this, p);
        task->tile = std::make_shared<BFImageBuffer>(output, strips[i]);
        task->tileIndex = int(i);
        task->tileCount = int(strips.size());
        tasks.push_back(task);
    }
    return tasks;
}
