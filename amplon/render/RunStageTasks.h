#pragma once

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "BFResult.h"
#include "EventTurns.h"
#include "FinalRenderingAbort.h"
#include "FinalRenderingProgress.h"
#include "ProgressAbortDelegate.h"
#include "ProgressUpdateSink.h"
#include "RenderStageTask.h"
#include "RenderStageTaskProgress.h"
#include "StageTaskRun.h"

namespace amplon {

// Runs a stage's tasks (or those of two stages run together) on Qt's global
// thread pool and waits on the calling thread, turning its event loop at
// least every 33 ms. Between turns it asks
// the delegate whether the user aborted (and sets the final-rendering abort
// flag if so), sends the slowest task's progress to the stage's range and
// the render's progress to the delegate. A delegate that throws counts as an
// abort request. Tasks learn of an abort only at their own tests.
template <typename T>
BFResult RunStageTasks(std::vector<std::shared_ptr<RenderStageTask<T>>> tasks, ProgressUpdateSink& stageRange,
                       FinalRenderingProgress const& progress, ProgressAbortDelegate* delegate)
{
    std::vector<std::shared_ptr<RenderStageTaskProgress>> sinks;
    sinks.reserve(tasks.size());
    for (auto const& task : tasks)
    {
        auto sink = std::make_shared<RenderStageTaskProgress>();
        task->SetProgressSink(sink);
        sinks.push_back(sink);
    }
    if (tasks.empty())
        return BFResult(BFResult::kSuccess);
    auto run = std::make_shared<StageTaskRun<T>>(std::move(tasks));
    run->Start();
    EventTurns turns;
    for (;;)
    {
        turns.Now();
        // Wakes at once when the last task ends, else after the period.
        if (run->WaitFor(std::chrono::milliseconds(33)))
            break;
        if (FinalRenderingAbort::IsSet())
            continue;
        try
        {
            if (delegate && delegate->AbortRequested())
                FinalRenderingAbort::Set();
            double slowest = 1.0;
            for (auto const& sink : sinks)
                slowest = std::min(slowest, sink->Value());
            stageRange.UpdateProgress(slowest);
            if (delegate)
                delegate->UpdateProgress(progress.Reported() / 1000.0);
        }
        catch (...)
        {
            FinalRenderingAbort::Set();
        }
    }
    BFResult const result = run->Result();
    run->Release();
    return result;
}

} // namespace amplon
