#pragma once

#include <QVariant>

// A test that a collection applies to one property value of every item it
// is offered. Filters never change once built; copies of collection
// parameters share them.
class AbstractPropertyFilter
{
public:
    enum Kind { SetFilter = 0, ComparisonFilter = 1, PathFilter = 2 };

    explicit AbstractPropertyFilter(int kind) : kind(kind) {}
    virtual ~AbstractPropertyFilter() = default;

    virtual bool isEqual(const AbstractPropertyFilter& other) const = 0;
    // Whether every value this filter lets through, the other lets through.
    virtual bool isSubsetOf(const AbstractPropertyFilter& other) const = 0;
    virtual bool filtersOut(const QVariant& value) const = 0;

    const int kind;
};
