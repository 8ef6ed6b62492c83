#pragma once

#include "SearchValueData.h"

#include <QSet>
#include <QStringList>

// Texts the property text is compared with by one `mode`: it matches when
// one of them passes a positive mode, and when every one passes a negating
// mode (NotEqual: it equals none; NotContains: it contains none), as the
// catalog's searches join negated terms. Payload: the SVDString header,
// then the texts joined by TAB.
class SVDStringSet : public SearchValueData
{
public:
    SVDStringSet();
    // Keeps the texts sorted; case-insensitive.
    SVDStringSet(const QSet<QString>& strings, StringMatchMode mode);

    bool isEmpty() const override { return strings.isEmpty(); }
    bool matches(const QVariant& v) const override;
    bool equals(const SearchValueData& other) const override;
    bool isNegated() const override;
    void decode(const QStringRef& payload) override;
    QString encode() const override;

    QStringList strings;
    StringMatchMode mode = StringMatchMode::Equal;
    Qt::CaseSensitivity caseSensitivity = Qt::CaseInsensitive;

protected:
    std::unique_ptr<SearchValueData> copy() const override { return std::make_unique<SVDStringSet>(*this); }
};
