#pragma once

// A lock that both the in-process and the named (inter-process) mutex offer.
class IMutex
{
public:
    virtual void lock() = 0;
    virtual void unlock() = 0;
    virtual ~IMutex() = default;
};
