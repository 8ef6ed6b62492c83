#pragma once

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

// The Qt library's own definition of a function this program defines again
// (by its mangled name), to hand a call on to; aborts when there is none.
template <typename Function>
Function qtFunction(const char* symbol)
{
    void* found = dlvsym(RTLD_NEXT, symbol, "Qt_5");
    if (!found) {
        std::fprintf(stderr, "ThreadSanitizer annotations: %s not found in the Qt libraries\n", symbol);
        std::abort();
    }
    return reinterpret_cast<Function>(found);
}
