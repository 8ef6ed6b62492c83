#pragma once

#include <QThread>
#include <QFuture>
#include <QtConcurrentMap>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "BFResult.h"
#include "CombineResults.h"
#include "EventTurns.h"
#include "FinalRenderingAbort.h"
#include "FinalRenderingProgress.h"
#include "ProcessTask.h"
#include "ProgressAbortDelegate.h"
#include "ProgressUpdateSink.h"
#include "RenderStageTask.h"
#include "RenderStageTaskProgress.h"

namespace amplon {

// Runs a stage's tasks on Qt's global thread pool and waits on the calling
// thread, turning its event loop at least every 33 ms. Between turns it asks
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
    QFuture<BFResult> future = QtConcurrent::mappedReduced<BFResult>(
        tasks, ProcessTask<T>(), CombineResults, QtConcurrent::UnorderedReduce | QtConcurrent::SequentialReduce);
    tasks.clear();
    EventTurns turns;
    auto const period = std::chrono::milliseconds(33);
    while (!future.isFinished())
    {
        turns.Now();
        // Short naps, so that a stage that finishes early does not wait out
        // the whole period.
        auto const until = std::chrono::steady_clock::now() + period;
        while (!future.isFinished() && std::chrono::steady_clock::now() < until)
            QThread::usleep(500);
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
    return future.result();
}

} // namespace amplon
