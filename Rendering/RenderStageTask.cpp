/*
 * Keeps what a task works with: the stage and the parameters are plain pointers that must outlive
 * the task, while the progress sink is shared and can be exchanged.
 */
#include "RenderStageTask.h"

#include "ProgressUpdateSink.h"

RenderStageTask::RenderStageTask(RenderStage* stage_, RenderParameters* renderParameters_,
                                 std::shared_ptr<ProgressUpdateSink> progressSink_)
    : stage(stage_), renderParameters(renderParameters_), progressSink(std::move(progressSink_))
{
}

RenderStageTask::~RenderStageTask() = default;

std::shared_ptr<ProgressUpdateSink> RenderStageTask::GetProgressSink()
{
    return progressSink;
}

void RenderStageTask::SetProgressSink(std::shared_ptr<ProgressUpdateSink> sink)
{
    progressSink = std::move(sink);
}
