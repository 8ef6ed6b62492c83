#pragma once

#include "ProgressAbortDelegate.h"

namespace amplon {

// Progress and abort of a batch: the image being rendered (UpdateProgress)
// and the whole batch (UpdateOverallProgress), both 0 .. 1.
class BatchProgress : public ProgressAbortDelegate
{
public:
    virtual void UpdateOverallProgress(double) {}
};

} // namespace amplon
