#pragma once

#include "HostABI.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hostplugin {

// The host's handle procedures: movable blocks of its memory the plug-in
// makes, reads and gives back.
class HostHandles
{
public:
    explicit HostHandles(const LvFilterRecord* record) : m_record(record) {}

    // The record has the handle procedures, all six of them.
    bool available() const;

    LvHandle* newHandle(int32_t size) const;
    void dispose(LvHandle* handle) const;
    int32_t size(LvHandle* handle) const;
    void* lock(LvHandle* handle, bool moveHigh) const;
    void unlock(LvHandle* handle) const;
    // A handle holding s and its zero; NULL when the host has no memory.
    LvHandle* fromText(const char* s) const;
    // A handle holding the bytes; NULL when the host has no memory.
    LvHandle* fromBytes(const uint8_t* bytes, std::size_t count) const;
    // A copy of what the handle holds (empty for NULL or a lock that fails).
    std::vector<uint8_t> bytes(LvHandle* handle) const;

private:
    const LvFilterRecord* m_record;
};

} // namespace hostplugin
