#pragma once

#include <exception>
#include <memory>
#include <new>

#include "BFResult.h"
#include "RenderAbortException.h"
#include "RenderStageTask.h"

namespace amplon {

// The map step of a stage's tasks: runs one task and turns how it ended into
// a code (0 done, 1 aborted, -108 out of memory, -1 anything else). Nothing
// escapes to the thread pool.
template <typename T>
struct ProcessTask
{
    using result_type = BFResult;

    BFResult operator()(std::shared_ptr<RenderStageTask<T>> const& task) const
    {
        try
        {
            task->Run();
            return BFResult(BFResult::kSuccess);
        }
        catch (RenderAbortException const&)
        {
            return BFResult(BFResult::kAborted);
        }
        catch (std::bad_alloc const&)
        {
            return BFResult(BFResult::kOutOfMemory);
        }
        catch (...)
        {
            return BFResult(BFResult::kFailure);
        }
    }
};

} // namespace amplon
