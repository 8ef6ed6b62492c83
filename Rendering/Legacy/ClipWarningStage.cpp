#include "ClipWarningStage.h"

#include "BFImageBuffer.h"
#include "ClipWarningTask.h"
#include "RenderParameters.h"

#include <stdexcept>

ClipWarningStage::ClipWarningStage(RenderPipeline* pipeline_, int mode_, float shadowThreshold_,
                                   float highlightThreshold_)
    : RenderStage(pipeline_, QStringLiteral("ClipWarning")),
      mode(mode_),
      shadowThreshold(shadowThreshold_),
      highlightThreshold(highlightThreshold_)
{
}

std::vector<std::shared_ptr<RenderStageTask>> ClipWarningStage::DivideIntoTasks(int taskCount,
                                                                                RenderParameters* parameters)
{
    std::vector<std::shared_ptr<RenderStageTask>> tasks;
    if (!parameters->currentInput)
        throw std::invalid_argument("ClipWarningStage: no input");
    BFImageBuffer const& input = *parameters->currentInput;
    parameters->currentOutput = std::make_shared<BFImageBuffer>(input.organization, input.area, input.bytesPerSample);
    BFImageBuffer& output = *parameters->currentOutput;
    if (output.area.IsEmpty())
        return tasks;
    std::vector<IntRect> const strips =
        output.area.DivideIntoHorizontalStrips(static_cast<unsigned int>(taskCount > 0 ? taskCount : 1));
    for (size_t i = 0; i < strips.size(); ++i)
    {
        auto task = std::make_shared<ClipWarningTask>(this, parameters);
        task->tile = std::make_shared<BFImageBuffer>(output, strips[i]);
        task->tileIndex = static_cast<int>(i);
        task->tileCount = static_cast<int>(strips.size());
        tasks.push_back(task);
    }
    return tasks;
}
