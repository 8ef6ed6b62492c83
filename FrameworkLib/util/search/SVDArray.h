#pragma once

#include "SearchValueData.h"

#include <QList>

// Values of which the property must equal one (with `negated`, none).
// Payload: the variant texts joined by TAB; `negated` is not written.
class SVDArray : public SearchValueData
{
public:
    SVDArray();

    bool isEmpty() const override { return values.isEmpty(); }
    bool matches(const QVariant& v) const override;
    bool equals(const SearchValueData& other) const override;
    bool isNegated() const override { return negated; }
    void decode(const QStringRef& payload) override;
    QString encode() const override;

    QList<QVariant> values;
    bool negated = false;

protected:
    std::unique_ptr<SearchValueData> copy() const override { return std::make_unique<SVDArray>(*this); }

private:
    bool containsValue(const QVariant& v) const;
};
