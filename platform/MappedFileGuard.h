#pragma once

#include <cstddef>

// Keeps a private file mapping from ending the process when another program
// cuts the file shorter while it is mapped. Touching a page past the file's new
// end raises SIGBUS; for a guarded mapping the handler puts a zero page in its
// place and notes the cut, so the read goes on over zeros and its owner throws
// the result away. Faults outside guarded mappings go to whoever handled SIGBUS
// before (by default they still end the process).
class MappedFileGuard
{
public:
    // A slot for the mapping [begin, begin + size), or -1 when all slots are
    // taken (the caller then reads the file another way).
    static int watch(const void* begin, size_t size);
    // Whether the mapping in that slot met the file's end; the slot is free again.
    static bool release(int slot);
    // Whether the mapping met the file's end so far.
    static bool wasCut(int slot);

    static constexpr int kSlots = 128;
};
