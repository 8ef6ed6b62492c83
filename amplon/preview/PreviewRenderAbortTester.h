#pragma once

#include <atomic>

#include "AbortTester.h"

namespace amplon {

// The stop flag a preview tile's tasks test: written on the GUI thread,
// read by the workers.
class PreviewRenderAbortTester : public AbortTester
{
public:
    bool AbortRequested() override { return flag.load(std::memory_order_relaxed) != 0; }
    void Set(bool stop) { flag.store(stop ? 1 : 0, std::memory_order_relaxed); }

private:
    std::atomic<int> flag{0};
};

} // namespace amplon
