#pragma once

#include <cstddef>

// How the C library's allocator is set up for this program, once at its
// start, before any thread is made.
//
// Left to itself the allocator raises its mapping threshold to the largest
// block freed so far, and from then on keeps such blocks in the heap of the
// thread that made them after they are freed. Rasters come and go on many
// threads, each with a heap of its own: freed ones pile up in every heap
// and a batch grows by a file's worth of memory with every file. Blocks
// from a fixed threshold up are mapped alone, so their memory goes back the
// moment they are freed.
class HeapSettings
{
public:
    // Render tiles and whole rasters from here up. Lower, the thumbnails'
    // rasters of a few hundred KB would be mapped too: the heaps would keep
    // less, but mapping each afresh makes the first screen of thumbnails
    // slower.
    static constexpr size_t kMappingThresholdBytes = 1024 * 1024;
    // Free memory at the top of a heap is kept up to this much. A render's
    // tile work frees and takes its scratch blocks again and again: given
    // back every time, each new block would be pages to fault in and clear
    // anew.
    static constexpr size_t kTrimThresholdBytes = 8 * 1024 * 1024;
    // A heap grows by this much more than it needs at once, so a worker's
    // heap reaches its working size in a few steps rather than one system
    // call per block.
    static constexpr size_t kTopPadBytes = 4 * 1024 * 1024;

    // Heaps at most, for a machine of processors: threads beyond them share
    // one. A render runs a hundred threads and more (its workers, and the
    // parallel loops each of them opens); with a heap each, every one of
    // them would fault in memory of its own for the same scratch blocks.
    static int heapCount(int processors);

    static void applyAtStart();
};
