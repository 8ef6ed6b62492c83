// The free memory in blocks of a huge page or more, from the kernel's list
// of free blocks by zone and order (/proc/buddyinfo).
#include <gtest/gtest.h>

#include "FreeHugePages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include <unistd.h>

namespace {

constexpr uint64_t MiB = 1048576;

TEST(FreeHugePages, CountsTheBlocksOfAHugePageAndLargerOutsideTheDmaZone)
{
    struct Case
    {
        const char* text;
        uint64_t pageBytes;
        uint64_t hugePageBytes;
        uint64_t expected;
    };
    // Orders 0..10 of 4 KiB pages; order 9 is 2 MiB, order 10 is 4 MiB.
    const Case cases[] = {
        { "Node 0, zone   Normal  27618   9288   2933   1203    518    494    223    109     42      7      0 \n",
          4096, 2 * MiB, 7 * 2 * MiB },
        { "Node 0, zone    DMA32   2912    856    695    395    307    130     68     54     15      3     18 \n",
          4096, 2 * MiB, 3 * 2 * MiB + 18 * 4 * MiB },
        // Kept for devices.
        { "Node 0, zone      DMA      0      0      0      0      0      0      0      0      1      1      3 \n",
          4096, 2 * MiB, 0 },
        // Zones of two nodes, a movable one among them, without a last newline.
        { "Node 0, zone   Normal 0 0 0 0 0 0 0 0 0 2 1\n"
          "Node 1, zone   Normal 5 0 0 0 0 0 0 0 0 0 3\n"
          "Node 1, zone  Movable 0 0 0 0 0 0 0 0 0 1 0",
          4096, 2 * MiB, (2 * 2 + 4) * MiB + 3 * 4 * MiB + 2 * MiB },
        // 16 KiB pages with 32 MiB huge pages: order 11 and up.
        { "Node 0, zone   Normal 9 9 9 9 9 9 9 9 9 9 9 2 1\n", 16384, 32 * MiB, 2 * 32 * MiB + 64 * MiB },
        // Fewer orders than a huge page needs.
        { "Node 0, zone   Normal 100 100 100\n", 4096, 2 * MiB, 0 },
        // Lines that do not read as a zone's: a word among the counts, a
        // negative count, no zone name, no zone at all.
        { "Node 0, zone   Normal 0 0 0 0 0 0 0 0 0 x 5\n", 4096, 2 * MiB, 0 },
        { "Node 0, zone   Normal 0 0 0 0 0 0 0 0 0 -1 5\n", 4096, 2 * MiB, 0 },
        { "Node 0, zone\n", 4096, 2 * MiB, 0 },
        { "0 0 0 0 0 0 0 0 0 9 9\n", 4096, 2 * MiB, 0 },
        { "", 4096, 2 * MiB, 0 },
        // A count past what 64 bits hold stops at the largest value.
        { "Node 0, zone   Normal 0 0 0 0 0 0 0 0 0 99999999999999999999999 0\n", 4096, 2 * MiB, UINT64_MAX },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FreeHugePages::bytesIn(c.text, std::strlen(c.text), c.pageBytes, c.hugePageBytes), c.expected)
            << c.text;
}

// Zone lines of a machine of many nodes, written to a real file: the whole
// file counts, up to a bound past which only its whole lines do.
TEST(FreeHugePages, ReadsAFileOfManyZonesToItsEnd)
{
    if (::sysconf(_SC_PAGESIZE) != 4096)
        GTEST_SKIP() << "the lines below list 4 KiB pages";
    std::string pattern = ::testing::TempDir() + "buddyinfo-XXXXXX";
    int const file = mkstemp(&pattern[0]);
    ASSERT_GE(file, 0);
    ::close(file);
    // One free 2 MiB block (order 9) a line, 100 bytes a line.
    const std::string line = "Node 0, zone          Normal      0      0      0      0      0      0      0      0      0      1 \n";
    ASSERT_EQ(line.size(), 100u);
    struct Case
    {
        size_t lines;
        uint64_t expected;
    };
    const Case cases[] = {
        { 1, 2 * MiB },
        // Some 80 lines fill the first 8 KiB.
        { 82, 82 * 2 * MiB },
        { 1024, 1024 * 2 * MiB },
        // 10485 whole lines fit in 1 MiB; the 10486th is cut there.
        { 20000, 10485 * 2 * MiB },
    };
    for (const Case& c : cases) {
        {
            std::ofstream out(pattern, std::ios::binary | std::ios::trunc);
            for (size_t i = 0; i < c.lines; ++i)
                out << line;
        }
        EXPECT_EQ(FreeHugePages::bytesInFile(pattern.c_str()), std::optional<uint64_t>(c.expected)) << c.lines;
    }
    std::remove(pattern.c_str());
    EXPECT_EQ(FreeHugePages::bytesInFile(pattern.c_str()), std::nullopt);
}

// What this machine's kernel has free in such blocks lies within its free
// memory.
TEST(FreeHugePages, NoMoreThanTheMachinesFreeMemory)
{
    std::ifstream info("/proc/meminfo");
    std::string name;
    uint64_t kilobytes = 0;
    uint64_t freeBytes = 0;
    std::string unit;
    while (info >> name >> kilobytes >> unit) {
        if (name == "MemFree:") {
            freeBytes = kilobytes * 1024;
            break;
        }
    }
    const std::optional<uint64_t> hugeBytes = FreeHugePages::bytes();
    if (freeBytes == 0 || !hugeBytes)
        GTEST_SKIP() << "no /proc/meminfo or /proc/buddyinfo";
    // Both read at slightly different moments while other processes run.
    EXPECT_LE(*hugeBytes, freeBytes + 256 * MiB);
}

} // namespace
