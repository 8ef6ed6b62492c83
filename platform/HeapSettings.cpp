#include "HeapSettings.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>

int HeapSettings::heapCount(int processors)
{
    // Two at the least: one shared heap would queue every thread on its lock.
    return std::max(2, processors);
}

void HeapSettings::applyAtStart()
{
    // A fixed threshold: setting it turns off the raising.
    mallopt(M_MMAP_THRESHOLD, int(kMappingThresholdBytes));
    mallopt(M_TRIM_THRESHOLD, int(kTrimThresholdBytes));
    mallopt(M_TOP_PAD, int(kTopPadBytes));
    mallopt(M_ARENA_MAX, heapCount(int(sysconf(_SC_NPROCESSORS_ONLN))));
}
