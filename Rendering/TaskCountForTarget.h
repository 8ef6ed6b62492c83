#pragma once

#include <cstdint>

class BFImageBuffer;

// How many tasks a stage divides its target into. While whole rasters are
// mapped from files (RasterFileMemory: a very large image is rendering), no
// task covers more than kBandBytes of its target, so that the pages each task
// touches are dropped from residency soon after it ends (the task batch's
// checkpoint after every task). Otherwise the stage's own count stands.
class TaskCountForTarget
{
public:
    static constexpr uint64_t kBandBytes = 8ull << 20;

    static int of(int taskCount, const BFImageBuffer& target);
    // Tests only: every target is cut so, into bands of at most rows rows
    // (0 restores the rule above).
    static void forceBandRows(int rows);
};
