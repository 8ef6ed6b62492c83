#pragma once

#include <functional>

// A selector whose registered handler is empty.
class EmptyHandlerCall : public std::bad_function_call
{
public:
    const char* what() const noexcept override { return "call to empty boost::function"; }
};
