#pragma once

#include <stdexcept>

// Thrown by a call whose wait for the answer was given up at the caller's
// request (ProxyBase::cancelWaitingCalls). The channel stays usable.
class CallCancelled : public std::runtime_error
{
public:
    CallCancelled() : std::runtime_error("The call was cancelled.") {}
};
