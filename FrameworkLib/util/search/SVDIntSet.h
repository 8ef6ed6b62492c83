#pragma once

#include "SearchValueData.h"

#include <QSet>

// Integers of which the property must be one (with `negated`, none).
// Payload: "!" when negated else "_", "/", then the integers in ascending
// order joined by TAB.
class SVDIntSet : public SearchValueData
{
public:
    SVDIntSet();
    SVDIntSet(const QSet<int>& values, bool negated);

    bool isEmpty() const override { return values.isEmpty(); }
    bool matches(const QVariant& v) const override;
    bool equals(const SearchValueData& other) const override;
    bool isNegated() const override { return negated; }
    void decode(const QStringRef& payload) override;
    QString encode() const override;

    QSet<int> values;
    bool negated = false;

protected:
    std::unique_ptr<SearchValueData> copy() const override { return std::make_unique<SVDIntSet>(*this); }
};
