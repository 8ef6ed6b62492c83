/*
 * Tests membership in a fixed set of values and compares such filters by their sets. The casts
 * succeed for a filter of the same T, so sets of different value types are neither equal nor
 * subsets.
 */
#pragma once

#include "AbstractPropertyFilter.h"

#include <QSet>

// Lets through exactly the values of a set (texts compare exactly, by case);
// an empty set lets nothing through.
template <typename T>
class PropertyFilterSet : public AbstractPropertyFilter
{
public:
    explicit PropertyFilterSet(const QSet<T>& values) : AbstractPropertyFilter(SetFilter), m_values(values) {}

    const QSet<T>& values() const { return m_values; }
    bool contains(const T& value) const { return m_values.contains(value); }

    bool isEqual(const AbstractPropertyFilter& other) const override
    {
        const auto* set = dynamic_cast<const PropertyFilterSet<T>*>(&other);
        return set && set->m_values == m_values;
    }
    bool isSubsetOf(const AbstractPropertyFilter& other) const override
    {
        const auto* set = dynamic_cast<const PropertyFilterSet<T>*>(&other);
        // Given a set, QSet::contains asks whether all its values are present: {1, 2} is within
        // {1, 2, 3}, and an empty set is within any set.
        return set && set->m_values.contains(m_values);
    }
    bool filtersOut(const QVariant& value) const override { return !m_values.contains(value.value<T>()); }

private:
    QSet<T> m_values;
};
