#pragma once

#include <cstddef>

// Reads an open file's first bytes into memory, as many calls as it takes.
class WholeFileRead
{
public:
    // False unless all size bytes from the file's start arrive (a file cut
    // shorter meanwhile, a read error).
    static bool into(int fd, unsigned char* to, size_t size);
};
