// The kernel's list of free blocks by zone and order (/proc/buddyinfo),
// read for the free memory in huge-page blocks.
#include "FreeHugePages.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    FreeHugePages::bytesIn(text, size, 4096, FreeHugePages::kHugePageBytes);
    FreeHugePages::bytesIn(text, size, 65536, uint64_t(512) << 20);
    return 0;
}
