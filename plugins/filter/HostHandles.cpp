/*
 * Forwards to the handle procedures in the host's record, passing its host value each time. The
 * text and byte helpers build on those thin calls: make a block, lock it, copy, unlock. Only
 * available() checks the procedures, so it must have answered true before the others are used.
 */
#include "HostHandles.h"

#include <cstring>

namespace hostplugin {

bool HostHandles::available() const
{
    // The size comes first: a record that ends before the end of parameterHandle is refused
    // without its procedures being read.
    if (!m_record || m_record->recordSize < offsetof(LvFilterRecord, parameterHandle) + sizeof(void*))
        return false;
    const LvHandleProcs2& p = m_record->handleProcs;
    return p.newHandle && p.disposeHandle && p.getSize && p.setSize && p.lockHandle && p.unlockHandle;
}

LvHandle* HostHandles::newHandle(int32_t size) const
{
    return m_record->handleProcs.newHandle(m_record->host, size);
}

void HostHandles::dispose(LvHandle* handle) const
{
    m_record->handleProcs.disposeHandle(m_record->host, handle);
}

int32_t HostHandles::size(LvHandle* handle) const
{
    return m_record->handleProcs.getSize(m_record->host, handle);
}

void* HostHandles::lock(LvHandle* handle, bool moveHigh) const
{
    return m_record->handleProcs.lockHandle(m_record->host, handle, moveHigh ? 1 : 0);
}

void HostHandles::unlock(LvHandle* handle) const
{
    m_record->handleProcs.unlockHandle(m_record->host, handle);
}

LvHandle* HostHandles::fromText(const char* s) const
{
    // With its zero.
    return fromBytes(reinterpret_cast<const uint8_t*>(s), std::strlen(s) + 1);
}

LvHandle* HostHandles::fromBytes(const uint8_t* bytes, std::size_t count) const
{
    if (count > std::size_t(INT32_MAX))
        return nullptr;
    LvHandle* handle = newHandle(int32_t(count));
    if (!handle)
        return nullptr;
    void* at = lock(handle, false);
    // A NULL lock is accepted for an empty block; with bytes to copy, the new handle is given
    // back, not leaked.
    if (!at && count > 0)
    {
        dispose(handle);
        return nullptr;
    }
    if (count > 0)
        std::memcpy(at, bytes, count);
    if (at)
        unlock(handle);
    return handle;
}

std::vector<uint8_t> HostHandles::bytes(LvHandle* handle) const
{
    if (!handle)
        return {};
    const int32_t n = size(handle);
    if (n <= 0)
        return {};
    const void* at = lock(handle, false);
    if (!at)
        return {};
    // Copied before the unlock, since an unlocked block may move.
    std::vector<uint8_t> copy(static_cast<const uint8_t*>(at), static_cast<const uint8_t*>(at) + n);
    unlock(handle);
    return copy;
}

} // namespace hostplugin
