#pragma once

#include <string>
#include <unistd.h>

// Names of shared objects that no other test process uses at the same time.
inline std::string uniqueTestName(const std::string& prefix)
{
    static int counter = 0;
    return prefix + "t" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
}
