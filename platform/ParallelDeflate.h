#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ParallelTasks;

// Deflate at zlib's default level on all the cores: an input larger than
// pieceBytes is cut into pieces of that size, coded at once, each with the
// end of the piece before as its window, and joined into one zlib stream that
// any inflate reads. The pieces have a fixed size, so the bytes do not depend
// on the machine or on the order the pieces finish.
//
// Several streams share the cores best when their pieces go into one run:
// addTo() puts the pieces of this stream among the tasks, and once the tasks
// have run, finish() joins them. The data must stay alive until then.
class ParallelDeflate
{
public:
    static constexpr size_t pieceBytes = size_t(4) << 20;

    ParallelDeflate(const uint8_t* data, size_t size);
    void addTo(ParallelTasks& tasks);
    // Appends the zlib stream to output; false when zlib failed.
    bool finish(std::vector<uint8_t>& output);

    // Appends the zlib stream of size bytes to output; false when zlib fails.
    static bool deflate(const uint8_t* data, size_t size, std::vector<uint8_t>& output);

private:
    void codePiece(size_t index);

    const uint8_t* data_;
    size_t size_;
    std::vector<std::vector<uint8_t>> pieces_;
    std::vector<unsigned long> checks_;
    std::vector<char> good_;
};
