/*
 * Holds one function-local generator, built on the first call and shared by every caller.
 */
#include "KernelRandom.h"

namespace amplon {

MinimalStandardRandom& KernelRandom()
{
    static MinimalStandardRandom generator;
    return generator;
}

} // namespace amplon
