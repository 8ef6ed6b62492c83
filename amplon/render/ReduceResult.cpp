/*
 * Folds one result into another by its code alone: an abort becomes a plain failure, and codes not
 * tested here change nothing.
 */
#include "ReduceResult.h"

namespace amplon::ImageResize {

void ReduceResult(BFResult& combined, BFResult const& result)
{
    if (result.code == BFResult::kOutOfMemory)
        combined = BFResult(BFResult::kOutOfMemory);
    else if (result.code == BFResult::kAborted || result.code == BFResult::kFailure)
        combined = BFResult(BFResult::kFailure);
}

} // namespace amplon::ImageResize
