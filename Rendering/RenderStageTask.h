#pragma once

#include <memory>

class ProgressUpdateSink;
class RenderParameters;
class RenderStage;

// One unit of a stage's work, run on a pool thread. Reports failure only by
// throwing: RenderAbortException when aborted, std::bad_alloc when out of
// memory, anything else for other failures.
class RenderStageTask
{
public:
    RenderStageTask(RenderStage* stage_, RenderParameters* renderParameters_,
                    std::shared_ptr<ProgressUpdateSink> progressSink_ = nullptr);
    virtual ~RenderStageTask();

    virtual void Run() = 0;
    virtual std::shared_ptr<ProgressUpdateSink> GetProgressSink();
    virtual void SetProgressSink(std::shared_ptr<ProgressUpdateSink> sink);

    RenderStage* stage = nullptr;                    // not owned
    RenderParameters* renderParameters = nullptr;    // not owned
    std::shared_ptr<ProgressUpdateSink> progressSink;
};

using RenderStageTaskPtr = std::shared_ptr<RenderStageTask>;
