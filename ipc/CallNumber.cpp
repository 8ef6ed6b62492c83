/*
 * Copies the mark and number to and from a slot's tail bytewise, so the slot needs no alignment.
 */
#include "CallNumber.h"

#include <cstring>

void CallNumber::stamp(unsigned char* slot, uint32_t number)
{
    std::memcpy(slot + Offset, &Mark, sizeof(Mark));
    std::memcpy(slot + Offset + sizeof(Mark), &number, sizeof(number));
}

uint32_t CallNumber::read(const unsigned char* slot)
{
    uint32_t mark = 0;
    uint32_t number = 0;
    std::memcpy(&mark, slot + Offset, sizeof(mark));
    std::memcpy(&number, slot + Offset + sizeof(mark), sizeof(number));
    // A stamped 0 also reads as no number.
    return mark == Mark ? number : 0;
}
