#pragma once

#include "BFResult.h"

namespace amplon {

// The reduce step of a stage's tasks: the most severe result wins (-108 over
// -1 over 1 over 0), whatever order the tasks finish in. Codes other than
// these four leave the accumulated result as it is.
void CombineResults(BFResult& accumulated, BFResult const& result);

} // namespace amplon
