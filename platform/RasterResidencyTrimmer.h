#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// Keeps the pages of file-mapped rasters (RasterFileMemory) from piling up in
// the process's resident memory: while any are mapped, a thread of its own
// looks at the process's resident file pages every few milliseconds and
// drops the rasters' pages once they have grown by kResidentFileBytes since
// the first raster was mapped. Threads that work through rasters call
// checkpoint() after each piece of work (a task, a band of rows), which drops
// them as soon as they pile up, however long the machine's load keeps the
// thread waiting; those threads wait while one of them drops. A page touched
// again comes back from the page cache or the file, as it was.
class RasterResidencyTrimmer
{
public:
    static constexpr uint64_t kResidentFileBytes = 256ull << 20;
    static constexpr int kLookEveryMs = 5;

    // The process's trimmer, never destroyed: rasters may live until exit.
    static RasterResidencyTrimmer& instance();

    // A raster was mapped: the thread watches until none is left.
    void watch();
    // How many times the pages were dropped so far.
    uint64_t trims() const;
    // After a piece of work on rasters (a tile, a band of rows): drops their
    // pages now if they piled up, or waits while another thread drops them.
    // An atomic load while no raster is mapped.
    static void checkpoint();

private:
    RasterResidencyTrimmer() = default;
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool started_ = false;
    bool watching_ = false;
    std::atomic<uint64_t> baseline_{0};
    std::atomic<uint64_t> trims_{0};
    std::mutex dropMutex_;
};
