/*
 * Sets up the clipping preview: it takes the mode and thresholds at construction, and for each run
 * allocates an output like the input and splits it into strip tasks. The painting itself is done
 * by ClipWarningTask.
 */
#include "ClipWarningStage.h"

#include "BFImageBuffer.h"
#include "ClipWarningTask.h"
#include "DisplayParams.h"
#include "MakeStripTasks.h"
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

// The thresholds are copied now, so later changes to the display parameters do not reach this
// stage.
ClipWarningStage::ClipWarningStage(RenderPipeline* pipeline_, int mode_, DisplayParams const& display)
    : ClipWarningStage(pipeline_, mode_, display.clipBlackThreshold(), display.clipWhiteThreshold())
{
}

std::vector<std::shared_ptr<RenderStageTask>> ClipWarningStage::DivideIntoTasks(int taskCount,
                                                                                RenderParameters* parameters)
{
    // Thrown before currentOutput is replaced, so a failed call leaves the parameters as they
    // were.
    if (!parameters->currentInput)
        throw std::invalid_argument("ClipWarningStage: no input");
    BFImageBuffer const& input = *parameters->currentInput;
    // The output is a buffer of its own, which keeps the warning colours out of the input image.
    parameters->currentOutput = std::make_shared<BFImageBuffer>(input.organization, input.area, input.bytesPerSample);
    return MakeStripTasks<ClipWarningTask>(taskCount, parameters, parameters->currentOutput.get(), this);
}
