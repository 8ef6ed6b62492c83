#pragma once

#include "MinimalStandardRandom.h"

namespace amplon {

// The kernels' process-wide generator, seeded from the clock when first
// asked for. No kernel output depends on it; it is not locked, so callers on
// several threads must take turns.
MinimalStandardRandom& KernelRandom();

} // namespace amplon
