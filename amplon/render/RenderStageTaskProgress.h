#pragma once

#include <atomic>

#include "ProgressUpdateSink.h"

namespace amplon {

// A task's own progress: the task stores, the waiting thread reads. Atomic
// (relaxed), because the two run on different threads; no ordering is needed
// beyond the value itself.
class RenderStageTaskProgress : public ProgressUpdateSink
{
public:
    void UpdateProgress(double fraction) override { value.store(fraction, std::memory_order_relaxed); }
    double Value() const { return value.load(std::memory_order_relaxed); }

private:
    std::atomic<double> value{0.0};
};

} // namespace amplon
