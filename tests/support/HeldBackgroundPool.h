#pragma once
// The shared background pool held for a test, so work queued on it (the
// camera profiles' load, say) cannot start.
#include "BackgroundComputation.h"
#include "HeldThreadPool.h"

// Holds every thread of the shared background pool, and with them the
// camera profiles' load queued after, until released.
class HeldBackgroundPool : public HeldThreadPool
{
public:
    HeldBackgroundPool()
        : HeldThreadPool(BackgroundComputation::threadPool())
    {
    }
};
