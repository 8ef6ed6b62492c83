/*
 * Pairs a filter with its property and compares such pairs by content, so entries with separately
 * built but equal filters are equal.
 */
#pragma once

#include "AbstractPropertyFilter.h"
#include "MediaItemPropertyID.h"

#include <memory>

// One filter of a collection's parameters, under the property it tests.
struct PropertyFilterEntry
{
    MediaItemPropertyID property = MPR_Path;
    std::shared_ptr<AbstractPropertyFilter> filter;

    bool operator==(const PropertyFilterEntry& other) const
    {
        if (property != other.property)
            return false;
        // True for the same object and for two null pointers; a single null goes on to the next
        // test and compares unequal.
        if (filter == other.filter)
            return true;
        return filter && other.filter && filter->isEqual(*other.filter);
    }
    bool operator!=(const PropertyFilterEntry& other) const { return !(*this == other); }
};
