/*
 * Merges one result code into an accumulated one by switching on the incoming code.
 */
#include "CombineResults.h"

namespace amplon {

void CombineResults(BFResult& accumulated, BFResult const& result)
{
    int& a = accumulated.code;
    switch (result.code)
    {
    case BFResult::kAborted:
        // An abort replaces success alone, so a failure already recorded survives it.
        if (a == BFResult::kSuccess)
            a = BFResult::kAborted;
        break;
    case BFResult::kFailure:
        if (a == BFResult::kSuccess || a == BFResult::kAborted)
            a = BFResult::kFailure;
        break;
    case BFResult::kOutOfMemory:
        a = BFResult::kOutOfMemory;
        break;
    default:
        break;
    }
}

} // namespace amplon
