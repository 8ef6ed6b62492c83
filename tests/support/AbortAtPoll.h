#pragma once

#include "AbortTester.h"

// Requests abort from the given poll on, counting the polls it is asked.
class AbortAtPoll : public AbortTester
{
public:
    explicit AbortAtPoll(int at) : at(at) {}
    bool AbortRequested() override { return ++polls >= at; }
    int polls = 0;

private:
    int at;
};
