#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "BFImageBuffer.h"
#include "OutputRowSink.h"

namespace amplon {

// The strips of an output, finished in any order on any threads, handed to
// a sink top to bottom: a strip goes as soon as every strip above it has
// gone, from the thread that finished the last of them, and is let go of
// then. A strip may be made of pieces side by side (the tiles of a row),
// each telling when it is done: the strip is done with its last piece. Once
// the sink has failed nothing more goes to it.
class OrderedRowDelivery
{
public:
    OrderedRowDelivery(std::shared_ptr<OutputRowSink> sink, size_t strips, int piecesPerStrip = 1);

    // A piece of strip index (0 the top) is done; rows is the whole strip.
    // Throws what the sink threw while this thread handed it rows.
    void Finished(size_t index, std::shared_ptr<BFImageBuffer> rows);

    // A strip failed to render: nothing more goes to the sink and the
    // strips held for it are let go of.
    void Abandon();

    // The sink or a strip has failed; the strips still to render need not.
    bool Failed() const;

private:
    // Called with the mutex held.
    void DropWaiting();

    std::shared_ptr<OutputRowSink> sink;
    std::vector<std::shared_ptr<BFImageBuffer>> waiting;
    // The pieces of each strip still rendering.
    std::vector<int> unfinished;
    size_t next = 0;
    // One thread hands rows over at a time; the others leave theirs waiting.
    bool delivering = false;
    bool failed = false;
    mutable std::mutex mutex;
};

} // namespace amplon
