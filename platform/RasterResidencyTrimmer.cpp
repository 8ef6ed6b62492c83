#include "RasterResidencyTrimmer.h"

#include "ProcessMemory.h"
#include "RasterFileMemory.h"

#include <chrono>
#include <thread>

RasterResidencyTrimmer& RasterResidencyTrimmer::instance()
{
    static auto* trimmer = new RasterResidencyTrimmer();
    return *trimmer;
}

void RasterResidencyTrimmer::watch()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!watching_) {
        // The program's own files (its code, libraries, fonts) stay as they are.
        baseline_ = ProcessMemory::fileResidentBytes();
        watching_ = true;
    }
    if (!started_) {
        started_ = true;
        std::thread([this] { run(); }).detach();
    }
    wake_.notify_one();
}

uint64_t RasterResidencyTrimmer::trims() const
{
    return trims_.load();
}

void RasterResidencyTrimmer::checkpoint()
{
    if (RasterFileMemory::mappedBytes() == 0)
        return;
    RasterResidencyTrimmer& trimmer = instance();
    if (ProcessMemory::fileResidentBytes() <= trimmer.baseline_.load() + kResidentFileBytes)
        return;
    // One thread drops, and the others wait for it here rather than fault
    // in more pages meanwhile: a drop competing with them takes many times
    // as long, while the pages pile up further.
    std::lock_guard<std::mutex> dropping(trimmer.dropMutex_);
    if (ProcessMemory::fileResidentBytes() <= trimmer.baseline_.load() + kResidentFileBytes)
        return;
    RasterFileMemory::dropResidency();
    ++trimmer.trims_;
}

void RasterResidencyTrimmer::run()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return watching_; });
        }
        while (RasterFileMemory::mappedBytes() > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kLookEveryMs));
            checkpoint();
        }
        std::lock_guard<std::mutex> lock(mutex_);
        if (RasterFileMemory::mappedBytes() == 0)
            watching_ = false;
    }
}
