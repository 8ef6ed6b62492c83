#include "HeapSettings.h"

#include <malloc.h>

void HeapSettings::applyAtStart()
{
    // A fixed threshold: setting it turns off the raising.
    mallopt(M_MMAP_THRESHOLD, int(kMappingThresholdBytes));
}
