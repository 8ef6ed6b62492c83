/*
 * Checks the pool that keeps freed raster memory for reuse: the byte sizes it serves, reuse across
 * threads, and the bound on what it keeps. Image buffers reach it indirectly, while the last test
 * takes and gives blocks itself, handing each back with the size it was taken with.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "BFImageBuffer.h"
#include "PixelOrganization.h"
#include "RasterBlockPool.h"

namespace {

PixelOrganization Rgb() { return PixelOrganization(ColorModelRGB, 3, false); }

TEST(RasterBlockPool, ServesRastersOfAFewHundredKilobytesOnly)
{
    struct Case
    {
        const char* name;
        uint64_t bytes;
        bool served;
    };
    // The lower limit is included and the upper one is not. 320 * 213 * 4 = 272640 bytes is just
    // above the 262144 of 256 KB, while 160 * 107 * 3 = 51360 is far below.
    const Case cases[] = {
        {"160 x 107 RGB, 8 bits", 160 * 107 * 3, false},
        {"just under 256 KB", 256 * 1024 - 1, false},
        {"256 KB", 256 * 1024, true},
        {"320 x 213 RGBA, 8 bits", 320 * 213 * 4, true},
        {"320 x 213 RGB, 16 bits", 320 * 213 * 6, true},
        {"just under 1 MB", 1024 * 1024 - 1, true},
        {"1 MB", 1024 * 1024, false},
        {"24 MP RGB, 16 bits", 6000ull * 4000 * 6, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RasterBlockPool::serves(c.bytes), c.served) << c.name;
}

TEST(RasterBlockPool, ARasterFreedOnOneThreadServesTheNextOfAboutItsSizeOnAnother)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "under a sanitizer its allocator serves every raster";
#endif
    void* freedAt = nullptr;
    std::thread decoder([&] {
        BFImageBuffer raster(Rgb(), IntRect(0, 0, 320, 213), 2, false);
        std::memset(raster.data, 7, raster.bufferSize);
        // Only the address is kept for comparison; the raster dies with the lambda, so its block
        // is free once join returns.
        freedAt = raster.data;
    });
    decoder.join();
    // Three rows fewer: a smaller page count, the same block.
    BFImageBuffer next(Rgb(), IntRect(0, 0, 320, 210), 2, false);
    EXPECT_EQ(next.data, freedAt);
    // Writes the buffer to its last byte, to show that the reused block is large enough.
    std::memset(next.data, 9, next.bufferSize);
    EXPECT_EQ(static_cast<unsigned char*>(next.data)[next.bufferSize - 1], 9);
}

TEST(RasterBlockPool, KeepsFreedBlocksUpToItsBoundAndGivesTheRestBackAndThemOnRelease)
{
    RasterBlockPool& pool = RasterBlockPool::instance();
    const uint64_t size = 400 * 1024;
    std::vector<void*> blocks;
    // Takes at least twice the bound, so that giving everything back must overflow it.
    for (uint64_t taken = 0; taken < 2 * RasterBlockPool::kKeptBytes; taken += size) {
        blocks.push_back(pool.take(size));
        ASSERT_NE(blocks.back(), nullptr);
        std::memset(blocks.back(), 1, size);
    }
    for (void* block : blocks)
        pool.give(block, size);
    EXPECT_LE(pool.keptBytes(), RasterBlockPool::kKeptBytes);
    // What is kept lies within one block of the bound, so the pool does not stop keeping blocks
    // too early.
    EXPECT_GE(pool.keptBytes() + size, RasterBlockPool::kKeptBytes);
    pool.releaseKept();
    EXPECT_EQ(pool.keptBytes(), 0u);
}

} // namespace
