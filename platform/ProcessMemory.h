#pragma once

#include <cstdint>

// The process's own memory as the system counts it.
class ProcessMemory
{
public:
    // Resident pages that are not a file's: what the heaps and mappings of
    // the program hold, whatever holds them. 0 when the system does not say.
    static uint64_t anonymousResidentBytes();
    // Every resident page of the process, a file's too (its code, the
    // libraries' and the fonts' pages): what a user sees it hold. 0 when the
    // system does not say.
    static uint64_t residentBytes();
    // The resident pages of files and shared memory: the whole less the
    // anonymous part, from one look at the system's count. 0 when the
    // system does not say.
    static uint64_t fileResidentBytes();
};
