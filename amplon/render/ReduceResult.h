#pragma once

#include "BFResult.h"

namespace amplon::ImageResize {

// The reduce step of a tiled scale: out of memory -108, any other failure
// -1, success leaves the combined result. With several failures the one
// reduced last decides.
void ReduceResult(BFResult& combined, BFResult const& result);

} // namespace amplon::ImageResize
