/*
 * Reaches the host's memory blocks through the record's procedures; available() has to be asked
 * first, since the other two call the pointers untested.
 */
#include "HostBuffers.h"

#include <cstddef>

namespace hostplugin {

bool HostBuffers::available() const
{
    // The size is tested before bufferProcs is read, as a shorter record ends before it.
    if (!m_record || m_record->recordSize < offsetof(LvFilterRecord, bufferProcs) + sizeof(LvBufferProcs))
        return false;
    const LvBufferProcs& p = m_record->bufferProcs;
    return p.allocate && p.lock && p.unlock && p.release;
}

int16_t HostBuffers::allocate(Allocation& a) const
{
    const int16_t result = m_record->bufferProcs.allocate(m_record->host, a.size, &a.id);
    if (result == 0)
        a.memory = m_record->bufferProcs.lock(m_record->host, a.id, 0);
    return result;
}

void HostBuffers::release(intptr_t id) const
{
    m_record->bufferProcs.unlock(m_record->host, id);
    m_record->bufferProcs.release(m_record->host, id);
}

} // namespace hostplugin
