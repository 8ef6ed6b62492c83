/*
 * Refuses table allocations whose total size exceeds the host's block limit.
 */
#include "DngHost.h"

#include "DngException.h"

void DngHost::checkBlock(size_t count, size_t entryBytes) const
{
    // Dividing the limit avoids an overflow in count * entryBytes.
    if (entryBytes != 0 && count > m_maxBlockBytes / entryBytes)
        throw DngException(DngException::kMemoryFull, "Memory allocation failed");
}
