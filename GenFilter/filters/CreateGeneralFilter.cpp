/*
 * Builds a GeneralFilter and catches whatever that throws, so callers must test for null.
 */
#include "CreateGeneralFilter.h"

#include "GeneralFilter.h"

std::unique_ptr<IGeneralFilter> CreateGeneralFilter(unsigned value)
{
    try {
        return std::make_unique<GeneralFilter>(static_cast<int>(value));
    } catch (...) {
        return nullptr;
    }
}
