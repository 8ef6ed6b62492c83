/*
 * Provides an AbortTester that answers false to every query.
 */
#pragma once

#include "AbortTester.h"

// Never aborts.
class DummyAbortTester : public AbortTester
{
public:
    bool AbortRequested() override { return false; }
};
