#pragma once

#include <memory>
#include <vector>

#include "ProgressUpdateSink.h"
#include "RenderContext.h"

namespace amplon {

template <typename T>
class RenderStage;

// One piece of a stage's work for one block. Run has no result: failure and
// abort leave it as exceptions, which ProcessTask turns into codes.
template <typename T>
class RenderStageTask
{
public:
    RenderStageTask(RenderStage<T>* owner, RenderContext<T>* renderContext) : stage(owner), context(renderContext) {}
    virtual ~RenderStageTask() = default;

    virtual void Run() {}
    virtual std::shared_ptr<ProgressUpdateSink> GetProgressSink() const { return progressSink; }
    virtual void SetProgressSink(std::shared_ptr<ProgressUpdateSink> sink) { progressSink = std::move(sink); }

    RenderStage<T>* stage;
    RenderContext<T>* context;
    // Tasks this one reads the results of: run together with it, it starts
    // only once they have ended (named, never followed).
    std::vector<RenderStageTask<T> const*> after;

protected:
    std::shared_ptr<ProgressUpdateSink> progressSink;
};

} // namespace amplon
