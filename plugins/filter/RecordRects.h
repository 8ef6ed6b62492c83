#pragma once

#include "HostABI.h"

#include <cstdint>

namespace hostplugin {

// The record's rectangles in the width in force: the 32-bit ones when the
// record is older than the 16-bit copies, or when the plug-in switched the
// 32-bit ones on; else the 16-bit ones (read sign-extended, written as their
// low 16 bits).
class RecordRects
{
public:
    enum class Which
    {
        Filter,
        In,
        Out,
        Mask
    };

    // The record holds the 16-bit copies and the fields after them.
    static bool hasExtendedFields(const LvFilterRecord* record);
    // Switches the 32-bit rectangles on where the host has them.
    static void enable32BitCoordinates(LvFilterRecord* record);
    static bool using32Bit(const LvFilterRecord* record);

    static LvRect32 get(const LvFilterRecord* record, Which which);
    static void set(LvFilterRecord* record, Which which, const LvRect32& rect);

    // An edge as a 16-bit field holds it: its low 16 bits (70000 is 4464).
    static int16_t to16(int32_t edge) { return int16_t(uint16_t(uint32_t(edge) & 0xFFFFu)); }
};

} // namespace hostplugin
