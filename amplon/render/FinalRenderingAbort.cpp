/*
 * Defines the one abort flag, clear until something sets it.
 */
#include "FinalRenderingAbort.h"

namespace amplon {

std::atomic<bool> FinalRenderingAbort::flag{false};

} // namespace amplon
