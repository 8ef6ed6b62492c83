// The process's resident memory, all of it and the anonymous part, beside
// the kernel's own account of them in /proc/self/status.
#include <gtest/gtest.h>

#include "ProcessMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Reads one field of the kernel's account, given in kB, as bytes: "VmRSS:" before "1000 kB" gives
// 1024000. The field name is passed with its colon so that it matches a whole name, and a field
// that is not there gives 0.
uint64_t statusBytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stoull(line.substr(field.size())) * 1024;
    return 0;
}

uint64_t rssAnonBytes()
{
    return statusBytes("RssAnon:");
}

// Both parts are added because a mapped file's pages count as shared memory when the temporary
// folder is a tmpfs, and as file pages otherwise.
uint64_t fileAndSharedBytes()
{
    return statusBytes("RssFile:") + statusBytes("RssShmem:");
}

TEST(ProcessMemory, FollowsTheKernelsAnonymousResidentMemory)
{
    constexpr uint64_t MB = 1048576;
    const uint64_t before = ProcessMemory::anonymousResidentBytes();
    ASSERT_GT(before, 0u);
    // The two figures are read at different moments, so they may differ by a little; 8 MB is the
    // room given.
    EXPECT_NEAR(double(before), double(rssAnonBytes()), double(8 * MB));
    {
        // Written, so resident; the kernel counts pages of this process only.
        const std::vector<char> block(96 * MB, 1);
        const uint64_t with = ProcessMemory::anonymousResidentBytes();
        EXPECT_GE(with, before + 90 * MB);
        EXPECT_NEAR(double(with), double(rssAnonBytes()), double(8 * MB));
        // Reading the block after the measurements keeps it in use until they are taken.
        ASSERT_EQ(block[48 * MB], 1);
    }
    // A block still counted after its release would add 96 MB, far over the 16 allowed.
    EXPECT_LT(ProcessMemory::anonymousResidentBytes(), before + 16 * MB);
}

TEST(ProcessMemory, CountsAFilesPagesInTheWholeResidentMemoryOnly)
{
    constexpr uint64_t MB = 1048576;
    const uint64_t before = ProcessMemory::residentBytes();
    const uint64_t anonymousBefore = ProcessMemory::anonymousResidentBytes();
    const uint64_t fileBefore = ProcessMemory::fileResidentBytes();
    ASSERT_GT(before, anonymousBefore);
    EXPECT_NEAR(double(before), double(statusBytes("VmRSS:")), double(8 * MB));
    EXPECT_NEAR(double(fileBefore), double(fileAndSharedBytes()), double(8 * MB));

    // mkstemp writes the final name into this string, hence the writable data().
    std::string path = (std::getenv("TMPDIR") ? std::string(std::getenv("TMPDIR")) : std::string("/tmp"))
        + "/ProcessMemoryXXXXXX";
    const int file = ::mkstemp(path.data());
    ASSERT_GE(file, 0);
    ::unlink(path.c_str());
    const std::vector<char> chunk(MB, 'x');
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(::write(file, chunk.data(), chunk.size()), ssize_t(chunk.size()));
    // The mapping keeps the file's contents reachable although the name is already unlinked and
    // the descriptor is closed next.
    void* mapped = ::mmap(nullptr, 64 * MB, PROT_READ, MAP_SHARED, file, 0);
    ::close(file);
    ASSERT_NE(mapped, MAP_FAILED);
    // Read, so resident: every page of the file is the file's.
    const auto* bytes = static_cast<const volatile char*>(mapped);
    int sum = 0;
    // One byte in each 4096 touches every page, and the volatile access keeps the reads from being
    // dropped. The 16384 reads of 'x' (120) add up to 1966080, well within an int.
    for (uint64_t offset = 0; offset < 64 * MB; offset += 4096)
        sum += bytes[offset];
    EXPECT_EQ(sum, 'x' * int(64 * MB / 4096));
    EXPECT_GE(ProcessMemory::residentBytes(), before + 60 * MB);
    // The mapped 64 MB may not show here: pages that are only read from a shared mapping never
    // become anonymous.
    EXPECT_LT(ProcessMemory::anonymousResidentBytes(), anonymousBefore + 8 * MB);
    EXPECT_NEAR(double(ProcessMemory::residentBytes()), double(statusBytes("VmRSS:")), double(8 * MB));
    // The file's pages are in the file part.
    EXPECT_GE(ProcessMemory::fileResidentBytes(), fileBefore + 60 * MB);
    EXPECT_NEAR(double(ProcessMemory::fileResidentBytes()), double(fileAndSharedBytes()), double(8 * MB));
    ::munmap(mapped, 64 * MB);
}

} // namespace
