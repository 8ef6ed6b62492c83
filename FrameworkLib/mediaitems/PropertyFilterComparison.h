/*
 * Compares values with a fixed bound and can tell whether one such filter lets through no more
 * than another. The tests are written with == and < alone, so T needs no other comparison
 * operators. filtersOut() unpacks the variant to T and negates passes().
 */
#pragma once

#include "AbstractPropertyFilter.h"

// Lets through values equal to (mode 0), at least (1) or at most (2) a
// bound; any other mode lets nothing through.
template <typename T>
class PropertyFilterComparison : public AbstractPropertyFilter
{
public:
    enum Mode { Equal = 0, AtLeast = 1, AtMost = 2 };

    PropertyFilterComparison(int mode, const T& bound) : AbstractPropertyFilter(ComparisonFilter), m_mode(mode), m_bound(bound) {}

    bool passes(const T& value) const
    {
        switch (m_mode) {
        case Equal: return value == m_bound;
        case AtLeast: return !(value < m_bound);
        case AtMost: return !(m_bound < value);
        default: return false;
        }
    }

    bool isEqual(const AbstractPropertyFilter& other) const override
    {
        // The cast fails for a filter of another kind or another T, which then counts as unequal.
        const auto* c = dynamic_cast<const PropertyFilterComparison<T>*>(&other);
        return c && c->m_mode == m_mode && c->m_bound == m_bound;
    }
    bool isSubsetOf(const AbstractPropertyFilter& other) const override
    {
        const auto* c = dynamic_cast<const PropertyFilterComparison<T>*>(&other);
        if (!c)
            return false;
        if (isEqual(other))
            return true;
        // An Equal filter lets one value through, so asking the other filter about that value
        // decides it: equal to 5 lies within at least 3.
        if (m_mode == Equal)
            return c->passes(m_bound);
        // At least 5 lies within at least 3, because 5 < 3 is false; for at most, the operands are
        // swapped.
        if (m_mode == c->m_mode && m_mode == AtLeast)
            return !(m_bound < c->m_bound);
        if (m_mode == c->m_mode && m_mode == AtMost)
            return !(c->m_bound < m_bound);
        return false;
    }
    bool filtersOut(const QVariant& value) const override { return !passes(value.value<T>()); }

private:
    int m_mode;
    T m_bound;
};
