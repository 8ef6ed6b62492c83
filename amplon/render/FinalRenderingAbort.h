#pragma once

#include <atomic>

#include "AbortTester.h"

namespace amplon {

// The abort tester of final renders: every instance reads one process-wide
// flag, which the driver clears when a render starts and its wait loop sets
// when the user asks to stop. Atomic, since tasks read it on other threads.
class FinalRenderingAbort : public AbortTester
{
public:
    bool AbortRequested() override { return IsSet(); }

    static bool IsSet() { return flag.load(std::memory_order_relaxed); }
    static void Set() { flag.store(true, std::memory_order_relaxed); }
    static void Clear() { flag.store(false, std::memory_order_relaxed); }

private:
    static std::atomic<bool> flag;
};

} // namespace amplon
