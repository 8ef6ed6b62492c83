#pragma once

#include "HostABI.h"

#include <cstdint>

namespace hostplugin {

// The host's buffer procedures: blocks of its memory by id.
class HostBuffers
{
public:
    struct Allocation
    {
        int32_t size = 0;
        intptr_t id = 0;
        void* memory = nullptr;
    };

    explicit HostBuffers(const LvFilterRecord* record) : m_record(record) {}

    // The record has the four buffer procedures.
    bool available() const;
    // Asks for a.size bytes: the host's result; on 0 a.id is the block's
    // and a.memory its locked memory.
    int16_t allocate(Allocation& a) const;
    // Unlocks the block, then gives it back.
    void release(intptr_t id) const;

private:
    const LvFilterRecord* m_record;
};

} // namespace hostplugin
