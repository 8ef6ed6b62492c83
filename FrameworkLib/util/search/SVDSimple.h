#pragma once

#include "SearchValueData.h"

// One value the property must equal, or with `negated` must not equal.
// Payload: "!" when negated else "_", "/", then the variant text.
class SVDSimple : public SearchValueData
{
public:
    SVDSimple();
    SVDSimple(const QVariant& value, bool negated);

    bool isEmpty() const override;
    bool matches(const QVariant& v) const override;
    bool equals(const SearchValueData& other) const override;
    bool isNegated() const override { return negated; }
    void decode(const QStringRef& payload) override;
    QString encode() const override;

    QVariant value;
    bool negated = false;

protected:
    std::unique_ptr<SearchValueData> copy() const override { return std::make_unique<SVDSimple>(*this); }
};
