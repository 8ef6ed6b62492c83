#pragma once

#include "ProgressAbortDelegate.h"

namespace amplon {

// The abort source of the window's background thumbnail renders: set when
// the window closes while one runs, so it stops instead of finishing for no
// one. Progress goes nowhere.
class LowPriorityAbort : public ProgressAbortDelegate
{
public:
    void UpdateProgress(double) override {}
};

} // namespace amplon
