#include "RasterFileMemory.h"

#include "MemoryHeadroom.h"
#include "RasterResidencyTrimmer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace {

std::atomic<uint64_t> smallestBytes{RasterFileMemory::kSmallestBytes};
std::atomic<uint64_t> defaultBudget{RasterFileMemory::kUnknownBudgetBytes};
std::atomic<uint64_t> anonymousBudget{RasterFileMemory::kUnknownBudgetBytes};
// Tests' fixed policies skip the look at the machine's memory.
std::atomic<bool> fixedPolicy{false};
std::atomic<uint64_t> anonymousHeld{0};
std::atomic<bool> processEnabled{false};
std::atomic<bool> enabled{false};

thread_local std::string lastFailure;

std::mutex& blocksMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Never destroyed: rasters may be freed until the process exits.
std::map<void*, uint64_t>& blocks()
{
    static auto* map = new std::map<void*, uint64_t>();
    return *map;
}

// Read without the lock: most blocks freed are no file's.
std::atomic<uint64_t> mappedTotal{0};

bool isFolder(const char* path)
{
    struct stat info;
    return path && *path && ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// A new file nobody else can open: unlinked from its creation where the
// file system allows it, else under a fresh name removed at once.
int createPrivateFile(const std::string& folder)
{
#if defined(O_TMPFILE)
    const int file = ::open(folder.c_str(), O_TMPFILE | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
    if (file >= 0)
        return file;
#endif
    std::string pattern = folder + "/.lumivane-raster-XXXXXX";
    const int named = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (named < 0)
        return -1;
    ::unlink(pattern.c_str());
    return named;
}

std::string megabytes(uint64_t size)
{
    return std::to_string((size + (1u << 20) - 1) >> 20) + " MB";
}

}  // namespace

uint64_t RasterFileMemory::budgetFor(uint64_t headroom)
{
    if (headroom == UINT64_MAX)
        return kUnknownBudgetBytes;
    return headroom / 2;
}

void RasterFileMemory::enable()
{
    defaultBudget = budgetFor(MemoryHeadroom::bytes()) + anonymousHeld.load();
    if (!fixedPolicy.load())
        anonymousBudget = defaultBudget.load();
    processEnabled = true;
    enabled = true;
}

uint64_t RasterFileMemory::anonymousBudgetBytes()
{
    return anonymousBudget.load();
}

bool RasterFileMemory::wanted(uint64_t size)
{
    if (!enabled.load() || size < smallestBytes.load())
        return false;
    if (anonymousHeld.load() + size > anonymousBudget.load())
        return true;
    if (fixedPolicy.load())
        return false;
    // Other programs may have taken memory since the budget was set.
    const uint64_t left = MemoryHeadroom::bytes();
    return left != UINT64_MAX && size > left / 2;
}

void RasterFileMemory::noteAnonymous(uint64_t size, bool taken)
{
    // Counted by the fixed size, so that a block is given back as it was taken.
    if (size < kSmallestBytes)
        return;
    if (taken)
        anonymousHeld += size;
    else
        anonymousHeld -= std::min(size, anonymousHeld.load());
}

void* RasterFileMemory::allocate(uint64_t size)
{
    lastFailure.clear();
    if (size == 0 || size > uint64_t(std::numeric_limits<off_t>::max()))
        return nullptr;
    const std::string where = folder();
    const int file = createPrivateFile(where);
    if (file < 0)
        return nullptr;
    // Reserved now: a mapping of a sparse file would fault on a write once
    // the disk is full.
    const int reserved = ::posix_fallocate(file, 0, off_t(size));
    if (reserved != 0) {
        ::close(file);
        if (reserved == ENOSPC || reserved == EFBIG || reserved == EDQUOT)
            lastFailure = "no room for a temporary image file of " + megabytes(size) + " in " + where + ": "
                + (reserved == ENOSPC ? "the disk is full" : std::strerror(reserved));
        return nullptr;
    }
    void* memory = ::mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    ::close(file);
    if (memory == MAP_FAILED)
        return nullptr;
    {
        std::lock_guard<std::mutex> lock(blocksMutex());
        blocks()[memory] = size;
        mappedTotal += size;
    }
    RasterResidencyTrimmer::instance().watch();
    return memory;
}

bool RasterFileMemory::release(void* memory, uint64_t size)
{
    if (mappedTotal.load() == 0)
        return false;
    {
        std::lock_guard<std::mutex> lock(blocksMutex());
        const auto found = blocks().find(memory);
        if (found == blocks().end())
            return false;
        size = found->second;
        blocks().erase(found);
        mappedTotal -= size;
    }
    // The file goes with its last mapping; its dirty pages are never written.
    ::munmap(memory, size_t(size));
    return true;
}

std::string RasterFileMemory::failure()
{
    return lastFailure;
}

void RasterFileMemory::dropResidency()
{
    // In pieces, each under the lock alone: a block released meanwhile is
    // never advised after its unmapping, and the threads faulting pages in
    // wait for no more than one piece at a time.
    constexpr uint64_t kPieceBytes = 16ull << 20;
    std::vector<std::pair<char*, uint64_t>> pieces;
    {
        std::lock_guard<std::mutex> lock(blocksMutex());
        for (const auto& block : blocks())
            for (uint64_t at = 0; at < block.second; at += kPieceBytes)
                pieces.emplace_back(static_cast<char*>(block.first) + at, std::min(kPieceBytes, block.second - at));
    }
    for (const auto& piece : pieces) {
        std::lock_guard<std::mutex> lock(blocksMutex());
        auto found = blocks().upper_bound(piece.first);
        if (found == blocks().begin())
            continue;
        --found;
        const char* start = static_cast<const char*>(found->first);
        if (piece.first < start + found->second)
            ::madvise(piece.first, size_t(piece.second), MADV_DONTNEED);
    }
}

uint64_t RasterFileMemory::mappedBytes()
{
    return mappedTotal.load();
}

std::string RasterFileMemory::folder()
{
    const char* chosen = std::getenv("TMPDIR");
    if (isFolder(chosen))
        return chosen;
    return isFolder("/var/tmp") ? "/var/tmp" : "/tmp";
}

void RasterFileMemory::setPolicy(uint64_t smallest, uint64_t budget)
{
    smallestBytes = smallest;
    anonymousBudget = budget;
    fixedPolicy = true;
    enabled = true;
}

void RasterFileMemory::restorePolicy()
{
    smallestBytes = kSmallestBytes;
    anonymousBudget = defaultBudget.load();
    fixedPolicy = false;
    enabled = processEnabled.load();
}
