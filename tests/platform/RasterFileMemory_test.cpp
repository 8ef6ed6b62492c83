// Rasters mapped from private temporary files: their contents survive
// dropping their pages from residency, the files are nobody else's, and a
// disk without room is a failure with its reason, never a fault later.
#include <gtest/gtest.h>

#include "ProcessMemory.h"
#include "RasterFileMemory.h"
#include "RasterResidencyTrimmer.h"

#include <dirent.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr uint64_t MB = 1048576;

uint64_t residentFileBytes()
{
    return ProcessMemory::residentBytes() - ProcessMemory::anonymousResidentBytes();
}

void fill(unsigned char* block, uint64_t size)
{
    for (uint64_t i = 0; i < size; i += 4096)
        block[i] = static_cast<unsigned char>(i / 4096 * 7);
}

bool holds(const unsigned char* block, uint64_t size)
{
    for (uint64_t i = 0; i < size; i += 4096)
        if (block[i] != static_cast<unsigned char>(i / 4096 * 7))
            return false;
    return true;
}

// Names in the folder that look like the reader's raster files.
int namedRasterFiles(const std::string& folder)
{
    int count = 0;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            count += std::strncmp(entry->d_name, ".lumivane-raster-", 17) == 0 ? 1 : 0;
        closedir(dir);
    }
    return count;
}

TEST(RasterFileMemory, ABlockKeepsItsContentsWhenItsPagesAreDropped)
{
    constexpr uint64_t size = 96 * MB;
    auto* block = static_cast<unsigned char*>(RasterFileMemory::allocate(size));
    ASSERT_NE(block, nullptr) << RasterFileMemory::failure();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 4096, 0u);
    EXPECT_GE(RasterFileMemory::mappedBytes(), size);
    const uint64_t before = residentFileBytes();
    fill(block, size);
    EXPECT_GT(residentFileBytes(), before + size / 2);
    RasterFileMemory::dropResidency();
    EXPECT_LT(residentFileBytes(), before + size / 4);
    EXPECT_TRUE(holds(block, size));
    EXPECT_TRUE(RasterFileMemory::release(block, size));
    EXPECT_EQ(RasterFileMemory::mappedBytes(), 0u);
}

TEST(RasterFileMemory, LeavesNoNameInItsFolder)
{
    const std::string folder = RasterFileMemory::folder();
    const int before = namedRasterFiles(folder);
    void* block = RasterFileMemory::allocate(4 * MB);
    ASSERT_NE(block, nullptr) << RasterFileMemory::failure();
    EXPECT_EQ(namedRasterFiles(folder), before);
    RasterFileMemory::release(block, 4 * MB);
}

TEST(RasterFileMemory, ReleaseRefusesMemoryItDidNotGive)
{
    int local = 0;
    EXPECT_FALSE(RasterFileMemory::release(&local, sizeof local));
}

// Only a run that turned file mapping on (the batch) maps any block.
TEST(RasterFileMemory, OnlyLargeBlocksBeyondTheAnonymousBudgetGoToFiles)
{
    EXPECT_FALSE(RasterFileMemory::wanted(64 * 1024 * MB));
    RasterFileMemory::enable();
    const uint64_t budget = RasterFileMemory::anonymousBudgetBytes();
    ASSERT_GE(budget, 2 * RasterFileMemory::kSmallestBytes);
    EXPECT_FALSE(RasterFileMemory::wanted(RasterFileMemory::kSmallestBytes - 4096));
    EXPECT_FALSE(RasterFileMemory::wanted(budget / 4));
    EXPECT_TRUE(RasterFileMemory::wanted(budget + 4096));
    RasterFileMemory::noteAnonymous(budget / 2, true);
    EXPECT_TRUE(RasterFileMemory::wanted(budget / 2 + 4096));
    RasterFileMemory::noteAnonymous(budget / 2, false);
    EXPECT_FALSE(RasterFileMemory::wanted(budget / 4));
}

// The budget is half of what the machine and the process's limits leave:
// a process held to 3 GB of address space beyond what it has mapped keeps
// at most 1.5 GB of rasters in ordinary memory, and sends a block that
// would not fit to a file.
TEST(RasterFileMemory, TheBudgetFollowsTheAddressSpaceLimit)
{
    EXPECT_EQ(RasterFileMemory::budgetFor(4096 * MB), 2048 * MB);
    EXPECT_EQ(RasterFileMemory::budgetFor(UINT64_MAX), RasterFileMemory::kUnknownBudgetBytes);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        uint64_t mapped = 0;
        if (FILE* status = std::fopen("/proc/self/status", "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, status))
                if (std::sscanf(line, "VmSize: %lu kB", &mapped) == 1)
                    mapped *= 1024;
            std::fclose(status);
        }
        rlimit limit{rlim_t(mapped + 3072 * MB), rlim_t(mapped + 3072 * MB)};
        if (mapped == 0 || setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(2);
        RasterFileMemory::enable();
        const uint64_t budget = RasterFileMemory::anonymousBudgetBytes();
        const bool bounded = budget <= 1536 * MB && budget >= 1024 * MB;
        _exit(bounded && RasterFileMemory::wanted(1600 * MB) && !RasterFileMemory::wanted(512 * MB) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(RasterFileMemory, ADiskWithoutRoomIsAFailureWithItsReason)
{
    // A file size limit stands in for a full disk, in a child of its own.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{8 * MB, 8 * MB};
        setrlimit(RLIMIT_FSIZE, &limit);
        void* block = RasterFileMemory::allocate(64 * MB);
        const std::string why = RasterFileMemory::failure();
        _exit(block == nullptr && why.find("no room for a temporary image file of 64 MB") == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(RasterFileMemory::failure().empty());
}

TEST(RasterResidencyTrimmer, DropsTheRastersPagesOnceTheyPileUp)
{
    constexpr uint64_t size = RasterResidencyTrimmer::kResidentFileBytes * 2;
    auto* block = static_cast<unsigned char*>(RasterFileMemory::allocate(size));
    ASSERT_NE(block, nullptr) << RasterFileMemory::failure();
    const uint64_t trimsBefore = RasterResidencyTrimmer::instance().trims();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Written over and over until the trimmer has dropped them once.
    while (RasterResidencyTrimmer::instance().trims() == trimsBefore && std::chrono::steady_clock::now() < limit) {
        fill(block, size);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GT(RasterResidencyTrimmer::instance().trims(), trimsBefore);
    EXPECT_TRUE(holds(block, size));
    RasterFileMemory::release(block, size);
}

}  // namespace
