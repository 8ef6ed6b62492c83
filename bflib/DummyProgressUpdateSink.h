/*
 * Provides a ProgressUpdateSink that accepts progress values and drops them.
 */
#pragma once

#include "ProgressUpdateSink.h"

// Ignores progress.
class DummyProgressUpdateSink : public ProgressUpdateSink
{
public:
    void UpdateProgress(double) override {}
};
