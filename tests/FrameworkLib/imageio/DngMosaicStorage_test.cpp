#include "DngMosaicStorage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <thread>

// A piece that throws (memory running out in a tile's decoding) fails the
// read in the caller instead of ending the process, on one thread or
// several, and the pieces not yet taken are left.
TEST(DngMosaicStorage, APieceThatThrowsFailsTheReadInTheCaller)
{
    for (int threads : {1, 4}) {
        std::atomic<int> read{0};
        EXPECT_THROW(DngMosaicStorage::readPieces(1000, threads,
                                                  [&](size_t i) {
                                                      if (i == 3)
                                                          throw std::bad_alloc();
                                                      std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                                      ++read;
                                                  }),
                     std::bad_alloc)
            << threads << " threads";
        EXPECT_LT(read, 500) << threads << " threads";
    }
}
