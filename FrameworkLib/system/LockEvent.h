#pragma once

#include "LockEventBase.h"

// The answer event for watchers of locks on LockData.
template <class LockData>
class LockEvent : public LockEventBase
{
public:
    explicit LockEvent(Kind kind)
        : LockEventBase(kind)
    {
    }
};
