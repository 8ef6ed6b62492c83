#pragma once

#include <atomic>

#include "AbortTester.h"
#include "ProgressUpdateSink.h"

// One object a controller hands to a worker as its abort source and its progress
// sink. The flag is written by the controller and polled by workers without a
// lock. Subclasses show or forward progress and react to abort requests.
class ProgressAbortDelegate : public AbortTester, public ProgressUpdateSink
{
public:
    ProgressAbortDelegate() = default;
    ProgressAbortDelegate(ProgressAbortDelegate const&) = delete;
    ProgressAbortDelegate& operator=(ProgressAbortDelegate const&) = delete;

    bool AbortRequested() override { return abortFlag.load(std::memory_order_acquire); }
    void UpdateProgress(double) override {}
    // Called by SetAbortRequested after the flag was stored, also when unchanged.
    virtual void AbortRequestedChanged(bool) {}
    ~ProgressAbortDelegate() override = default;

    void SetAbortRequested(bool value)
    {
        abortFlag.store(value, std::memory_order_release);
        AbortRequestedChanged(value);
    }

    std::atomic<bool> abortFlag{false};
};
