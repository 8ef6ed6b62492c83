#pragma once

#include "RenderAbortException.h"

// Polled by workers; throws RenderAbortException once an abort was requested.
class AbortTester
{
public:
    virtual bool AbortRequested() = 0;
    virtual void ThrowIfAbortRequested()
    {
        if (AbortRequested())
            throw RenderAbortException();
    }
    virtual ~AbortTester() = default;
};
