#pragma once

#include "SearchValueData.h"

// A yes-or-no criterion: with kind Value the property is a boolean equal to
// `value`; with kind KeywordPathsEmpty `value` says whether the item's
// keyword paths must be empty (the property may also be an item's paths
// of one scheme as VirtualPaths). Payload: the kind letter, "/", "Y" or "N".
class SVDBool : public SearchValueData
{
public:
    enum Kind : qint32 { Value = 0, KeywordPathsEmpty = 1 };

    SVDBool();
    SVDBool(bool value, Kind kind);

    bool isEmpty() const override { return false; }
    bool matches(const QVariant& v) const override;
    bool equals(const SearchValueData& other) const override;
    void decode(const QStringRef& payload) override;
    QString encode() const override;

    bool value = true;
    Kind kind = Value;

protected:
    std::unique_ptr<SearchValueData> copy() const override { return std::make_unique<SVDBool>(*this); }
};
