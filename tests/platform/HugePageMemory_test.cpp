// Large blocks in huge pages, smaller ones page-aligned, from one allocation
// function that every large buffer of a render uses.
#include <gtest/gtest.h>

#include "HugePageMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint64_t MiB = 1048576;

TEST(HugePageMemory, AlignsLargeBlocksToAHugePageAndOthersToAPage)
{
    struct Case
    {
        uint64_t size;
        uint64_t alignment;  // x86-64: 4 KiB pages, 2 MiB huge pages
    };
    const Case cases[] = {
        {1, 4096},
        {4096 + 1, 4096},
        {8 * MiB - 1, 4096},
        {8 * MiB, 2 * MiB},
        {96 * MiB + 12, 2 * MiB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        void* const block = HugePageMemory::allocate(c.size);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % c.alignment, 0u);
        // Every byte is there to write, the last one too.
        unsigned char* const bytes = static_cast<unsigned char*>(block);
        std::memset(bytes, 0xA5, size_t(c.size));
        EXPECT_EQ(bytes[c.size - 1], 0xA5);
        std::free(block);
    }
}

TEST(HugePageMemory, NothingForNoBytesOrMoreThanTheAddressSpace)
{
    EXPECT_EQ(HugePageMemory::allocate(0), nullptr);
    EXPECT_EQ(HugePageMemory::allocate(uint64_t(1) << 62), nullptr);
}

}  // namespace
