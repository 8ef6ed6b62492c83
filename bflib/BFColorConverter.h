#pragma once

#include <cstdint>

// The process-wide converter of single colours between colour models
// (0 RGB, 1 HSB, 2 CMYK, 3 Lab, 4 Gray; four 16-bit components). The
// imaging core knows no colour engine of its own: the application installs
// one, for example one that asks the host it runs in.
class BFColorConverter
{
public:
    // Writes the four converted components into to; false when it cannot.
    using Hook = bool (*)(int fromModel, const uint16_t* from, int toModel, uint16_t* to);

    // Null removes the installed hook.
    static void install(Hook hook);
    static Hook installed();

    // Through the installed hook. False, with a console line, when none is
    // installed or the hook fails; to is then left as it was, so a caller
    // never takes made-up components for a colour.
    static bool convert(int fromModel, const uint16_t from[4], int toModel, uint16_t to[4]);
};
