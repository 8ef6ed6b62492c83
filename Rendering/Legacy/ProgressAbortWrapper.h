#pragma once

#include "ProgressAbortDelegate.h"

// Lends a run a caller's abort source that the run does not own: abort
// queries go to the caller's object, progress is dropped. Destroying the
// wrapper leaves the caller's object alone. Its queries come from pool
// threads, so the caller's AbortRequested must be thread-safe.
class ProgressAbortWrapper : public ProgressAbortDelegate
{
public:
    explicit ProgressAbortWrapper(AbortTester* delegate_) : delegate(delegate_) {}

    bool AbortRequested() override { return delegate != nullptr && delegate->AbortRequested(); }
    void ThrowIfAbortRequested() override
    {
        if (delegate != nullptr)
            delegate->ThrowIfAbortRequested();
    }

    AbortTester* delegate = nullptr;  // not owned
};
