#pragma once

#include "SearchValueData.h"

// Bounds the property must lie within; a missing bound passes. Payload:
// "/", the lower bracket ("[" inclusive, "(" not), the lower text, " , ",
// the upper text and the upper bracket; a missing bound's text is "i".
class SVDRange : public SearchValueData
{
public:
    SVDRange();
    SVDRange(const QVariant& lower, bool hasLower, bool lowerInclusive, const QVariant& upper, bool hasUpper,
             bool upperInclusive);

    bool isEmpty() const override { return !hasLower && !hasUpper; }
    bool matches(const QVariant& v) const override;
    bool equals(const SearchValueData& other) const override;
    void decode(const QStringRef& payload) override;
    QString encode() const override;

    bool passesLower(const QVariant& v) const;
    bool passesUpper(const QVariant& v) const;

    QVariant lower;
    bool hasLower = false;
    bool lowerInclusive = false;
    QVariant upper;
    bool hasUpper = false;
    bool upperInclusive = false;

protected:
    std::unique_ptr<SearchValueData> copy() const override { return std::make_unique<SVDRange>(*this); }
};
