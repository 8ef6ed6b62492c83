#pragma once

#include "PluginMessages.h"

#include <cstddef>
#include <cstdint>

// The number a call's request carries, and its answer brings back, in the
// last eight bytes of the queue slot: a mark, then the number. No record
// reaches that far, so a peer that does not know the numbers reads past it,
// and its answers come back without one (the slot's tail stays zero).
class CallNumber
{
public:
    static constexpr std::size_t SlotSize = MessageSlotSize;
    static constexpr std::size_t Offset = SlotSize - 8;
    static constexpr uint32_t Mark = 0x4e4c4143; // "CALN"

    // Writes the mark and the number into a slot of SlotSize bytes.
    static void stamp(unsigned char* slot, uint32_t number);
    // The number a slot of SlotSize bytes carries; 0 for none.
    static uint32_t read(const unsigned char* slot);
};
