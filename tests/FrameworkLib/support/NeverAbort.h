#pragma once

#include "AbortTester.h"

// An abort tester that never asks to stop.
class NeverAbort : public AbortTester
{
public:
    bool AbortRequested() override { return false; }
};
