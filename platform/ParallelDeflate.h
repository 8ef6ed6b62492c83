#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Deflate at zlib's default level on all the cores: an input larger than
// pieceBytes is cut into pieces of that size, coded at once, each with the
// end of the piece before as its window, and joined into one zlib stream that
// any inflate reads. The pieces have a fixed size, so the bytes do not depend
// on the machine or on the order the pieces finish.
class ParallelDeflate
{
public:
    static constexpr size_t pieceBytes = size_t(4) << 20;

    // Appends the zlib stream of size bytes to output; false when zlib fails.
    static bool deflate(const uint8_t* data, size_t size, std::vector<uint8_t>& output);
};
